#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace guide::server {

// The content versions of every project, read from disk on each request so editors can
// add a version while the server runs: <projects>/<project>/<version>/<archive>.zip.
// A client at version v gets the archives of every version above v, version by version
// and by name within a version, and ends at the highest version.
class ContentStore {
public:
    struct Archive {
        int Version = 0;
        std::string Name;
        std::uint64_t Size = 0;
        std::filesystem::path File;
        std::string UrlPath; // "/files/<project>/<version>/<name>", escaped
        std::string Sha256;  // of the file's content, lowercase hex; empty when it cannot be read
    };

    explicit ContentStore(std::filesystem::path projectsDir) : projectsDir_(std::move(projectsDir)) {}
    ContentStore(const ContentStore&) = delete;
    ContentStore& operator=(const ContentStore&) = delete;

    int LatestVersion(const std::string& project) const;
    std::vector<Archive> ArchivesAbove(const std::string& project, int version) const;
    // The archive file behind "/files/..." parts; empty for anything that is not a listed archive.
    std::optional<std::filesystem::path> ArchiveFile(std::string_view project, std::string_view version,
                                                     std::string_view name) const;

    // A plain file or directory name: no separators, no leading dot, no control characters.
    static bool IsSafeName(std::string_view name);
    static std::optional<int> ParseVersion(std::string_view text);
    static std::string EscapePathPart(std::string_view part);

private:
    std::vector<std::pair<int, std::filesystem::path>> Versions(const std::string& project) const;
    // Hashes are kept by file, size and modification time, so each archive is read once.
    std::string Sha256Of(const std::filesystem::path& file, std::uint64_t size) const;

    struct Hashed {
        std::uint64_t Size = 0;
        std::filesystem::file_time_type Modified;
        std::string Sha256;
    };

    std::filesystem::path projectsDir_;
    mutable std::mutex hashLock_;
    mutable std::map<std::filesystem::path, Hashed> hashes_;
};

} // namespace guide::server
