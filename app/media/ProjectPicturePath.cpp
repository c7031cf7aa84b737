/*
 * Turns the picture source of a description into a file path and refuses sources that would lead
 * outside the project's data folder. The source is checked as it is written, then the path built
 * from it is mapped by URLFixer and compared with the folder component by component. Both sides of
 * that comparison are brought to the same lexical form first.
 */
#include "app/media/ProjectPicturePath.h"

#include "app/media/URLFixer.h"
#include "app/settings/AppSettings.h"
#include "platform/core/Failure.h"
#include "platform/core/TextHelpers.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace guide {

namespace {

// Backslashes are replaced before normalizing, since on POSIX systems std::filesystem takes them
// for ordinary characters and "a\..\b" would not collapse to "b".
std::filesystem::path Normal(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return std::filesystem::path(path).lexically_normal();
}

bool IsAbsolute(const std::string& source) {
    if (source.starts_with('/') || source.starts_with('\\')) {
        return true;
    }
    // The cast is needed because std::isalpha is undefined for negative char values.
    if (source.size() >= 2 && std::isalpha(static_cast<unsigned char>(source[0])) && source[1] == ':') {
        return true;
    }
    return platform::EqualsIgnoreCase(std::string_view(source).substr(0, 5), "file:");
}

// Whether path lies strictly below folder (both lexically normal).
bool IsBelow(const std::filesystem::path& path, const std::filesystem::path& folder) {
    auto p = path.begin();
    for (auto f = folder.begin(); f != folder.end(); ++f, ++p) {
        // A folder "/data/p/" iterates as "/", "data", "p" and an empty last component, which no
        // path below it has to match.
        if (f->empty() && std::next(f) == folder.end()) {
            break; // the folder's trailing separator
        }
        // Whole components are compared, so "/data/p2" is not taken to be below "/data/p".
        if (p == path.end() || *p != *f) {
            return false;
        }
    }
    return p != path.end() && !p->empty();
}

} // namespace

std::string ProjectPicturePath(const std::string& source, const ProjectData* project) {
    if (!project) {
        throw platform::Failure("no project is set for the picture \"" + source + "\"");
    }
    if (source.empty()) {
        throw platform::Failure("the picture tag has no source");
    }
    if (IsAbsolute(source)) {
        throw platform::Failure("the picture source \"" + source + "\" is an absolute path");
    }
    std::string path = AppSettings::Path(source, project);
    // Checked on the joined path, where any ".." in the source takes its effect.
    if (!IsInProjectFolder(path, *project)) {
        throw platform::Failure("the picture source \"" + source + "\" is outside the project folder");
    }
    return path;
}

bool IsInProjectFolder(const std::string& path, const ProjectData& project) {
    const std::string address = URLFixer(path, false);
    constexpr std::string_view scheme = "file://";
    return address.starts_with(scheme) &&
           IsBelow(Normal(address.substr(scheme.size())), Normal(AppSettings::Path("", &project)));
}

} // namespace guide
