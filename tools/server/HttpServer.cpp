/*
 * Runs a single-threaded epoll loop that accepts connections, drives each one's HttpConnection and
 * passes complete requests to worker threads. Run turns events and expired deadlines into calls on
 * a connection, and Update follows such a call to dispatch a request, drop the client or refresh
 * its timer and event mask. A worker puts its finished answer into handled_ under handledLock_,
 * then writes to wakeFd_ to bring the loop to TakeHandled. The client tables, counters and
 * deadlines have no lock, because workers leave them alone and know a client only by its id.
 */
#include "tools/server/HttpServer.h"

#include "platform/core/Failure.h"
#include "platform/core/FailureText.h"
#include "platform/core/Log.h"
#include "tools/server/LogText.h"
#include "tools/server/WorkerPool.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace guide::server {

namespace {

using Clock = HttpConnection::Clock;

// These ids share the epoll data field with client ids, which count up from 16 in nextId_, so an
// event's id alone tells Run what it is for.
constexpr std::uint64_t ListenId = 1;
constexpr std::uint64_t StopId = 2;
constexpr std::uint64_t WakeId = 3;
// Connections refused with 503 stay a moment to be told so; beyond this many they are closed at once.
constexpr int MaxRefusing = 64;
// The listener is level-triggered, so connections left over after this many are reported on the
// next turn, and a burst of them cannot keep the open ones waiting.
constexpr int AcceptsPerEvent = 64;

std::string AddressText(const sockaddr_storage& address) {
    char text[INET6_ADDRSTRLEN] = "";
    if (address.ss_family == AF_INET) {
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(address).sin_addr, text, sizeof(text));
    } else if (address.ss_family == AF_INET6) {
        const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address).sin6_addr;
        // An IPv4 client on an IPv6 listener has a mapped address; its last four bytes, 12 to 15,
        // are printed as plain IPv4.
        if (IN6_IS_ADDR_V4MAPPED(&v6)) {
            inet_ntop(AF_INET, &v6.s6_addr[12], text, sizeof(text));
        } else {
            inet_ntop(AF_INET6, &v6, text, sizeof(text));
        }
    }
    return text;
}

} // namespace

HttpServer::HttpServer(Options options, HttpHandler& handler)
    : options_(std::move(options)), handler_(handler) {
    if (options_.Port < 0 || options_.Port > 65535) {
        throw platform::Failure("The port " + std::to_string(options_.Port) + " is outside 0-65535");
    }
    limits_.RequestTimeout = options_.RequestTimeout;
    limits_.IdleTimeout = options_.IdleTimeout;
    limits_.BodyLimit = [this](const HttpRequest& head) { return handler_.BodyLimit(head); };
    limits_.Logged = [this](std::string_view method, std::string_view path, int status) {
        Log(method, path, status);
    };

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
    listenFd_ = socket(found->ai_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    int yes = 1;
    setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    bool bound = listenFd_ >= 0 && bind(listenFd_, found->ai_addr, found->ai_addrlen) == 0 &&
                 listen(listenFd_, 128) == 0;
    freeaddrinfo(found);
    if (!bound) {
        std::string why = std::strerror(errno);
        if (listenFd_ >= 0) {
            close(listenFd_);
        }
        throw platform::Failure("Cannot listen on " + options_.BindAddress + ":" + port + ": " + why);
    }
    // With port 0 the kernel picks the port at bind, so the real number has to be read back from
    // the socket.
    sockaddr_storage address{};
    socklen_t length = sizeof(address);
    getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = address.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&address)->sin6_port)
                                          : ntohs(reinterpret_cast<sockaddr_in*>(&address)->sin_port);
    epollFd_ = epoll_create1(EPOLL_CLOEXEC);
    wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (epollFd_ < 0 || wakeFd_ < 0 || pipe2(stopPipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
        close(listenFd_);
        throw platform::Failure("Cannot set up the server's event loop");
    }
    auto watch = [this](int fd, std::uint64_t id) {
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.u64 = id;
        epoll_ctl(epollFd_, EPOLL_CTL_ADD, fd, &event);
    };
    watch(listenFd_, ListenId);
    watch(stopPipe_[0], StopId);
    watch(wakeFd_, WakeId);
}

HttpServer::~HttpServer() {
    clients_.clear();
    close(listenFd_);
    close(stopPipe_[0]);
    close(stopPipe_[1]);
    close(wakeFd_);
    close(epollFd_);
}

// The byte is never read from the pipe, so it stays pending: a Stop before Run ends Run on its
// first turn. On a full pipe the write fails without blocking, which loses nothing, as the loop
// already has a byte waiting.
void HttpServer::Stop() {
    char byte = 1;
    [[maybe_unused]] ssize_t n = write(stopPipe_[1], &byte, 1);
}

