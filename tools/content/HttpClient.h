#pragma once

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace guide {

// A small blocking HTTP/1.1 client for the editors' commands that talk to guide-server (plain
// HTTP, one request per connection, bodies by Content-Length). The content tool carries no
// network library of its own, so that its other commands start fast.
class HttpClient {
public:
    struct Response {
        int Status = 0;
        std::string Body;
    };

    // "http://host[:port][/base]"; fails with platform::Failure for anything else.
    explicit HttpClient(const std::string& baseUrl);

    const std::string& BaseUrl() const { return baseUrl_; }

    // Sends a request to the base path + path (which may carry a query). Fails with
    // platform::Failure when the server cannot be reached or answers no HTTP in time.
    Response Post(const std::string& path, const std::string& contentType, const std::string& body,
                  const std::vector<std::pair<std::string, std::string>>& headers) const;

private:
    std::string baseUrl_;
    std::string host_;
    std::string port_;
    std::string basePath_;
    std::chrono::seconds timeout_{60};
};

} // namespace guide
