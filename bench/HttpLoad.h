/*
 * Run splits the devices over worker threads, and each worker drives its share through one epoll
 * loop in Drive. The workers share two atomic counters, one handing out request numbers and one
 * counting failures, while latencies go to a vector per worker and are merged after the join. A
 * device has at most one request under way: its next is sent only when the last was answered or
 * cut.
 */
#pragma once

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <string>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Simulated devices on loopback: each keeps one connection from an address of its own
// (127.0.3.x, 127.0.4.x, ...) and sends requests one after another, the next when the answer is
// whole, until the run's number of requests is used up. A few threads with epoll drive them all,
// so the client costs the same whatever server it is pointed at.
class HttpLoad {
public:
    struct Result {
        double Seconds = 0;
        long Requests = 0;
        long Failures = 0; // answers other than 200, or cut connections
        double P50Ms = 0, P99Ms = 0;
        double PerSecond() const { return Seconds > 0 ? Requests / Seconds : 0; }
    };

    // The request of device `device`, `n`th of the run, as the bytes to send.
    using RequestMaker = std::function<std::string(int device, long n)>;

    // Device d talks to ports[d % ports.size()], as a load balancer would spread them.
    static Result Run(const std::vector<int>& ports, int devices, long requests, const RequestMaker& make,
                      int threads = 4) {
        std::atomic<long> next{0};
        std::atomic<long> failures{0};
        // Sized before the threads start and never resized, so each worker can hold a reference to
        // its own vector and append without a lock.
        std::vector<std::vector<double>> latencies(threads);
        auto start = std::chrono::steady_clock::now();
        std::vector<std::thread> workers;
        for (int t = 0; t < threads; ++t) {
            workers.emplace_back([&, t] {
                std::vector<int> mine;
                // Deals the devices out in turn: with 4 threads, worker 1 gets devices 1, 5, 9 and
                // so on.
                for (int d = t; d < devices; d += threads) {
                    mine.push_back(d);
                }
                Drive(ports, mine, requests, make, next, failures, latencies[t]);
            });
        }
        for (auto& w : workers) {
            w.join();
        }
        Result result;
        result.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        result.Failures = failures;
        std::vector<double> all;
        for (auto& l : latencies) {
            all.insert(all.end(), l.begin(), l.end());
        }
        // Only answers with status 200 leave a latency, so failures are not part of this count or
        // of PerSecond.
        result.Requests = static_cast<long>(all.size());
        std::sort(all.begin(), all.end());
        if (!all.empty()) {
            result.P50Ms = all[all.size() / 2];
            // With 1,000 sorted latencies this is index 990, and the median above is index 500.
            result.P99Ms = all[std::min(all.size() - 1, all.size() * 99 / 100)];
        }
        return result;
    }

    // Connects from the device's own loopback address; -1 when that fails.
    static int Connect(int port, int device) {
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
        sockaddr_in from{};
        from.sin_family = AF_INET;
        // 250 devices share each third byte: device 0 gets 3 and 1 as its last two bytes, device
        // 249 gets 3 and 250, device 250 gets 4 and 1. The port stays 0, so the system picks it.
        from.sin_addr.s_addr = htonl((127u << 24) | ((3u + device / 250) << 8) | (1u + device % 250));
        bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof(from));
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<std::uint16_t>(port));
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof(to)) != 0) {
            close(fd);
            return -1;
        }
        return fd;
    }