void HttpServer::Log(std::string_view method, std::string_view path, int status) const {
    if (options_.AccessLog) {
        platform::Log::Info("guide-server: " + UtcTimestamp(std::chrono::system_clock::now()) + " " +
                            LogText(method) + " " + LogText(path) + " -> " + std::to_string(status));
    }
}

void HttpServer::Run() {
    WorkerPool pool(options_.Workers);
    pool_ = &pool;
    std::vector<epoll_event> events(256);
    bool stopping = false;
    while (!stopping) {
        Clock::time_point now = Clock::now();
        Clock::time_point next = deadlines_.empty() ? Clock::time_point::max() : deadlines_.begin()->first;
        if (acceptPaused_) {
            next = std::min(next, acceptAgain_);
        }
        // -1 waits without limit when no deadline is set. Rounding up matters: 0.4 ms left becomes
        // 1 ms, where rounding down would give 0 and spin until the deadline. A past deadline
        // gives 0, and a wait cut to 60000 ms merely starts another turn.
        int timeout = -1;
        if (next != Clock::time_point::max()) {
            auto wait = std::chrono::ceil<std::chrono::milliseconds>(next - now).count();
            timeout = static_cast<int>(std::clamp<long long>(wait, 0, 60000));
        }
        int count = epoll_wait(epollFd_, events.data(), static_cast<int>(events.size()), timeout);
        if (count < 0 && errno != EINTR) {
            platform::Log::Error(std::string("guide-server: the event loop failed: ") + std::strerror(errno));
            break;
        }
        now = Clock::now();
        for (int i = 0; i < count; ++i) {
            std::uint64_t id = events[i].data.u64;
            std::uint32_t what = events[i].events;
            if (id == StopId) {
                stopping = true;
            } else if (id == ListenId) {
                Accept(now);
            } else if (id == WakeId) {
                // The counter is reset before the queue is taken, so an answer queued after the
                // swap raises the event again. The other order could clear the signal of an answer
                // still in the queue.
                std::uint64_t ignored;
                [[maybe_unused]] ssize_t n = read(wakeFd_, &ignored, sizeof(ignored));
                TakeHandled(now);
            } else if (auto it = clients_.find(id); it != clients_.end()) {
                HttpConnection& connection = *it->second.Connection;
                // A hang-up also goes to OnReadable while input is awaited, so that bytes received
                // ahead of it can still be read.
                if ((what & (EPOLLIN | EPOLLHUP | EPOLLERR)) && (connection.Interest() & EPOLLIN)) {
                    connection.OnReadable(now);
                } else if (what & EPOLLOUT) {
                    connection.OnWritable(now);
                } else if (what & (EPOLLHUP | EPOLLERR)) {
                    connection.OnError();
                }
                Update(id, it->second);
            }
        }
        if (acceptPaused_ && now >= acceptAgain_) {
            acceptPaused_ = false;
            epoll_event event{};
            event.events = EPOLLIN;
            event.data.u64 = ListenId;
            epoll_ctl(epollFd_, EPOLL_CTL_MOD, listenFd_, &event);
        }
        // The ids are copied first because Update changes deadlines_, which would upset the
        // iteration. Drop takes a client's entry out of deadlines_, so each id here still has its
        // client.
        std::vector<std::uint64_t> due;
        for (auto it = deadlines_.begin(); it != deadlines_.end() && it->first <= now; ++it) {
            due.push_back(it->second);
        }
        for (std::uint64_t id : due) {
            auto it = clients_.find(id);
            it->second.Connection->OnTimer(now);
            Update(id, it->second);
        }
    }
    // Requests being handled end first; their answers are not sent.
    pool_ = nullptr;
    clients_.clear();
    deadlines_.clear();
    perAddress_.clear();
}

