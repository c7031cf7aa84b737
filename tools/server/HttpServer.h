#pragma once

#include "tools/server/HttpConnection.h"
#include "tools/server/HttpMessage.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace guide::server {

class WorkerPool;

// What the server serves. Handle runs on worker threads and must be thread-safe.
class HttpHandler {
public:
    virtual ~HttpHandler() = default;
    // The largest body accepted for a request with this head (no body yet); above it, 413.
    virtual std::uint64_t BodyLimit(const HttpRequest& head) const = 0;
    virtual HttpResponse Handle(const HttpRequest& request) = 0;
    // A long write (a statistics upload, a published archive) that must not hold up quick requests: it runs
    // on all workers but one.
    virtual bool Bulk(const HttpRequest& /*request*/) const { return false; }
};

// A plain HTTP/1.1 server on POSIX sockets. One event-loop thread reads requests and writes
// answers on non-blocking connections, so slow clients cost a socket and a buffer, never a
// thread; complete requests go to a small pool of workers. Each request must arrive whole
// within RequestTimeout; there are caps on connections in all and per client address.
// Bodies come by Content-Length only; "100-continue" is honoured; connections are kept alive.
class HttpServer {
public:
    struct Options {
        std::string BindAddress = "127.0.0.1";
        int Port = 8080; // 0 picks a free port
        std::chrono::milliseconds RequestTimeout{10000};
        std::chrono::milliseconds IdleTimeout{30000};
        int MaxConnections = 512;
        int MaxConnectionsPerAddress = 32;
        int Workers = 4;
        bool AccessLog = true;
    };

    HttpServer(Options options, HttpHandler& handler);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    int Port() const { return port_; }
    // Serves until Stop; returns once the requests being handled have ended.
    void Run();
    // Safe from any thread and from a signal handler.
    void Stop();

private:
    struct Client {
        std::unique_ptr<HttpConnection> Connection;
        std::string Address; // empty for a refused connection that is being told so
        HttpConnection::Clock::time_point Deadline =
            HttpConnection::Clock::time_point::max(); // in deadlines_
    };
    struct Handled {
        std::uint64_t Id;
        HttpAnswer Answer;
    };

    void Accept(HttpConnection::Clock::time_point now);
    void Dispatch(std::uint64_t id, Client& client);
    void Update(std::uint64_t id, Client& client);
    void Drop(std::uint64_t id);
    void TakeHandled(HttpConnection::Clock::time_point now);
    void Log(std::string_view method, std::string_view path, int status) const;

    Options options_;
    HttpHandler& handler_;
    HttpConnection::Limits limits_;
    int listenFd_ = -1;
    int epollFd_ = -1;
    int stopPipe_[2] = {-1, -1};
    int wakeFd_ = -1;
    int port_ = 0;
    bool acceptPaused_ = false;
    HttpConnection::Clock::time_point acceptAgain_;

    std::uint64_t nextId_ = 16;
    std::unordered_map<std::uint64_t, Client> clients_;
    std::unordered_map<std::uint64_t, std::uint32_t> registered_; // events each fd waits for now
    // Each connection's next deadline, soonest first, so that a turn of the loop costs what happens
    // in it rather than the number of open connections.
    std::set<std::pair<HttpConnection::Clock::time_point, std::uint64_t>> deadlines_;
    std::map<std::string, int> perAddress_;
    int refusing_ = 0;

    WorkerPool* pool_ = nullptr; // while Run runs
    std::mutex handledLock_;
    std::vector<Handled> handled_;
};

} // namespace guide::server
