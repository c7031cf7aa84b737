#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

// A loopback HTTP peer for client tests: it reads each request whole and answers with
// the pieces the test scripts, so tests can see exactly what went over the wire and
// can break the answer in the ways real networks do.
class ScriptedServer {
public:
    struct Request {
        std::string Method;
        std::string Target;
        std::string HeaderBlock; // the raw header lines
        std::string Body;
        std::string Header(const std::string& name) const; // first value, case-insensitive name
    };
    struct Piece {
        std::string Bytes;
        std::chrono::milliseconds DelayBefore{0};
    };
    struct Reply {
        std::vector<Piece> Pieces;
        bool Hold = false; // never answer; the connection stays open until the client or the server ends it
    };
    using Handler = std::function<Reply(const Request&)>;

    explicit ScriptedServer(Handler handler);
    ~ScriptedServer();

    int Port() const { return port_; }
    std::string Url(const std::string& target) const;
    std::vector<Request> Received() const;

    // A complete answer with Content-Length.
    static Reply Answer(int status, const std::string& reason, const std::string& body,
                        const std::string& extraHeaders = "");

private:
    void AcceptLoop();
    void Serve(int fd);

    Handler handler_;
    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    mutable std::mutex lock_;
    std::condition_variable wake_;
    std::vector<Request> received_;
    std::vector<int> openFds_;
    std::vector<std::thread> workers_;
    std::thread acceptor_;
};

} // namespace testing_support
