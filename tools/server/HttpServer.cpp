#include "tools/server/HttpServer.h"

#include "platform/core/Failure.h"
#include "platform/core/FailureText.h"
#include "platform/core/Log.h"
#include "platform/core/TextHelpers.h"
#include "platform/net/FormEncoding.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <thread>

namespace guide::server {

namespace {

constexpr std::size_t MaxHeadBytes = 64 * 1024;
constexpr int IdleMilliseconds = 30000;

bool SendAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = send(fd, data, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool SendAll(int fd, const std::string& text) {
    return SendAll(fd, text.data(), text.size());
}

// Unlike form text, a "+" in a path stays a plus.
std::optional<std::string> PercentDecodePath(std::string_view raw) {
    std::string out;
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '%') {
            out += raw[i];
            continue;
        }
        if (i + 2 >= raw.size()) {
            return std::nullopt;
        }
        auto byte = platform::FormUnescape(raw.substr(i, 3));
        if (!byte) {
            return std::nullopt;
        }
        out += *byte;
        i += 2;
    }
    return out;
}

// A parsed head, or a status to refuse it with.
struct Head {
    HttpRequest Request;
    int RefuseWith = 0;
    std::string Version;
};

Head ParseHead(std::string_view text) {
    Head head;
    size_t lineEnd = text.find("\r\n");
    std::string_view requestLine = text.substr(0, lineEnd);
    size_t sp1 = requestLine.find(' ');
    size_t sp2 = sp1 == std::string_view::npos ? sp1 : requestLine.find(' ', sp1 + 1);
    if (sp2 == std::string_view::npos || requestLine.find(' ', sp2 + 1) != std::string_view::npos) {
        head.RefuseWith = 400;
        return head;
    }
    head.Request.Method = std::string(requestLine.substr(0, sp1));
    head.Request.Target = std::string(requestLine.substr(sp1 + 1, sp2 - sp1 - 1));
    head.Version = std::string(requestLine.substr(sp2 + 1));
    if (head.Version != "HTTP/1.1" && head.Version != "HTTP/1.0") {
        head.RefuseWith = 400;
        return head;
    }
    if (head.Request.Target.empty() || head.Request.Target[0] != '/') {
        head.RefuseWith = 400;
        return head;
    }
    size_t pos = lineEnd + 2;
    while (pos < text.size()) {
        size_t end = text.find("\r\n", pos);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 2;
        if (line.empty()) {
            continue;
        }
        size_t colon = line.find(':');
        if (colon == std::string_view::npos || colon == 0) {
            head.RefuseWith = 400;
            return head;
        }
        head.Request.Headers.emplace_back(std::string(line.substr(0, colon)),
                                          platform::Trim(line.substr(colon + 1)));
    }
    std::string_view target = head.Request.Target;
    size_t question = target.find('?');
    auto path = PercentDecodePath(target.substr(0, question));
    if (!path || path->find('\0') != std::string::npos) {
        head.RefuseWith = 400;
        return head;
    }
    head.Request.Path = std::move(*path);
    head.Request.Query = question == std::string_view::npos ? "" : std::string(target.substr(question + 1));
    return head;
}

} // namespace

HttpServer::HttpServer(Options options, Handler handler)
    : options_(std::move(options)), handler_(std::move(handler)) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICHOST | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    std::string port = std::to_string(options_.Port);
    if (getaddrinfo(options_.BindAddress.c_str(), port.c_str(), &hints, &found) != 0 || !found) {
        throw platform::Failure("Cannot use the bind address " + options_.BindAddress +
                                " (give a numeric address)");
    }
    listenFd_ = socket(found->ai_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int yes = 1;
    setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    bool bound = listenFd_ >= 0 && bind(listenFd_, found->ai_addr, found->ai_addrlen) == 0 &&
                 listen(listenFd_, 64) == 0;
    freeaddrinfo(found);
    if (!bound) {
        std::string why = std::strerror(errno);
        if (listenFd_ >= 0) {
            close(listenFd_);
        }
        throw platform::Failure("Cannot listen on " + options_.BindAddress + ":" + port + ": " + why);
    }
    sockaddr_storage address{};
    socklen_t length = sizeof(address);
    getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = address.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&address)->sin6_port)
                                          : ntohs(reinterpret_cast<sockaddr_in*>(&address)->sin_port);
    if (pipe2(stopPipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
        close(listenFd_);
        throw platform::Failure("Cannot make the server's stop pipe");
    }
}

