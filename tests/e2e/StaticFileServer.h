#pragma once

#include "tests/support/TempDir.h"

#include <filesystem>
#include <string>
#include <sys/types.h>

namespace testing_support {

// nginx serving a folder at "/files/" on a free loopback port, as an operator publishes the
// archive folder of guide-servers; its access log records every request. Stopped with the object.
class StaticFileServer {
public:
    explicit StaticFileServer(const std::filesystem::path& folder);
    ~StaticFileServer();
    StaticFileServer(const StaticFileServer&) = delete;
    StaticFileServer& operator=(const StaticFileServer&) = delete;

    std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }
    // The request lines received so far ("GET /files/... 200").
    std::string AccessLog() const;

private:
    TempDir dir_;
    pid_t pid_ = -1;
    int port_ = 0;
};

} // namespace testing_support
