#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace testing_support {

// A TCP client that sends exactly the bytes it is given, for requests no HTTP library would
// send: malformed framing, slow heads, several requests at once.
class RawClient {
public:
    // Connects to 127.0.0.1:port from the given local address (any 127.x.y.z is this machine).
    explicit RawClient(int port, const std::string& from = "127.0.0.1");
    ~RawClient();
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    bool Connected() const { return fd_ >= 0; }
    // False once the server has closed or reset the connection.
    bool Send(std::string_view bytes);
    // Everything that arrives until the server closes, or until the time is up.
    std::string ReadUntilClosed(std::chrono::milliseconds limit);
    // One answer: its head and a body as long as its Content-Length; empty when none came in time.
    std::string ReadAnswer(std::chrono::milliseconds limit);
    // Whether the server closed (or reset) the connection within the time; reads and drops what comes.
    bool ClosedWithin(std::chrono::milliseconds limit);

private:
    enum class Read { Data, Closed, Timeout };
    // Waits until bytes arrive (added to pending_), the server closes, or the time is up.
    Read ReadSome(std::chrono::steady_clock::time_point end);

    int fd_ = -1;
    std::string pending_;
};

// The status code of an answer text ("HTTP/1.1 400 ..."), 0 when there is none.
int StatusOf(std::string_view answer);

} // namespace testing_support
