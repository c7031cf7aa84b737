#pragma once

#include "tools/server/ContentStore.h"
#include "tools/server/FaultPlan.h"
#include "tools/server/HttpMessage.h"
#include "tools/server/HttpServer.h"
#include "tools/server/LiveUserFile.h"
#include "tools/server/LoginCheck.h"
#include "tools/server/PublishService.h"
#include "tools/server/ServerDatabase.h"
#include "tools/server/UserFile.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace guide::server {

// The content server's interface: version check, encoded update list, archives,
// statistics upload, and (for tests) the fault control endpoints. See docs/server.md.
class GuideService : public HttpHandler {
public:
    static constexpr std::uint64_t DefaultMaxStatBytes = 8u << 20;
    // Every other request carries a short form or none.
    static constexpr std::uint64_t MaxFormBytes = 64u << 10;

    struct Config {
        std::filesystem::path ProjectsDir;
        std::filesystem::path UsersFile; // unless the database keeps the accounts
        std::string Database;            // the address of ServerDatabase::Open
        int DatabaseConnections = 5;
        // The address under which a web server publishes the projects folder; the update list then
        // names absolute archive addresses below it. Empty: the archives' "/files/..." paths here.
        std::string ArchiveBase;
        std::uint64_t MaxStatBytes = DefaultMaxStatBytes;
        std::uint64_t MaxPublishBytes = PublishService::DefaultMaxArchiveBytes;
        bool FaultsEnabled = false;
    };

    explicit GuideService(const Config& config);
    std::uint64_t BodyLimit(const HttpRequest& head) const override;
    HttpResponse Handle(const HttpRequest& request) override;
    bool Bulk(const HttpRequest& request) const override;

private:
    struct LogEntry {
        std::string Method;
        std::string Target;
        int Status = 0;
        std::string Fault;
        std::string User;
    };

    HttpResponse Route(const HttpRequest& request, std::string& user, const std::optional<FaultRule>& fault);
    HttpResponse Control(const HttpRequest& request);
    std::optional<Account> Authorize(const HttpRequest& request);
    HttpResponse SaveStat(const HttpRequest& request, const Account& account,
                          const std::optional<FaultRule>& fault);
    std::string ArchiveAddress(const ContentStore::Archive& archive) const;

    Config config_;
    ContentStore content_;
    ServerDatabase database_;
    std::unique_ptr<LiveUserFile> users_; // none when the database keeps the accounts
    PublishService publish_;
    LoginCheck login_;
    FaultPlan faults_;
    std::mutex logLock_;
    std::vector<LogEntry> log_;
};

} // namespace guide::server
