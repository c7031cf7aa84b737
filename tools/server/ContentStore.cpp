/*
 * Finds content archives kept as <project>/<version>/<name>.zip below one directory. ArchivesAbove
 * lists what is newer than a given version, with the size, hash and URL path of each archive, and
 * ArchiveFile turns the three parts of such a path back into a file. Both check names with
 * IsSafeName and versions with ParseVersion, so they accept the same kinds of names. The hash
 * cache is shared between calls and guarded by hashLock_.
 */
#include "tools/server/ContentStore.h"

#include "platform/core/Hash.h"

#include <algorithm>
#include <charconv>

namespace guide::server {

namespace fs = std::filesystem;

// A name must stay a single path component: separators are refused, and the ban on a leading dot
// covers "." and ".." as well as hidden files.
bool ContentStore::IsSafeName(std::string_view name) {
    if (name.empty() || name.size() > 200 || name.front() == '.') {
        return false;
    }
    return std::none_of(name.begin(), name.end(), [](char c) {
        return c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
    });
}

std::optional<int> ContentStore::ParseVersion(std::string_view text) {
    int value = 0;
    // Nine digits give at most 999999999, which fits an int, so the conversion below cannot
    // overflow.
    if (text.empty() || text.size() > 9 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    std::from_chars(text.data(), text.data() + text.size(), value);
    // Zero is refused, which lets LatestVersion use 0 for "no version".
    return value > 0 ? std::optional<int>(value) : std::nullopt;
}

// Works byte by byte: a space becomes %20, and a slash becomes %2F and so cannot start a new path
// segment.
std::string ContentStore::EscapePathPart(std::string_view part) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (char ch : part) {
        auto c = static_cast<unsigned char>(ch);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '.' || c == '_' || c == '~') {
            out += ch;
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::vector<std::pair<int, fs::path>> ContentStore::Versions(const std::string& project) const {
    std::vector<std::pair<int, fs::path>> versions;
    if (!IsSafeName(project)) {
        return versions;
    }
    std::error_code ec;
    // A project without a folder gives an empty list, not an exception.
    for (const auto& entry : fs::directory_iterator(projectsDir_ / project, ec)) {
        auto version = ParseVersion(entry.path().filename().string());
        if (version && entry.is_directory(ec)) {
            versions.emplace_back(*version, entry.path());
        }
    }
    // Sorts by number, so 9 comes before 10; LatestVersion relies on the highest being last.
    std::sort(versions.begin(), versions.end());
    return versions;
}

int ContentStore::LatestVersion(const std::string& project) const {
    auto versions = Versions(project);
    return versions.empty() ? 0 : versions.back().first;
}

std::vector<ContentStore::Archive> ContentStore::ArchivesAbove(const std::string& project,
                                                               int version) const {
    std::vector<Archive> archives;
    for (const auto& [number, dir] : Versions(project)) {
        if (number <= version) {
            continue;
        }
        std::vector<Archive> inVersion;
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(dir, ec)) {
            std::string name = entry.path().filename().string();
            if (!entry.is_regular_file(ec) || !IsSafeName(name) || entry.path().extension() != ".zip") {
                continue;
            }
            Archive archive;
            archive.Version = number;
            archive.Name = name;
            archive.Size = entry.file_size(ec);
            archive.File = entry.path();
            archive.UrlPath = "/files/" + EscapePathPart(project) + "/" + std::to_string(number) + "/" +
                              EscapePathPart(name);
            archive.Sha256 = Sha256Of(archive.File, archive.Size);
            inVersion.push_back(archive);
        }
        // Directory order is unspecified. Sorting here gives ascending versions with names in
        // order inside each: above version 3, all of 4 comes before 5.
        std::sort(inVersion.begin(), inVersion.end(),
                  [](const Archive& a, const Archive& b) { return a.Name < b.Name; });
        archives.insert(archives.end(), inVersion.begin(), inVersion.end());
    }
    return archives;
}

// Reuses a stored hash only while both size and modification time are unchanged.
std::string ContentStore::Sha256Of(const fs::path& file, std::uint64_t size) const {
    std::error_code ec;
    const auto modified = fs::last_write_time(file, ec);
    {
        std::lock_guard lock(hashLock_);
        auto found = hashes_.find(file);
        if (found != hashes_.end() && found->second.Size == size && found->second.Modified == modified) {
            return found->second.Sha256;
        }
    }
    // Hashing runs without the lock so that other threads need not wait. Two may hash the same
    // file at once; the later one just stores its result again.
    std::string hash = platform::Sha256HexOfFile(file);
    std::lock_guard lock(hashLock_);
    // The time was read before hashing, so a file written to afterwards no longer matches its
    // entry and is hashed again.
    hashes_[file] = {size, modified, hash};
    return hash;
}

std::optional<fs::path> ContentStore::ArchiveFile(std::string_view project, std::string_view version,
                                                  std::string_view name) const {
    auto number = ParseVersion(version);
    if (!IsSafeName(project) || !number || !IsSafeName(name) || fs::path(name).extension() != ".zip") {
        return std::nullopt;
    }
    // The path is built from the parsed number, not from the text of the request.
    fs::path file = projectsDir_ / std::string(project) / std::to_string(*number) / std::string(name);
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) {
        return std::nullopt;
    }
    return file;
}

} // namespace guide::server
