/*
 * Sends one POST over a fresh TCP connection and takes everything up to the server's close as the
 * answer. The constructor splits the address into host, port and base path; Post then resolves,
 * connects, sends, reads and parses in that order. The waits for sending and for reading share one
 * deadline, set when Post begins. The socket and the address list are released by their owners'
 * destructors, also when a Failure is thrown on the way.
 */
#include "tools/content/HttpClient.h"

#include "platform/core/Failure.h"
#include "platform/core/TextHelpers.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <memory>

namespace guide {

namespace {

using Clock = std::chrono::steady_clock;

// Owns the descriptor and closes it on every way out of Post; -1 means none is held. A copy would
// close the same descriptor twice.
struct Socket {
    int Fd = -1;
    ~Socket() {
        if (Fd >= 0) {
            close(Fd);
        }
    }
};

// Held at 0 once the deadline has passed, because poll takes a negative timeout as waiting without
// end.
int MillisecondsLeft(Clock::time_point end) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    return left < 0 ? 0 : static_cast<int>(left);
}

// Returns when the socket is ready or has an error to report, which the following send or recv
// then meets. After a signal the wait starts again with just the time that is left.
void WaitFor(int fd, short events, Clock::time_point end, const std::string& what) {
    pollfd entry{fd, events, 0};
    int ready = 0;
    do {
        ready = poll(&entry, 1, MillisecondsLeft(end));
    } while (ready < 0 && errno == EINTR);
    if (ready == 0) {
        throw platform::Failure("no answer in time while " + what);
    }
    if (ready < 0) {
        throw platform::Failure(what + ": " + std::strerror(errno));
    }
}

} // namespace

HttpClient::HttpClient(const std::string& baseUrl) : baseUrl_(baseUrl) {
    const std::string scheme = "http://";
    if (baseUrl.rfind(scheme, 0) != 0) {
        throw platform::Failure("the server address \"" + baseUrl + "\" does not start with http://");
    }
    std::string rest = baseUrl.substr(scheme.size());
    size_t slash = rest.find('/');
    std::string authority = rest.substr(0, slash);
    basePath_ = slash == std::string::npos ? "" : rest.substr(slash);
    while (!basePath_.empty() && basePath_.back() == '/') {
        basePath_.pop_back();
    }
    size_t colon = authority.rfind(':');
    host_ = authority.substr(0, colon);
    port_ = colon == std::string::npos ? "80" : authority.substr(colon + 1);
    int port = 0;
    // The end check demands that the number fills the whole port text: "80x" stops early and is
    // refused, and an empty port after a colon is a conversion error.
    auto [end, error] = std::from_chars(port_.data(), port_.data() + port_.size(), port);
    if (host_.empty() || error != std::errc() || end != port_.data() + port_.size() || port < 1 ||
        port > 65535) {
        throw platform::Failure("the server address \"" + baseUrl + "\" has no host or no valid port");
    }
}

HttpClient::Response HttpClient::Post(const std::string& path, const std::string& contentType,
                                      const std::string& body,
                                      const std::vector<std::pair<std::string, std::string>>& headers) const {
    const Clock::time_point end = Clock::now() + timeout_;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (int rc = getaddrinfo(host_.c_str(), port_.c_str(), &hints, &found); rc != 0) {
        throw platform::Failure("cannot find the server " + host_ + ": " + gai_strerror(rc));
    }
    std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> addresses(found, freeaddrinfo);
    Socket socket;
    std::string lastError = "no address";
    // Tries the addresses in turn until one connects. A failed descriptor is closed and set back
    // to -1, which keeps the loop going and stops the destructor from closing it again.
    for (addrinfo* at = found; at && socket.Fd < 0; at = at->ai_next) {
        socket.Fd = ::socket(at->ai_family, at->ai_socktype | SOCK_CLOEXEC, at->ai_protocol);
        if (socket.Fd >= 0 && connect(socket.Fd, at->ai_addr, at->ai_addrlen) != 0) {
            lastError = std::strerror(errno);
            close(socket.Fd);
            socket.Fd = -1;
        }
    }
    if (socket.Fd < 0) {
        throw platform::Failure("cannot connect to " + baseUrl_ + ": " + lastError);
    }

    // "Connection: close" asks the server to close after its answer, and the reading loop below
    // relies on that to know where the answer ends.
    std::string request = "POST " + basePath_ + path + " HTTP/1.1\r\nHost: " + host_ + ":" + port_ +
                          "\r\nConnection: close\r\nContent-Type: " + contentType +
                          "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
    for (const auto& [name, value] : headers) {
        request += name + ": " + value + "\r\n";
    }
    request += "\r\n";
    request += body;
    for (size_t sent = 0; sent < request.size();) {
        WaitFor(socket.Fd, POLLOUT, end, "sending to " + baseUrl_);
        // MSG_NOSIGNAL turns a write to a closed connection into an error return; otherwise
        // SIGPIPE would end the process by default. send may take fewer bytes than offered, so
        // sent moves on by what it took.
        ssize_t n = send(socket.Fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            // The server may refuse early (a too large body) and close: read its answer below.
            break;
        }
        sent += static_cast<size_t>(n);
    }

    std::string answer;
    char chunk[64 * 1024];
    while (true) {
        WaitFor(socket.Fd, POLLIN, end, "waiting for " + baseUrl_);
        ssize_t n = recv(socket.Fd, chunk, sizeof(chunk), 0);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // Zero means the server closed the connection, a negative count that reading failed.
        // Either way the bytes gathered so far are judged below.
        if (n <= 0) {
            break;
        }
        answer.append(chunk, static_cast<size_t>(n));
    }
    size_t headEnd = answer.find("\r\n\r\n");
    Response response;
    // In "HTTP/1.1 200 OK" the status stands at bytes 9 to 11, hence the minimum of 12 bytes
    // before it is read.
    if (answer.rfind("HTTP/1.", 0) != 0 || headEnd == std::string::npos || answer.size() < 12) {
        throw platform::Failure(baseUrl_ + " gave no HTTP answer");
    }
    std::from_chars(answer.data() + 9, answer.data() + 12, response.Status);
    response.Body = answer.substr(headEnd + 4);
    // A "100 Continue" line may come first.
    while (response.Status == 100) {
        // Body now starts with the next answer, head included, so it is taken apart the same way:
        // a Body of a 200 head, a blank line and "ok" leaves Status 200 and Body "ok".
        headEnd = response.Body.find("\r\n\r\n");
        if (response.Body.rfind("HTTP/1.", 0) != 0 || headEnd == std::string::npos) {
            throw platform::Failure(baseUrl_ + " gave no HTTP answer");
        }
        std::from_chars(response.Body.data() + 9, response.Body.data() + 12, response.Status);
        response.Body = response.Body.substr(headEnd + 4);
    }
    return response;
}

} // namespace guide
