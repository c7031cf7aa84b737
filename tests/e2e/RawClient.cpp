/*
 * Exchanges raw bytes with a server over one blocking loopback socket. The reading methods turn
 * their time limit into a single deadline and loop over ReadSome, which appends what arrives to
 * pending_. ReadAnswer cuts one answer off the front of pending_ and leaves the rest for the next
 * call, while ReadUntilClosed hands over the whole of it.
 */
#include "tests/e2e/RawClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <utility>

namespace testing_support {

namespace {

using Clock = std::chrono::steady_clock;

// Clamped at 0 because poll takes a negative timeout as no limit; with 0 it still reports bytes
// that are already there.
int Remaining(Clock::time_point end) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    return left < 0 ? 0 : static_cast<int>(left);
}

} // namespace

RawClient::RawClient(int port, const std::string& from) {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, from.c_str(), &local.sin_addr);
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, "127.0.0.1", &remote.sin_addr);
    // The local port stays 0, so the kernel picks a free one and only the address is fixed.
    if (bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof(local)) != 0 ||
        connect(fd_, reinterpret_cast<sockaddr*>(&remote), sizeof(remote)) != 0) {
        close(fd_);
        fd_ = -1;
    }
}

RawClient::~RawClient() {
    if (fd_ >= 0) {
        close(fd_);
    }
}

bool RawClient::Send(std::string_view bytes) {
    while (!bytes.empty()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE
        // that would end the test process.
        ssize_t n = send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        // send may take only part of the bytes; the loop goes on with the rest.
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

RawClient::Read RawClient::ReadSome(std::chrono::steady_clock::time_point end) {
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, Remaining(end)) <= 0) {
        return Read::Timeout;
    }
    char buffer[65536];
    ssize_t n = recv(fd_, buffer, sizeof(buffer), 0);
    // 0 is an orderly close and a negative result an error such as a reset.
    if (n <= 0) {
        return Read::Closed;
    }
    pending_.append(buffer, static_cast<size_t>(n));
    return Read::Data;
}

std::string RawClient::ReadUntilClosed(std::chrono::milliseconds limit) {
    auto end = Clock::now() + limit;
    while (ReadSome(end) == Read::Data) {
    }
    return std::exchange(pending_, {});
}

std::string RawClient::ReadAnswer(std::chrono::milliseconds limit) {
    auto end = Clock::now() + limit;
    while (true) {
        size_t headEnd = pending_.find("\r\n\r\n");
        if (headEnd != std::string::npos) {
            size_t length = 0;
            size_t at = pending_.find("Content-Length: ");
            if (at != std::string::npos && at < headEnd) {
                // 16 is the length of "Content-Length: ". With headEnd 40 and a length of 5, the
                // answer is complete at 40 + 4 + 5 = 49 bytes.
                length = std::strtoull(pending_.c_str() + at + 16, nullptr, 10);
            }
            if (pending_.size() >= headEnd + 4 + length) {
                std::string answer = pending_.substr(0, headEnd + 4 + length);
                pending_.erase(0, answer.size());
                return answer;
            }
        }
        if (ReadSome(end) != Read::Data) {
            return {};
        }
    }
}

bool RawClient::ClosedWithin(std::chrono::milliseconds limit) {
    auto end = Clock::now() + limit;
    Read read;
    while ((read = ReadSome(end)) == Read::Data) {
    }
    return read == Read::Closed;
}

int StatusOf(std::string_view answer) {
    // "HTTP/1.1 400" has 12 characters, with the code at offsets 9 to 11.
    if (answer.size() < 12 || answer.substr(0, 5) != "HTTP/") {
        return 0;
    }
    return std::atoi(std::string(answer.substr(9, 3)).c_str());
}

} // namespace testing_support
