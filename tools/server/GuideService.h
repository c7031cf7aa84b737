#pragma once

#include "tools/server/ContentStore.h"
#include "tools/server/FaultPlan.h"
#include "tools/server/HttpMessage.h"
#include "tools/server/StatStore.h"
#include "tools/server/UserFile.h"

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace guide::server {

// The content server's interface: version check, encoded update list, archives,
// statistics upload, and (for tests) the fault control endpoints. See docs/server.md.
class GuideService {
public:
    struct Config {
        std::filesystem::path ProjectsDir;
        std::filesystem::path UsersFile;
        std::filesystem::path StatsFile;
        bool FaultsEnabled = false;
    };

    explicit GuideService(const Config& config);
    HttpResponse Handle(const HttpRequest& request);

private:
    struct LogEntry {
        std::string Method;
        std::string Target;
        int Status = 0;
        std::string Fault;
        std::string User;
    };

    HttpResponse Route(const HttpRequest& request, std::string& user);
    HttpResponse Control(const HttpRequest& request);
    std::optional<UserFile::Account> Authorize(const HttpRequest& request) const;

    Config config_;
    ContentStore content_;
    UserFile users_;
    StatStore stats_;
    FaultPlan faults_;
    std::mutex logLock_;
    std::vector<LogEntry> log_;
};

} // namespace guide::server
