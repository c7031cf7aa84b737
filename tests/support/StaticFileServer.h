/*
 * Runs an nginx process for a test and stops it again with the object that started it. The
 * constructor picks a free port, writes a configuration into a temporary folder and launches the
 * server, trying again on another port when that fails. Launch sets pid_ only once the port
 * accepts connections, so pid_ tells the constructor whether to stop trying, and a finished object
 * has a server to talk to. The log, the pid file and the temporary files of nginx all stay in
 * dir_.
 */
#pragma once

#include "tests/support/TempDir.h"
#include "tests/support/TiedChild.h"

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <netinet/in.h>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace testing_support {

// nginx serving a folder at "/files/" on a free loopback port, as an operator publishes the
// archive folder of guide-servers; a child that ends with its owner, also when that crashes.
class StaticFileServer {
public:
    struct Options {
        int Workers = 1;
        bool AccessLog = true; // the request lines, for AccessLog()
    };

    explicit StaticFileServer(const std::filesystem::path& folder) : StaticFileServer(folder, Options{}) {}
    // Throws when no attempt gets a server running; an object that exists therefore has a valid
    // pid_ and port_.
    StaticFileServer(const std::filesystem::path& folder, Options options) {
        const std::filesystem::path d = dir_.Path();
        std::filesystem::create_directories(d / "tmp");
        const std::string tmp = (d / "tmp").string();
        // Up to five attempts, each with a new port and a rewritten configuration; the first
        // success sets pid_ and ends the loop.
        for (int attempt = 0; attempt < 5 && pid_ < 0; ++attempt) {
            port_ = FreePort();
            // The stream is a temporary, closed at the end of this statement, so the file is
            // complete before Launch reads it. Appending "" to the folder adds the slash that the
            // alias needs: /files/a.zip maps to folder/a.zip.
            std::ofstream(d / "nginx.conf")
                << "daemon off;\nworker_processes " << options.Workers << ";\npid "
                << (d / "nginx.pid").string() << ";\nerror_log " << (d / "error.log").string()
                << ";\nevents { worker_connections 4096; }\n"
                << "http {\n  log_format lines '$request_method $uri $status';\n  access_log "
                << (options.AccessLog ? (d / "access.log").string() + " lines" : std::string("off"))
                << ";\n  sendfile on;\n  keepalive_requests 1000000;\n  types { application/zip zip; }\n"
                << "  client_body_temp_path " << tmp << ";\n  proxy_temp_path " << tmp
                << ";\n  fastcgi_temp_path " << tmp << ";\n  uwsgi_temp_path " << tmp
                << ";\n  scgi_temp_path " << tmp << ";\n"
                << "  server {\n    listen 127.0.0.1:" << port_ << ";\n    location /files/ { alias "
                << (folder / "").string() << "; }\n  }\n}\n";
            Launch((d / "nginx.conf").string(), d.string());
        }
        if (pid_ < 0) {
            throw std::runtime_error("nginx did not start (installed by scripts/install-deps.sh)");
        }
    }

    ~StaticFileServer() {
        kill(pid_, SIGTERM); // the master stops its workers
        // Waiting makes sure that nginx is gone before dir_ is destroyed, and leaves no zombie.
        waitpid(pid_, nullptr, 0);
    }

    // A copy would signal and wait for the same process a second time.
    StaticFileServer(const StaticFileServer&) = delete;
    StaticFileServer& operator=(const StaticFileServer&) = delete;

    int Port() const { return port_; }
    std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }
    // The request lines received so far ("GET /files/... 200").
    std::string AccessLog() const {
        // Empty when the log is switched off, since the file is then not made. nginx writes a line
        // when a request ends, so a client can have its answer slightly before the line is here.
        std::ifstream in(dir_.Path() / "access.log");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

private:
    static sockaddr_in Loopback(int port) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        return address;
    }

    // A port that was free a moment ago; nginx cannot report the one it was given.
    static int FreePort() {
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = Loopback(0);
        socklen_t size = sizeof(address);
        // Port 0 lets the kernel choose; getsockname then reads which port it chose.
        bind(fd, reinterpret_cast<sockaddr*>(&address), size);
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
        close(fd);
        return ntohs(address.sin_port);
    }

    static bool Answers(int port) {
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = Loopback(port);
        bool connected = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
        close(fd);
        return connected;
    }

    void Launch(const std::string& conf, const std::string& prefix) {
        pid_t pid = ForkTiedChild();
        if (pid == 0) {
            // ForkTiedChild has already pointed standard output at /dev/null, so this silences
            // standard error too.
            dup2(1, 2);
            // Debian puts nginx in /usr/sbin, which is not on an ordinary user's PATH.
            const char* nginx = access("/usr/sbin/nginx", X_OK) == 0 ? "/usr/sbin/nginx" : "nginx";
            execlp(nginx, "nginx", "-p", prefix.c_str(), "-c", conf.c_str(), static_cast<char*>(nullptr));
            // Reached only when exec failed. _exit skips the exit handlers and buffers inherited
            // from the test process; the parent sees the child end and gives up this attempt.
            _exit(127);
        }
        // About three seconds in all: 300 rounds of 10 ms.
        for (int i = 0; i < 300; ++i) {
            if (Answers(port_)) {
                pid_ = pid;
                return;
            }
            if (waitpid(pid, nullptr, WNOHANG) == pid) {
                return; // the port was taken meanwhile: another one
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // Still running but not answering: end and reap it, leaving pid_ at -1 so that the
        // constructor tries again.
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }

    TempDir dir_;
    pid_t pid_ = -1;
    int port_ = 0;
};

} // namespace testing_support
