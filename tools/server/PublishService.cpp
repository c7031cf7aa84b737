/*
 * Takes a content archive from a publisher in pieces and turns it into a new version of the
 * project. Handle checks the account and the method and passes the request on by its path: a start
 * registers an upload and makes its folder, parts append to the archive there, and a finish
 * verifies it and renames the folder to the version number. The running uploads are kept in one
 * map under one lock, which is held during file work as well, so starts, parts and finishes run
 * one at a time across all projects. Exceptions from any step end in Handle as a 500.
 */
#include "tools/server/PublishService.h"

#include "platform/core/Hash.h"
#include "platform/core/Log.h"
#include "platform/net/FormEncoding.h"
#include "platform/storage/ZipReader.h"

#include <nlohmann/json.hpp>
#include <openssl/rand.h>

#include <charconv>
#include <fstream>

namespace guide::server {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Uploads not continued for this long are dropped.
constexpr std::chrono::hours StaleAfter{1};
constexpr std::size_t MaxUploadsPerProject = 4;
constexpr const char* UploadsFolderName = ".uploads";

HttpResponse Json(int status, const nlohmann::json& body) {
    HttpResponse response = HttpResponse::Text(status, body.dump() + "\n");
    response.ContentType = "application/json";
    return response;
}

HttpResponse Refuse(int status, const std::string& error) {
    return Json(status, {{"error", error}});
}

// The first field of that name wins. A missing field and a body that does not decode both give an
// empty string, so callers must treat empty as absent.
std::string FormField(const HttpRequest& request, std::string_view name) {
    auto fields = platform::FormDecode(request.Body);
    if (fields) {
        for (auto& [key, value] : *fields) {
            if (key == name) {
                return value;
            }
        }
    }
    return {};
}

// Digits alone, over the whole text: "12x", "-1", an empty text and a number beyond 64 bits all
// give nothing.
std::optional<std::uint64_t> Number(std::string_view text) {
    std::uint64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// Capitals are refused because Finish compares the digests as plain strings.
bool IsSha256Hex(const std::string& text) {
    return text.size() == 64 && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// 16 random bytes as 32 hex digits. The id also names the upload's folder, and hex digits need no
// escaping in a path.
std::string NewUploadId() {
    unsigned char bytes[16];
    if (RAND_bytes(bytes, sizeof(bytes)) != 1) {
        throw std::runtime_error("no random bytes for an upload id");
    }
    static const char* hex = "0123456789abcdef";
    std::string id;
    for (unsigned char b : bytes) {
        id += hex[b >> 4];
        id += hex[b & 15];
    }
    return id;
}

// Why the file is not a content archive the device can install; empty when it is one.
std::string ArchiveProblem(const fs::path& file) {
    try {
        platform::ZipReader reader(file);
        for (std::int64_t i = 0; i < reader.EntryCount(); ++i) {
            // The name must match in full, so "data/database.db" does not count. The entry's
            // contents are not read here.
            if (reader.Entry(i).Name == "database.db") {
                return {};
            }
        }
        return "the archive holds no database.db";
    } catch (const std::exception& e) {
        return std::string("the archive is not a zip archive: ") + e.what();
    }
}

} // namespace

PublishService::PublishService(fs::path projectsDir, const ContentStore& content,
                               std::uint64_t maxArchiveBytes)
    : projectsDir_(std::move(projectsDir)), content_(content), maxArchiveBytes_(maxArchiveBytes) {
    // Uploads live in memory; what a stopped server left behind cannot be finished any more.
    std::error_code ec;
    // With the error code, a projects folder that does not exist gives an empty loop instead of an
    // exception.
    for (const auto& project : fs::directory_iterator(projectsDir_, ec)) {
        fs::remove_all(project.path() / UploadsFolderName, ec);
    }
}

std::uint64_t PublishService::BodyLimit(const std::string& path) {
    // 4 MiB for a part; 64 KiB is ample for the short forms of the other requests.
    return path == "/api/publish/part" ? PartBytes : 64u << 10;
}

// Lies inside the project's own folder, so that the rename in Finish normally stays on one file
// system, where it is a single step without copying.
fs::path PublishService::UploadsFolder(const std::string& project) const {
    return projectsDir_ / project / UploadsFolderName;
}

HttpResponse PublishService::Handle(const HttpRequest& request, const UserFile::Account& account) {
    // The role comes first, so other accounts get 403 whatever path or method they ask for.
    if (account.Kind != UserFile::Role::Publisher) {
        return Refuse(403, "the account \"" + account.User + "\" is not a publisher account");
    }
    if (request.Method != "POST") {
        return Refuse(405, "publishing takes POST requests");
    }
    try {
        if (request.Path == "/api/publish/status") {
            return Status(account);
        }
        if (request.Path == "/api/publish/start") {
            return Start(request, account);
        }
        if (request.Path == "/api/publish/part") {
            return Part(request, account);
        }
        if (request.Path == "/api/publish/finish") {
            return Finish(request, account);
        }
    } catch (const std::exception& e) {
        platform::Log::Error(std::string("guide-server: publishing failed: ") + e.what());
        return Refuse(500, std::string("the server could not store the archive: ") + e.what());
    }
    return Refuse(404, "no such publishing request");
}

// Needs no lock, as it does not touch the uploads.
HttpResponse PublishService::Status(const UserFile::Account& account) const {
    return Json(200,
                {{"project", account.Project}, {"latestVersion", content_.LatestVersion(account.Project)}});
}

// The caller holds the lock. Start is what calls this, so a stale upload stays, and can still be
// continued, until somebody starts another one.
void PublishService::DropStale(Clock::time_point now) {
    for (auto it = uploads_.begin(); it != uploads_.end();) {
        if (now - it->second.Touched > StaleAfter) {
            std::error_code ec;
            fs::remove_all(it->second.Folder, ec);
            it = uploads_.erase(it);
        } else {
            ++it;
        }
    }
}

HttpResponse PublishService::Start(const HttpRequest& request, const UserFile::Account& account) {
    // Everything that can be judged from the request alone is refused before the lock is taken.
    std::optional<std::uint64_t> size = Number(FormField(request, "size"));
    std::string sha256 = FormField(request, "sha256");
    if (!size || *size == 0 || !IsSha256Hex(sha256)) {
        return Refuse(400,
                      "start needs the archive's size in bytes and its SHA-256 (64 lowercase hex digits)");
    }
    if (*size > maxArchiveBytes_) {
        return Refuse(413, "the archive has " + std::to_string(*size) + " bytes; this server takes at most " +
                               std::to_string(maxArchiveBytes_));
    }
    std::lock_guard guard(lock_);
    const Clock::time_point now = Clock::now();
    // Dropped before counting, so that abandoned uploads do not use up the project's places.
    DropStale(now);
    std::size_t running = 0;
    for (const auto& [id, upload] : uploads_) {
        // The comparison adds 1 or 0. With four uploads running for the project, a fifth gets 429.
        running += upload.Project == account.Project;
    }
    if (running >= MaxUploadsPerProject) {
        return Refuse(429, "too many uploads for this project are under way; try again later");
    }
    Upload upload;
    upload.Project = account.Project;
    upload.User = account.User;
    upload.Size = *size;
    upload.Sha256 = sha256;
    upload.Touched = now;
    const std::string id = NewUploadId();
    upload.Folder = UploadsFolder(account.Project) / id;
    fs::create_directories(upload.Folder);
    // The unnamed stream creates an empty archive and closes it at the end of the statement; the
    // parts are appended to it later.
    std::ofstream(upload.Folder / ArchiveName, std::ios::binary | std::ios::trunc);
    // Entered last: when the id or the folder cannot be made, the exception leaves no entry
    // behind.
    uploads_.emplace(id, upload);
    return Json(200, {{"upload", id}, {"partBytes", PartBytes}});
}

HttpResponse PublishService::Part(const HttpRequest& request, const UserFile::Account& account) {
    const std::string id = request.QueryParameter("upload").value_or("");
    std::optional<std::uint64_t> offset = Number(request.QueryParameter("offset").value_or(""));
    std::lock_guard guard(lock_);
    auto it = uploads_.find(id);
    // Another user's upload gets the same answer as an unknown id, so the reply does not tell that
    // it exists.
    if (it == uploads_.end() || it->second.User != account.User) {
        return Refuse(404, "no upload \"" + id + "\" of this account is under way");
    }
    Upload& upload = it->second;
    // Parts must arrive in order without gaps. If the answer to a first part of 4194304 bytes is
    // lost and the client sends offset 0 again, it gets 409 with "received" 4194304 and can go on
    // from there.
    if (!offset || *offset != upload.Received) {
        return Json(409, {{"error", "the next part starts at byte " + std::to_string(upload.Received)},
                          {"received", upload.Received}});
    }
    // The sum may reach the announced size but not pass it. For 5000000 bytes, a part of 4194304
    // leaves room for 805696 more.
    if (upload.Received + request.Body.size() > upload.Size) {
        return Refuse(400,
                      "the parts are longer than the announced " + std::to_string(upload.Size) + " bytes");
    }
    std::ofstream out(upload.Folder / ArchiveName, std::ios::binary | std::ios::app);
    out.write(request.Body.data(), static_cast<std::streamsize>(request.Body.size()));
    out.flush();
    if (!out) {
        return Refuse(507, "the server could not write the part (disk full?)");
    }
    upload.Received += request.Body.size();
    // Each stored part starts the hour of StaleAfter afresh.
    upload.Touched = Clock::now();
    return Json(200, {{"received", upload.Received}});
}

HttpResponse PublishService::Finish(const HttpRequest& request, const UserFile::Account& account) {
    const std::string id = FormField(request, "upload");
    std::optional<int> version = ContentStore::ParseVersion(FormField(request, "version"));
    std::lock_guard guard(lock_);
    auto it = uploads_.find(id);
    if (it == uploads_.end() || it->second.User != account.User) {
        return Refuse(404, "no upload \"" + id + "\" of this account is under way");
    }
    if (!version) {
        return Refuse(400, "finish needs the version to publish, a number above 0");
    }
    // A copy, because the map entry is erased below while the folder and the size are still
    // needed.
    Upload upload = it->second;
    // For archives that cannot become good by sending more: the files and the entry both go, and
    // the client has to start again.
    auto drop = [&] {
        std::error_code ec;
        fs::remove_all(upload.Folder, ec);
        uploads_.erase(id);
    };
    const fs::path archive = upload.Folder / ArchiveName;
    // Not dropped, so the client can send the missing parts and finish again. This also spares
    // hashing an incomplete file.
    if (upload.Received != upload.Size) {
        return Refuse(400, "only " + std::to_string(upload.Received) + " of " + std::to_string(upload.Size) +
                               " bytes have arrived");
    }
    if (platform::Sha256HexOfFile(archive) != upload.Sha256) {
        drop();
        return Refuse(400, "the archive arrived damaged (its SHA-256 differs); publish it again");
    }
    if (std::string problem = ArchiveProblem(archive); !problem.empty()) {
        drop();
        return Refuse(400, problem);
    }
    const int latest = content_.LatestVersion(account.Project);
    // The upload stays here too: if the latest is 7, a finish with 7 is refused, and the client
    // can ask for 8 without sending the archive again. The lock is held from this test through the
    // rename, so two finishes in this process cannot take the same number.
    if (*version <= latest) {
        return Json(409, {{"error", "version " + std::to_string(*version) + " is not above the latest, " +
                                        std::to_string(latest)},
                          {"latestVersion", latest}});
    }
    const fs::path target = projectsDir_ / account.Project / std::to_string(*version);
    // Moves the whole folder, archive included, in one step. A failure, such as a target folder
    // that already has files in it, throws before the erase, so the upload is still there for
    // another try.
    fs::rename(upload.Folder, target);
    uploads_.erase(id);
    platform::Log::Info("guide-server: " + account.User + " published version " + std::to_string(*version) +
                        " of " + account.Project + " (" + std::to_string(upload.Size) + " bytes)");
    return Json(200, {{"version", *version},
                      {"archive", "/files/" + ContentStore::EscapePathPart(account.Project) + "/" +
                                      std::to_string(*version) + "/" + ArchiveName}});
}

} // namespace guide::server
