#pragma once

#include "tools/server/HttpAnswer.h"
#include "tools/server/RequestHead.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace guide::server {

// One client connection of the event loop, as a state machine on a non-blocking socket:
// it reads a request within its deadline, waits while a worker handles it, writes the answer
// (with the injected faults' pauses) and then reads the next one, or closes.
class HttpConnection {
public:
    using Clock = std::chrono::steady_clock;
    enum class State { Reading, Handling, Writing, Holding, Lingering, Done };

    struct Limits {
        std::chrono::milliseconds RequestTimeout{10000}; // head and body of one request
        std::chrono::milliseconds IdleTimeout{30000};    // between requests; a stalled answer
        std::size_t MaxHeadBytes = 64 * 1024;
        // The largest body for a request with this head.
        std::function<std::uint64_t(const HttpRequest&)> BodyLimit;
        // Called for each answer with the request's method and decoded path ("-" when the
        // request line was unreadable) and the status.
        std::function<void(std::string_view method, std::string_view path, int status)> Logged;
    };

    HttpConnection(int fd, const Limits& limits, Clock::time_point now);
    ~HttpConnection();
    HttpConnection(const HttpConnection&) = delete;
    HttpConnection& operator=(const HttpConnection&) = delete;

    int Fd() const { return fd_; }
    State GetState() const { return state_; }
    // The epoll events this state waits for.
    std::uint32_t Interest() const;
    // When OnTimer has something to do.
    Clock::time_point NextDeadline() const;

    void OnReadable(Clock::time_point now);
    void OnWritable(Clock::time_point now);
    void OnTimer(Clock::time_point now);
    // The peer hung up or the socket failed.
    void OnError() { state_ = State::Done; }

    // A complete request, taken once when the state turns Handling.
    std::optional<HttpRequest> TakeRequest();
    bool KeepAliveWanted() const { return keepAlive_; }
    void Answer(HttpAnswer answer, Clock::time_point now);
    // Refuses at once (the connection is not read further).
    void Refuse(int status, Clock::time_point now);

private:
    void Advance(Clock::time_point now);
    void StartNextRequest(Clock::time_point now);
    bool WriteSome(Clock::time_point now);
    // After a failed send: true to try again at once; otherwise the socket is full (false) or
    // broken (false, and the connection is done).
    bool Interrupted();
    void Finish(Clock::time_point now);

    int fd_;
    const Limits& limits_;
    State state_ = State::Reading;

    // Reading
    std::string in_;
    std::size_t scanned_ = 0;
    std::optional<RequestHead> head_;
    std::size_t headBytes_ = 0;
    bool idle_ = false; // between requests of a kept-alive connection, nothing of the next one yet
    Clock::time_point readDeadline_;
    std::optional<HttpRequest> ready_;
    bool keepAlive_ = true;
    std::string method_ = "-", path_ = "-"; // of the request in flight, for the log

    // Writing
    HttpAnswer answer_;
    std::size_t headSent_ = 0;
    std::uint64_t payloadSent_ = 0;
    std::uint64_t pieceLeft_ = 0;
    std::optional<Clock::time_point> pausedUntil_;
    Clock::time_point stallDeadline_;

    // Holding and lingering
    Clock::time_point dropUntil_;
    std::uint64_t dropped_ = 0;
};

} // namespace guide::server