HttpServer::~HttpServer() {
    Stop();
    close(listenFd_);
    close(stopPipe_[0]);
    close(stopPipe_[1]);
}

void HttpServer::Stop() {
    char byte = 1;
    [[maybe_unused]] ssize_t n = write(stopPipe_[1], &byte, 1);
}

bool HttpServer::WaitOrStop(std::chrono::milliseconds duration) {
    std::unique_lock guard(lock_);
    return changed_.wait_for(guard, duration, [this] { return stopping_.load(); });
}

void HttpServer::Run() {
    pollfd fds[2] = {{listenFd_, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
    while (true) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        if (fds[1].revents) {
            break;
        }
        if (!(fds[0].revents & POLLIN)) {
            continue;
        }
        int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        std::unique_lock guard(lock_);
        if (static_cast<int>(connections_.size()) >= options_.MaxConnections) {
            guard.unlock();
            SendAll(fd, "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            close(fd);
            continue;
        }
        connections_.insert(fd);
        std::thread([this, fd] {
            Serve(fd);
            std::lock_guard done(lock_);
            connections_.erase(fd);
            close(fd);
            changed_.notify_all();
        }).detach();
    }
    std::unique_lock guard(lock_);
    stopping_ = true;
    for (int fd : connections_) {
        shutdown(fd, SHUT_RDWR);
    }
    changed_.notify_all();
    changed_.wait(guard, [this] { return connections_.empty(); });
}

void HttpServer::Hold(int fd) {
    // Reads and drops whatever comes until the client closes or the server stops.
    char buffer[4096];
    for (int waited = 0; waited < 600000 && !stopping_; waited += 100) {
        pollfd p{fd, POLLIN, 0};
        int ready = poll(&p, 1, 100);
        if (ready > 0) {
            ssize_t n = recv(fd, buffer, sizeof(buffer), 0);
            if (n <= 0) {
                return;
            }
        }
    }
}

void HttpServer::Serve(int fd) {
    int yes = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof(yes));
    std::string buffer;
    char chunk[65536];
    auto readMore = [&]() {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, IdleMilliseconds) <= 0 || stopping_) {
            return false;
        }
        ssize_t n = recv(fd, chunk, sizeof(chunk), 0);
        if (n <= 0) {
            return false;
        }
        buffer.append(chunk, static_cast<size_t>(n));
        return true;
    };
    auto refuse = [&](int status) {
        std::string body = std::string(ReasonPhrase(status)) + "\n";
        SendAll(fd, "HTTP/1.1 " + std::to_string(status) + " " + ReasonPhrase(status) +
                        "\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(body.size()) +
                        "\r\nConnection: close\r\n\r\n" + body);
    };
    while (!stopping_) {
        size_t headEnd;
        while ((headEnd = buffer.find("\r\n\r\n")) == std::string::npos) {
            if (buffer.size() > MaxHeadBytes) {
                refuse(431);
                return;
            }
            if (!readMore()) {
                return;
            }
        }
        Head head = ParseHead(std::string_view(buffer).substr(0, headEnd + 2));
        buffer.erase(0, headEnd + 4);
        if (head.RefuseWith) {
            refuse(head.RefuseWith);
            return;
        }
        HttpRequest& request = head.Request;
        if (!request.Header("Transfer-Encoding").empty()) {
            refuse(501);
            return;
        }
        std::size_t length = 0;
        std::string lengthText = request.Header("Content-Length");
        if (!lengthText.empty()) {
            char* end = nullptr;
            errno = 0;
            unsigned long long value = std::strtoull(lengthText.c_str(), &end, 10);
            if (errno != 0 || *end != '\0' || lengthText[0] == '-') {
                refuse(400);
                return;
            }
            if (value > options_.MaxBodyBytes) {
                refuse(413);
                return;
            }
            length = static_cast<std::size_t>(value);
        }
        if (length > buffer.size() && request.Header("Expect") == "100-continue") {
            SendAll(fd, "HTTP/1.1 100 Continue\r\n\r\n");
        }
        while (buffer.size() < length) {
            if (!readMore()) {
                return;
            }
        }
        request.Body = buffer.substr(0, length);
        buffer.erase(0, length);

        HttpResponse response;
        try {
            response = handler_(request);
        } catch (const std::exception& e) {
            platform::Log::Error(platform::FailureText("guide-server: request failed: ", e));
            response = HttpResponse::Text(500, "Internal Server Error\n");
        }
        std::string connection = request.Header("Connection");
        bool keepAlive = head.Version == "HTTP/1.1" ? connection != "close" : connection == "keep-alive";
        bool intact = Deliver(fd, request, response, keepAlive);
        if (options_.AccessLog) {
            platform::Log::Info("guide-server: " + request.Method + " " + request.Path + " -> " +
                                std::to_string(response.Status));
        }
        if (!intact || !keepAlive) {
            return;
        }
    }
}