void HttpServer::Accept(Clock::time_point now) {
    for (int i = 0; i < AcceptsPerEvent; ++i) {
        sockaddr_storage address{};
        socklen_t length = sizeof(address);
        int fd =
            accept4(listenFd_, reinterpret_cast<sockaddr*>(&address), &length, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                // Out of descriptors: stop accepting a moment rather than spin on the waiting one.
                acceptPaused_ = true;
                acceptAgain_ = now + std::chrono::milliseconds(100);
                // The mask stays 0, since EPOLLIN would be reported at once for as long as a
                // connection waits in the queue. Run puts it back once acceptAgain_ has passed.
                epoll_event event{};
                event.data.u64 = ListenId;
                epoll_ctl(epollFd_, EPOLL_CTL_MOD, listenFd_, &event);
            }
            return;
        }
        int yes = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof(yes));
        std::string peer = AddressText(address);
        // Connections being refused don't count as open: 520 clients with 10 refusing are 510,
        // below a limit of 512.
        int open = static_cast<int>(clients_.size()) - refusing_;
        bool full = open >= options_.MaxConnections || perAddress_[peer] >= options_.MaxConnectionsPerAddress;
        // The lookup above creates an entry for a new address; it goes again here, so refused
        // addresses don't pile up in the map.
        if (perAddress_[peer] == 0) {
            perAddress_.erase(peer);
        }
        if (full && refusing_ >= MaxRefusing) {
            close(fd);
            continue;
        }
        std::uint64_t id = nextId_++;
        Client client{std::make_unique<HttpConnection>(fd, limits_, now), full ? "" : peer};
        if (full) {
            ++refusing_;
            client.Connection->Refuse(503, now);
        } else {
            ++perAddress_[peer];
        }
        auto [it, added] = clients_.emplace(id, std::move(client));
        epoll_event event{};
        event.data.u64 = id;
        epoll_ctl(epollFd_, EPOLL_CTL_ADD, fd, &event);
        // Zero matches the mask just registered, so Update sets the wanted events if they differ.
        registered_[id] = 0;
        Update(id, it->second);
    }
}

// May destroy the client through Drop, so callers must not use the reference or their iterator
// afterwards.
void HttpServer::Update(std::uint64_t id, Client& client) {
    HttpConnection& connection = *client.Connection;
    if (connection.GetState() == HttpConnection::State::Handling) {
        Dispatch(id, client);
    }
    if (connection.GetState() == HttpConnection::State::Done) {
        Drop(id);
        return;
    }
    Clock::time_point deadline = connection.NextDeadline();
    if (deadline != client.Deadline) {
        // Entries are keyed by the old deadline, so the erase must come before client.Deadline
        // changes; max stands for no entry.
        deadlines_.erase({client.Deadline, id});
        if (deadline != Clock::time_point::max()) {
            deadlines_.emplace(deadline, id);
        }
        client.Deadline = deadline;
    }
    std::uint32_t wanted = connection.Interest();
    if (registered_[id] != wanted) {
        epoll_event event{};
        event.events = wanted;
        event.data.u64 = id;
        epoll_ctl(epollFd_, EPOLL_CTL_MOD, connection.Fd(), &event);
        registered_[id] = wanted;
    }
}

void HttpServer::Dispatch(std::uint64_t id, Client& client) {
    std::optional<HttpRequest> request = client.Connection->TakeRequest();
    if (!request || !pool_) {
        return;
    }
    bool keepAlive = client.Connection->KeepAliveWanted();
    // Bulk has to look at the request before the job's capture moves it away.
    const bool bulk = handler_.Bulk(*request);
    // The job holds the id, not the Client, which may be dropped while the worker is busy. Ids are
    // not used again, so a late answer cannot reach a newer connection.
    auto job = [this, id, keepAlive, request = std::move(*request)]() mutable {
        HttpResponse response;
        try {
            response = handler_.Handle(request);
        } catch (const std::exception& e) {
            platform::Log::Error(platform::FailureText("guide-server: request failed: ", e));
            response = HttpResponse::Text(500, "Internal Server Error\n");
        }
        HttpAnswer answer = HttpAnswer::For(request, std::move(response), keepAlive);
        {
            std::lock_guard guard(handledLock_);
            handled_.push_back({id, std::move(answer)});
        }
        // Signalled after the push, so that the woken loop finds the answer. Signals that pile up
        // merge into one wake-up, which is enough because TakeHandled empties the whole queue.
        std::uint64_t one = 1;
        [[maybe_unused]] ssize_t n = write(wakeFd_, &one, sizeof(one));
    };
    pool_->Post(std::move(job), bulk);
}

void HttpServer::TakeHandled(Clock::time_point now) {
    std::vector<Handled> done;
    {
        std::lock_guard guard(handledLock_);
        done.swap(handled_);
    }
    for (auto& item : done) {
        auto it = clients_.find(item.Id);
        if (it == clients_.end()) {
            continue; // the client went away meanwhile
        }
        it->second.Connection->Answer(std::move(item.Answer), now);
        Update(item.Id, it->second);
    }
}

void HttpServer::Drop(std::uint64_t id) {
    auto it = clients_.find(id);
    if (it == clients_.end()) {
        return;
    }
    epoll_ctl(epollFd_, EPOLL_CTL_DEL, it->second.Connection->Fd(), nullptr);
    deadlines_.erase({it->second.Deadline, id});
    // The empty address set by Accept marks a refused client, which was counted in refusing_ and
    // not per address.
    if (it->second.Address.empty()) {
        --refusing_;
    } else if (--perAddress_[it->second.Address] <= 0) {
        perAddress_.erase(it->second.Address);
    }
    registered_.erase(id);
    clients_.erase(it);
}

} // namespace guide::server