private:
    struct Device {
        int Id = 0;
        int Fd = -1;
        std::string In;
        std::chrono::steady_clock::time_point Began;
    };

    // The length of a whole answer at the start of `in`, 0 while it is incomplete.
    static size_t AnswerLength(const std::string& in) {
        size_t head = in.find("\r\n\r\n");
        if (head == std::string::npos) {
            return 0;
        }
        size_t length = 0;
        // Walks the header lines by their line ends. The name is compared in lower case because
        // header names ignore case.
        for (size_t at = in.find("\r\n"); at < head; at = in.find("\r\n", at + 2)) {
            static const std::string name = "content-length:";
            if (in.size() > at + 2 + name.size()) {
                std::string field = in.substr(at + 2, name.size());
                std::transform(field.begin(), field.end(), field.begin(), ::tolower);
                if (field == name) {
                    length = std::stoul(in.substr(at + 2 + name.size()));
                }
            }
        }
        // For a head of 34 bytes and a Content-Length of 5, the answer is whole at 34 + 4 + 5 = 43
        // bytes. Without that field the body counts as empty.
        return in.size() >= head + 4 + length ? head + 4 + length : 0;
    }

    static void Drive(const std::vector<int>& ports, const std::vector<int>& ids, long requests,
                      const RequestMaker& make, std::atomic<long>& next, std::atomic<long>& failures,
                      std::vector<double>& latencies) {
        int epoll = epoll_create1(0);
        // Has its final size from the start: epoll keeps pointers to these elements, which a
        // growing vector would move.
        std::vector<Device> devices(ids.size());
        int active = 0;
        // Sends the device's next request, connecting first if it has no socket. False means the
        // device is done, because the numbers are used up or the connection failed; a failed
        // connection still uses up its number.
        auto start = [&](Device& d) {
            long n = next++;
            if (n >= requests) {
                return false;
            }
            if (d.Fd < 0) {
                d.Fd = Connect(ports[static_cast<size_t>(d.Id) % ports.size()], d.Id);
                if (d.Fd < 0) {
                    ++failures;
                    return false;
                }
                epoll_event event{};
                event.events = EPOLLIN;
                event.data.ptr = &d;
                epoll_ctl(epoll, EPOLL_CTL_ADD, d.Fd, &event);
            }
            const std::string request = make(d.Id, n);
            d.In.clear();
            // The clock starts after connecting and after building the request, so neither counts
            // as latency.
            d.Began = std::chrono::steady_clock::now();
            // Requests are a few kilobytes: the socket buffer takes them whole.
            for (size_t sent = 0; sent < request.size();) {
                // MSG_NOSIGNAL turns a write to a closed connection into an error; otherwise
                // SIGPIPE would end the benchmark.
                ssize_t w = send(d.Fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
                if (w <= 0) {
                    break;
                }
                sent += static_cast<size_t>(w);
            }
            return true;
        };
        for (size_t i = 0; i < ids.size(); ++i) {
            devices[i].Id = ids[i];
            active += start(devices[i]);
        }
        epoll_event events[256];
        char buffer[65536];
        while (active > 0) {
            int n = epoll_wait(epoll, events, 256, 1000);
            for (int e = 0; e < n; ++e) {
                // Each socket is registered once, so a device appears at most once in a batch and
                // can be closed or reconnected here without leaving a stale event behind.
                Device& d = *static_cast<Device*>(events[e].data.ptr);
                ssize_t r = recv(d.Fd, buffer, sizeof(buffer), 0);
                if (r > 0) {
                    d.In.append(buffer, static_cast<size_t>(r));
                }
                size_t whole = AnswerLength(d.In);
                // Zero bytes means the server closed the connection. EAGAIN only means there is
                // nothing to read yet.
                bool cut = r == 0 || (r < 0 && errno != EAGAIN);
                if (whole == 0 && !cut) {
                    continue;
                }
                if (whole > 0 && d.In.compare(0, 12, "HTTP/1.1 200") == 0) {
                    latencies.push_back(
                        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - d.Began)
                            .count());
                } else {
                    ++failures;
                }
                // The socket is dropped before the next start, which then opens a new one.
                if (cut || d.In.find("Connection: close") != std::string::npos) {
                    epoll_ctl(epoll, EPOLL_CTL_DEL, d.Fd, nullptr);
                    close(d.Fd);
                    d.Fd = -1;
                }
                // A device without further work leaves the count, and the loop ends when the last
                // one has.
                if (!start(d)) {
                    --active;
                    if (d.Fd >= 0) {
                        epoll_ctl(epoll, EPOLL_CTL_DEL, d.Fd, nullptr);
                        close(d.Fd);
                        d.Fd = -1;
                    }
                }
            }
        }
        close(epoll);
    }
};
