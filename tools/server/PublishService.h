#pragma once

#include "tools/server/ContentStore.h"
#include "tools/server/HttpMessage.h"
#include "tools/server/UserFile.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>

namespace guide::server {

// Publishing over HTTP, for editors without a shell on the server (guide-content publish). A
// publisher account uploads one content archive in parts, each a request of its own within the
// usual request limits, then asks for it to become a version above the project's latest:
//
//   POST /api/publish/status                        -> {"project", "latestVersion"}
//   POST /api/publish/start   size=, sha256=        -> {"upload", "partBytes"}
//   POST /api/publish/part?upload=ID&offset=N  body -> {"received"}
//   POST /api/publish/finish  upload=, version=     -> {"version", "archive"}
//
// The parts are written to a hidden folder of the project (never served); the finished archive
// is checked (length, SHA-256, a zip that holds database.db) and its folder renamed into place as
// projects/<project>/<version>/update_full.zip, so devices never see half a version. Refusals
// answer {"error": ...}; a version that is not above the latest answers 409 with "latestVersion".
class PublishService {
public:
    static constexpr std::uint64_t PartBytes = 4u << 20;
    static constexpr std::uint64_t DefaultMaxArchiveBytes = 2ull << 30;
    static constexpr const char* ArchiveName = "update_full.zip";

    PublishService(std::filesystem::path projectsDir, const ContentStore& content,
                   std::uint64_t maxArchiveBytes);

    static bool Handles(const std::string& path) { return path.rfind("/api/publish/", 0) == 0; }
    // The largest body of a request to this path.
    static std::uint64_t BodyLimit(const std::string& path);

    // A request to one of the paths above from an authorized account.
    HttpResponse Handle(const HttpRequest& request, const UserFile::Account& account);

private:
    struct Upload {
        std::string Project;
        std::string User;
        std::uint64_t Size = 0;
        std::string Sha256;
        std::uint64_t Received = 0;
        std::filesystem::path Folder;
        std::chrono::steady_clock::time_point Touched;
    };

    HttpResponse Status(const UserFile::Account& account) const;
    HttpResponse Start(const HttpRequest& request, const UserFile::Account& account);
    HttpResponse Part(const HttpRequest& request, const UserFile::Account& account);
    HttpResponse Finish(const HttpRequest& request, const UserFile::Account& account);
    void DropStale(std::chrono::steady_clock::time_point now);
    std::filesystem::path UploadsFolder(const std::string& project) const;

    std::filesystem::path projectsDir_;
    const ContentStore& content_;
    std::uint64_t maxArchiveBytes_;
    std::mutex lock_; // the uploads, and the step from an upload to a version
    std::map<std::string, Upload> uploads_;
};

} // namespace guide::server
