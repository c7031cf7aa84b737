/*
 * Plays an HTTP/1.1 peer on loopback sockets: one thread accepts, and a worker per connection
 * reads a single request, records it and sends the pieces the handler returns. The handler runs on
 * the workers outside lock_, so two connections may call it at the same time. The lock guards the
 * lists that workers and acceptor share, and wake_ uses it to end held or delayed replies.
 * Shutdown goes acceptor first, then workers, then descriptors.
 */
#include "tests/platform/net/ScriptedServer.h"

#include "platform/core/TextHelpers.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>

namespace testing_support {

std::string ScriptedServer::Request::Header(const std::string& name) const {
    // The colon is part of the match, so asking for "Content" does not hit "Content-Length: 5". An
    // absent header and an empty value both give an empty string.
    std::string wanted = platform::Lower(name) + ":";
    size_t pos = 0;
    while (pos < HeaderBlock.size()) {
        size_t end = HeaderBlock.find("\r\n", pos);
        std::string line = HeaderBlock.substr(pos, end - pos);
        if (platform::Lower(line).rfind(wanted, 0) == 0) {
            std::string value = line.substr(wanted.size());
            value.erase(0, value.find_first_not_of(' '));
            return value;
        }
        if (end == std::string::npos) {
            break;
        }
        pos = end + 2;
    }
    return {};
}

ScriptedServer::ScriptedServer(Handler handler) : handler_(std::move(handler)) {
    listenFd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, which getsockname reads back below.
    address.sin_port = 0;
    if (bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        listen(listenFd_, 16) != 0) {
        throw std::runtime_error("ScriptedServer: cannot listen on loopback");
    }
    socklen_t length = sizeof(address);
    getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    acceptor_ = std::thread([this] { AcceptLoop(); });
}

ScriptedServer::~ScriptedServer() {
    stopping_ = true;
    shutdown(listenFd_, SHUT_RDWR);
    close(listenFd_);
    // Once the acceptor has ended, nothing appends to workers_ or openFds_, so both can be walked
    // without the lock.
    acceptor_.join();
    {
        std::lock_guard guard(lock_);
        // Shutting the sockets down ends a blocked recv. Closing waits until the workers are
        // joined, so none of them uses a number the system has handed out again.
        for (int fd : openFds_) {
            shutdown(fd, SHUT_RDWR);
        }
    }
    wake_.notify_all();
    for (auto& worker : workers_) {
        worker.join();
    }
    for (int fd : openFds_) {
        close(fd);
    }
}

std::string ScriptedServer::Url(const std::string& target) const {
    return "http://127.0.0.1:" + std::to_string(port_) + target;
}

std::vector<ScriptedServer::Request> ScriptedServer::Received() const {
    std::lock_guard guard(lock_);
    return received_;
}

ScriptedServer::Reply ScriptedServer::Answer(int status, const std::string& reason, const std::string& body,
                                             const std::string& extraHeaders) {
    // The blank line follows extraHeaders directly, so each extra header must bring its own line
    // end.
    std::string head = "HTTP/1.1 " + std::to_string(status) + " " + reason +
                       "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n" +
                       extraHeaders + "\r\n";
    return Reply{{Piece{head + body}}};
}

void ScriptedServer::AcceptLoop() {
    while (!stopping_) {
        int fd = accept(listenFd_, nullptr, nullptr);
        if (fd < 0) {
            if (stopping_) {
                return;
            }
            continue;
        }
        std::lock_guard guard(lock_);
        openFds_.push_back(fd);
        workers_.emplace_back([this, fd] { Serve(fd); });
    }
}

void ScriptedServer::Serve(int fd) {
    std::string data;
    char buffer[65536];
    size_t headerEnd = std::string::npos;
    while ((headerEnd = data.find("\r\n\r\n")) == std::string::npos) {
        ssize_t n = recv(fd, buffer, sizeof(buffer), 0);
        if (n <= 0) {
            return;
        }
        data.append(buffer, static_cast<size_t>(n));
    }
    Request request;
    size_t lineEnd = data.find("\r\n");
    std::string requestLine = data.substr(0, lineEnd);
    size_t sp1 = requestLine.find(' ');
    size_t sp2 = requestLine.find(' ', sp1 + 1);
    request.Method = requestLine.substr(0, sp1);
    // For "GET /a HTTP/1.1" the spaces are at 3 and 6, which gives the two characters "/a".
    request.Target = requestLine.substr(sp1 + 1, sp2 - sp1 - 1);
    request.HeaderBlock = data.substr(lineEnd + 2, headerEnd - lineEnd - 2);
    // Without the header this is 0, and no further body is awaited.
    size_t length = std::strtoul(request.Header("Content-Length").c_str(), nullptr, 10);
    request.Body = data.substr(headerEnd + 4);
    while (request.Body.size() < length) {
        ssize_t n = recv(fd, buffer, sizeof(buffer), 0);
        if (n <= 0) {
            return;
        }
        request.Body.append(buffer, static_cast<size_t>(n));
    }
    {
        std::lock_guard guard(lock_);
        // Recorded before the handler runs, so a request cut short is left out and the handler can
        // already find its own.
        received_.push_back(request);
    }
    Reply reply = handler_(request);
    if (reply.Hold) {
        std::unique_lock guard(lock_);
        wake_.wait(guard, [this] { return stopping_.load(); });
        return;
    }
    for (const auto& piece : reply.Pieces) {
        if (piece.DelayBefore.count() > 0) {
            std::unique_lock guard(lock_);
            // True means the server is stopping; false means the delay has passed and the piece is
            // due.
            if (wake_.wait_for(guard, piece.DelayBefore, [this] { return stopping_.load(); })) {
                return;
            }
        }
        if (send(fd, piece.Bytes.data(), piece.Bytes.size(), MSG_NOSIGNAL) < 0) {
            return;
        }
    }
    // Ends the answer for the client, then reads until it closes too.
    shutdown(fd, SHUT_WR);
    while (recv(fd, buffer, sizeof(buffer), 0) > 0) {
    }
}

} // namespace testing_support
