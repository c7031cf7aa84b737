#pragma once

#include <cstdint>
#include <filesystem>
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
    };

    explicit ContentStore(std::filesystem::path projectsDir) : projectsDir_(std::move(projectsDir)) {}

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

    std::filesystem::path projectsDir_;
};

} // namespace guide::server
