#pragma once

#include "tools/server/HttpMessage.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>
#include <string>

namespace guide::server {

// A plain HTTP/1.1 server on POSIX sockets: one thread per connection, keep-alive,
// bodies by Content-Length, "100-continue" honoured. The handler runs on connection
// threads and must be thread-safe.
class HttpServer {
public:
    using Handler = std::function<HttpResponse(const HttpRequest&)>;
    struct Options {
        std::string BindAddress = "127.0.0.1";
        int Port = 8080; // 0 picks a free port
        std::size_t MaxBodyBytes = 64u << 20;
        int MaxConnections = 256;
        bool AccessLog = true;
    };

    HttpServer(Options options, Handler handler);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    int Port() const { return port_; }
    // Serves until Stop; returns after every connection has ended.
    void Run();
    // Safe from any thread and from a signal handler.
    void Stop();

private:
    void Serve(int fd);
    bool Deliver(int fd, const HttpRequest& request, const HttpResponse& response, bool keepAlive);
    bool WaitOrStop(std::chrono::milliseconds duration);
    void Hold(int fd);

    Options options_;
    Handler handler_;
    int listenFd_ = -1;
    int stopPipe_[2] = {-1, -1};
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::mutex lock_;
    std::condition_variable changed_;
    std::set<int> connections_;
};

} // namespace guide::server