bool HttpServer::Deliver(int fd, const HttpRequest& request, const HttpResponse& response, bool keepAlive) {
    switch (response.How) {
    case Delivery::NoAnswer:
        Hold(fd);
        return false;
    case Delivery::Garbage: {
        static const char garbage[] = "\x16\x03\x01\x00\xff garbage, not an HTTP answer \x00\x7f\x80\r\n\r\n";
        SendAll(fd, garbage, sizeof(garbage) - 1);
        return false;
    }
    case Delivery::Delay:
        if (WaitOrStop(response.DelayMs)) {
            return false;
        }
        break;
    default:
        break;
    }

    int fileFd = -1;
    std::uint64_t size = response.Body.size();
    if (!response.File.empty()) {
        fileFd = open(response.File.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat info {};
        if (fileFd < 0 || fstat(fileFd, &info) != 0) {
            if (fileFd >= 0) {
                close(fileFd);
            }
            std::string body = "Not Found\n";
            return SendAll(fd, "HTTP/1.1 404 Not Found\r\nContent-Length: " + std::to_string(body.size()) +
                                   "\r\n\r\n" + body);
        }
        size = static_cast<std::uint64_t>(info.st_size);
    }
    struct FileCloser {
        int Fd;
        ~FileCloser() {
            if (Fd >= 0) {
                close(Fd);
            }
        }
    } closer{fileFd};

    std::uint64_t announced = response.How == Delivery::BadLength ? size * 2 + 1024 : size;
    std::uint64_t toSend = response.How == Delivery::DropMidBody ? size / 2 : size;
    bool closeAfter =
        !keepAlive || response.How == Delivery::BadLength || response.How == Delivery::DropMidBody;
    std::string head = "HTTP/1.1 " + std::to_string(response.Status) + " " + ReasonPhrase(response.Status) +
                       "\r\nContent-Type: " + response.ContentType +
                       "\r\nContent-Length: " + std::to_string(announced) +
                       "\r\nConnection: " + (closeAfter ? "close" : "keep-alive") + "\r\n\r\n";
    if (!SendAll(fd, head)) {
        return false;
    }
    if (request.Method == "HEAD") {
        return !closeAfter;
    }
    std::uint64_t piece =
        response.How == Delivery::Trickle && response.TrickleBytes > 0 ? response.TrickleBytes : toSend;
    std::uint64_t sent = 0;
    off_t offset = 0;
    while (sent < toSend) {
        if (sent > 0 && response.How == Delivery::Trickle && WaitOrStop(response.DelayMs)) {
            return false;
        }
        std::uint64_t count = std::min(piece, toSend - sent);
        if (fileFd >= 0) {
            std::uint64_t done = 0;
            while (done < count) {
                ssize_t n = sendfile(fd, fileFd, &offset,
                                     static_cast<size_t>(std::min<std::uint64_t>(count - done, 1u << 30)));
                if (n < 0 && errno == EINTR) {
                    continue;
                }
                if (n <= 0) {
                    return false;
                }
                done += static_cast<std::uint64_t>(n);
            }
        } else if (!SendAll(fd, response.Body.data() + sent, static_cast<size_t>(count))) {
            return false;
        }
        sent += count;
    }
    return !closeAfter;
}

} // namespace guide::server
