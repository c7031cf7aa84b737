/*
 * Answers the content server's requests: it checks the login, routes by path and builds a response
 * that others deliver. A request enters through Handle, which first settles whether a fault
 * applies, then lets Route do the real work, and last notes the outcome in a log that the control
 * endpoints can read. Archives are only named by path here, not read into the response. The fault
 * plan and the log are shared between requests, each under its own lock.
 */
#include "tools/server/GuideService.h"

#include "app/net/CryptService.h"
#include "app/net/VersionUpdateResult.h"
#include "platform/core/Failure.h"
#include "platform/core/FailureText.h"
#include "platform/core/Log.h"
#include "platform/net/FormEncoding.h"
#include "tools/server/StatForm.h"

#include <charconv>
#include <nlohmann/json.hpp>
#include <thread>

namespace guide::server {

namespace {

// Gives the first field of that name; a body that cannot be decoded looks the same to the caller
// as a missing field.
std::optional<std::string> Field(const HttpRequest& request, std::string_view name) {
    auto fields = platform::FormDecode(request.Body);
    if (!fields) {
        return std::nullopt;
    }
    for (auto& [key, value] : *fields) {
        if (key == name) {
            return value;
        }
    }
    return std::nullopt;
}

std::optional<int> VersionField(const HttpRequest& request) {
    auto text = Field(request, "version");
    if (!text) {
        return std::nullopt;
    }
    int value = 0;
    auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
    // The whole text has to be the number: "12" passes, while "12a" stops before its end and
    // "99999999999" overflows, so both count as no version.
    if (text->empty() || error != std::errc() || end != text->data() + text->size()) {
        return std::nullopt;
    }
    return value;
}

std::vector<std::string> SplitPath(const std::string& path) {
    std::vector<std::string> parts;
    // Starting at 1 skips the leading slash, so "/files/p/3/a.zip" gives "files", "p", "3" and
    // "a.zip". The loop runs up to and including the size, so a trailing slash yields a last,
    // empty part.
    size_t start = 1;
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        parts.push_back(path.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (slash == std::string::npos) {
            break;
        }
        start = slash + 1;
    }
    return parts;
}

HttpResponse Unauthorized() {
    return HttpResponse::Text(401, "Unauthorized\n");
}

} // namespace

// The order of the members in the class matters: the choice for users_ asks the opened database
// whether it keeps the accounts, and publish_ is given the content store, so both must be declared
// after what they use.
GuideService::GuideService(const Config& config)
    : config_(config), content_(config.ProjectsDir),
      database_(ServerDatabase::Open(config.Database, config.DatabaseConnections)),
      users_(database_.Accounts ? nullptr : std::make_unique<LiveUserFile>(config.UsersFile)),
      publish_(config.ProjectsDir, content_, config.MaxPublishBytes) {}

// Uses the path alone, so the limit can be known as soon as the head is parsed and before room for
// the body is taken.
std::uint64_t GuideService::BodyLimit(const HttpRequest& head) const {
    if (PublishService::Handles(head.Path)) {
        return PublishService::BodyLimit(head.Path);
    }
    return head.Path == "/api/savestat" ? config_.MaxStatBytes : MaxFormBytes;
}

// These are the same paths that BodyLimit exempts from the short form limit.
bool GuideService::Bulk(const HttpRequest& request) const {
    return request.Path == "/api/savestat" || PublishService::Handles(request.Path);
}

std::optional<Account> GuideService::Authorize(const HttpRequest& request) {
    // The lookup is handed over as a function and picks the one account source that exists: users_
    // is null exactly when the database keeps the accounts, so the order of this test protects the
    // pointer.
    return login_.Authorize(request.Header("LoginToken"), [this](const std::string& user) {
        return database_.Accounts ? database_.Accounts->FindAccount(user) : users_->Find(user);
    });
}

std::string GuideService::ArchiveAddress(const ContentStore::Archive& archive) const {
    if (config_.ArchiveBase.empty()) {
        // Without a base the client gets a path on this server. With one, "/files/p/3/a.zip" loses
        // "/files" and the base is followed by "/p/3/a.zip", so a base ending in a slash would
        // give two.
        return archive.UrlPath;
    }
    // UrlPath is "/files/" followed by the archive's place below the projects folder.
    return config_.ArchiveBase + archive.UrlPath.substr(std::string_view("/files").size());
}

HttpResponse GuideService::SaveStat(const HttpRequest& request, const Account& account,
                                    const std::optional<FaultRule>& fault) {
    // Stays empty unless the fault holds the commit; the wait has to happen inside the storing,
    // which is why the fault is passed down here instead of being left to Apply.
    std::function<void()> beforeCommit;
    if (fault && fault->Kind == "hold-commit") {
        beforeCommit = [ms = fault->DelayMs] { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
    }
    try {
        auto result =
            StoreStatForm(request.Body, account.User, account.Project, *database_.Stats, beforeCommit);
        // A form that is refused gives 400 with the reason, while a failure of the storage ends in
        // the 503 below, so the two can be told apart.
        return result.Stored ? HttpResponse::Text(200, "OK") : HttpResponse::Text(400, result.Refusal);
    } catch (const std::exception& e) {
        // Nothing was stored; the device keeps its rows and sends them again later.
        platform::Log::Error(platform::FailureText("guide-server: storing statistics failed: ", e));
        return HttpResponse::Text(503, "Service Unavailable\n");
    }
}

HttpResponse GuideService::Handle(const HttpRequest& request) {
    // Control requests leave before faults and log are touched, so reading the log neither uses up
    // a rule nor adds an entry. With faults disabled these paths go through Route like the rest.
    if (config_.FaultsEnabled && request.Path.rfind("/control/", 0) == 0) {
        return Control(request);
    }
    std::optional<FaultRule> fault;
    if (config_.FaultsEnabled) {
        try {
            fault = FaultRule::FromQuery(request);
        } catch (const std::exception& e) {
            return HttpResponse::Text(400, std::string(e.what()) + "\n");
        }
        // A fault in the query wins, and the plan is then not asked, so the counts of its rules
        // stay as they are.
        if (!fault) {
            fault = faults_.Take(request.Path);
        }
    }
    std::string user;
    HttpResponse response;
    // Here nothing is routed: the fault is applied to an empty response and the logged user stays
    // empty.
    if (fault && !fault->HandledFirst()) {
        response = fault->Apply(HttpResponse{});
    } else {
        response = Route(request, user, fault);
        if (fault) {
            response = fault->Apply(std::move(response));
        }
    }
    // Locked only after the routing, so a slow request does not hold up the others; entries
    // therefore stand in the order in which requests were finished, not received.
    std::lock_guard guard(logLock_);
    // Status 0 marks a request to which no HTTP status goes out.
    log_.push_back(
        {request.Method, request.Target,
         response.How == Delivery::NoAnswer || response.How == Delivery::Garbage ? 0 : response.Status,
         fault ? fault->Kind : "", user});
    return response;
}

// The user is handed back through the parameter as soon as the login is accepted, so Handle can
// log it even when the request is refused further down.
HttpResponse GuideService::Route(const HttpRequest& request, std::string& user,
                                 const std::optional<FaultRule>& fault) {
    const std::string& path = request.Path;
    if (PublishService::Handles(path)) {
        auto account = Authorize(request);
        if (!account) {
            return Unauthorized();
        }
        user = account->User;
        return publish_.Handle(request, *account);
    }
    // Sorting out the known API paths first lets a wrong method give 405, while an unknown path
    // falls through to 404.
    bool isApi = path == "/api/checkversion" || path == "/api/getupdate" || path == "/api/savestat";
    if (isApi && request.Method != "POST") {
        return HttpResponse::Text(405, "Method Not Allowed\n");
    }
    if (isApi) {
        std::optional<Account> account;
        // Accounts that cannot be read must not look like a wrong login, so this gives 503 and not
        // 401.
        try {
            account = Authorize(request);
        } catch (const std::exception& e) {
            platform::Log::Error(platform::FailureText("guide-server: reading the accounts failed: ", e));
            return HttpResponse::Text(503, "Service Unavailable\n");
        }
        if (!account) {
            return Unauthorized();
        }
        user = account->User;
        if (path == "/api/savestat") {
            return SaveStat(request, *account, fault);
        }
        auto version = VersionField(request);
        if (!version) {
            return HttpResponse::Text(400, "The form needs a numeric field version\n");
        }
        if (path == "/api/checkversion") {
            // A client at version 3 gets "1" when the project is at 5; at 5 or above it gets "0".
            return HttpResponse::Text(200, content_.LatestVersion(account->Project) > *version ? "1" : "0");
        }
        auto archives = content_.ArchivesAbove(account->Project, *version);
        // A client that is up to date gets an empty list, encoded like a full one.
        std::string list = "[]";
        if (!archives.empty()) {
            VersionUpdateResult result;
            bool hashed = true;
            for (const auto& archive : archives) {
                // Overwritten on each pass: the archives come in rising version order, so the last
                // one leaves the highest version here.
                result.newVersion = archive.Version;
                result.fileList.push_back(ArchiveAddress(archive));
                result.fileSizes.push_back(static_cast<double>(archive.Size));
                result.totalSize += static_cast<double>(archive.Size);
                result.fileSha256.push_back(archive.Sha256);
                // One archive without a hash makes this false for good, since hashes are matched
                // to files by position and a gap could not be shown.
                hashed = hashed && !archive.Sha256.empty();
            }
            // Devices check each download against its hash; a list without every hash has none.
            if (!hashed) {
                result.fileSha256.clear();
            }
            result.fileCount = static_cast<int>(archives.size());
            list = result.ToJson();
        }
        return HttpResponse::Text(200, CryptService::EncryptToNum(CryptService::UpdateListSecret, list));
    }
    if (path.rfind("/files/", 0) == 0) {
        if (request.Method != "GET" && request.Method != "HEAD") {
            return HttpResponse::Text(405, "Method Not Allowed\n");
        }
        auto parts = SplitPath(path);
        std::optional<std::filesystem::path> file;
        // The parts are "files", project, version and name. Any other number of them is a 404, and
        // the store decides whether the three name a listed archive.
        if (parts.size() == 4) {
            file = content_.ArchiveFile(parts[1], parts[2], parts[3]);
        }
        if (!file) {
            return HttpResponse::Text(404, "Not Found\n");
        }
        HttpResponse response;
        response.ContentType = "application/zip";
        // Only the path is set; HttpAnswer::For opens the file and takes its length, and answers
        // 404 if it has gone by then.
        response.File = *file;
        return response;
    }
    return HttpResponse::Text(404, "Not Found\n");
}

// Handle calls this only when faults are enabled; a known path with the wrong method ends in the
// 404 at the bottom.
HttpResponse GuideService::Control(const HttpRequest& request) {
    const std::string& path = request.Path;
    if (path == "/control/faults" && request.Method == "POST") {
        try {
            faults_.Add(FaultRule::FromJson(request.Body));
        } catch (const std::exception& e) {
            return HttpResponse::Text(400, std::string(e.what()) + "\n");
        }
        return HttpResponse::Text(200, "OK");
    }
    if (path == "/control/reset" && request.Method == "POST") {
        // The plan takes its own lock, so only the log needs one here. The two are emptied one
        // after the other, not as one step.
        faults_.Clear();
        std::lock_guard guard(logLock_);
        log_.clear();
        return HttpResponse::Text(200, "OK");
    }
    if (path == "/control/log" && request.Method == "GET") {
        nlohmann::json entries = nlohmann::json::array();
        // Held until the text is built, because requests on other threads may add entries
        // meanwhile.
        std::lock_guard guard(logLock_);
        for (const auto& e : log_) {
            entries.push_back({{"method", e.Method},
                               {"target", e.Target},
                               {"status", e.Status},
                               {"fault", e.Fault},
                               {"user", e.User}});
        }
        HttpResponse response = HttpResponse::Text(200, entries.dump());
        response.ContentType = "application/json";
        return response;
    }
    if (path == "/control/stats" && request.Method == "GET") {
        nlohmann::json uploads = nlohmann::json::array();
        for (const auto& upload : database_.Stats->All()) {
            nlohmann::json lines = nlohmann::json::array();
            for (const auto& l : upload.Lines) {
                // Each line becomes a flat array, the module first and then its values in the
                // order Values gives them.
                auto line = nlohmann::json::array({l.Module});
                for (std::int64_t value : l.Values()) {
                    line.push_back(value);
                }
                lines.push_back(std::move(line));
            }
            uploads.push_back({{"user", upload.Head.User},
                               {"project", upload.Head.Project},
                               {"device", upload.Head.Device},
                               {"batch", upload.Head.Batch},
                               {"lines", lines}});
        }
        HttpResponse response = HttpResponse::Text(200, uploads.dump());
        response.ContentType = "application/json";
        return response;
    }
    return HttpResponse::Text(404, "Not Found\n");
}

} // namespace guide::server
