/*
 * Builds the running edition's settings once, on first use, from the platform's application
 * identifier, and turns file names into paths. Instance, Reset and AssetsDir share one lock that
 * is not recursive, so code reached from the constructor must not call them. References handed out
 * by Instance and AssetsDir end with Reset.
 */
#include "app/settings/AppSettings.h"

#include "platform/core/Failure.h"
#include "platform/core/Platform.h"

#include <filesystem>
#include <memory>

namespace guide {

namespace {
std::mutex padlock;
std::unique_ptr<AppSettings> instance;
std::optional<std::string> assetsDir;

// An absolute b replaces a, and an empty part adds no separator: "Projects" with "" stays
// "Projects".
std::string Combine(const std::string& a, const std::string& b) {
    if (b.empty()) {
        return a;
    }
    if (a.empty() || std::filesystem::path(b).is_absolute()) {
        return b;
    }
    return (std::filesystem::path(a) / b).string();
}
} // namespace

AppSettings::AppSettings() { GetTheCorrectSettings(GetAppID(false)); }

AppSettings& AppSettings::Instance() {
    std::lock_guard lock(padlock);
    if (!instance) {
        instance.reset(new AppSettings());
    }
    return *instance;
}

void AppSettings::Reset() {
    std::lock_guard lock(padlock);
    instance.reset();
    assetsDir.reset();
}

const std::string& AppSettings::AssetsDir() {
    std::lock_guard lock(padlock);
    if (!assetsDir) {
        assetsDir = platform::Platform::Current().GetPaths().DataDir.string();
    }
    return *assetsDir;
}

std::string AppSettings::GetAppID(bool justGetTheLastPart) {
    std::string id = platform::Platform::Current().Device().ApplicationIdentifier;
    if (!justGetTheLastPart) {
        return id;
    }
    auto dot = id.rfind('.');
    if (dot == std::string::npos) {
        throw platform::Failure("The application identifier \"" + id + "\" has no dot");
    }
    // The dot stays in the result: "hu.tarvesta.ostrevanabbey" gives ".ostrevanabbey".
    return id.substr(dot);
}

std::string AppSettings::Path(const std::string& filePath, const ProjectData* project) {
    // With Id 3, "map.png" becomes 3/map.png below the data directory; an absolute filePath comes
    // back unchanged.
    if (project) {
        return Combine(Combine(AssetsDir(), std::to_string(project->Id)), filePath);
    }
    return Combine(Combine("Projects", Instance().ProjectHomeDirectory), filePath);
}

} // namespace guide
