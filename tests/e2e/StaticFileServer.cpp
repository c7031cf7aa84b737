/*
 * Runs an nginx process that serves one folder under /files/ on a loopback port, with its
 * configuration, logs and temporary files in a directory of its own. The constructor returns only
 * once the port accepts connections, or throws; the destructor stops the process.
 */
#include "tests/e2e/StaticFileServer.h"

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace testing_support {

namespace fs = std::filesystem;

namespace {

// A port that was free a moment ago; nginx cannot report the one it was given.
int FreePort() {
    // Binding to port 0 lets the kernel choose, and getsockname reads the choice. The port is free
    // again after close, so another process can take it before nginx does; the constructor then
    // tries a new one.
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof(address);
    bind(fd, reinterpret_cast<sockaddr*>(&address), size);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    close(fd);
    return ntohs(address.sin_port);
}

bool Answers(int port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    bool connected = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    close(fd);
    return connected;
}

} // namespace

StaticFileServer::StaticFileServer(const fs::path& folder) {
    const fs::path d = dir_.Path();
    fs::create_directories(d / "tmp");
    // A negative pid_ means not started yet. Each of the up to five attempts writes a new
    // configuration with a new port.
    for (int attempt = 0; attempt < 5 && pid_ < 0; ++attempt) {
        port_ = FreePort();
        // Without daemon and master process, the forked child is itself the server, so its pid can
        // be waited for and signalled. The temporary stream closes at the end of the statement,
        // before the next one appends.
        std::ofstream(d / "nginx.conf")
            << "daemon off;\nmaster_process off;\nworker_processes 1;\npid " << (d / "nginx.pid").string()
            << ";\nerror_log " << (d / "error.log").string() << ";\nevents { worker_connections 256; }\n"
            << "http {\n  log_format lines '$request_method $uri $status';\n  access_log "
            << (d / "access.log").string() << " lines;\n";
        // Joining folder with "" adds the trailing slash the alias needs: /files/a.zip becomes
        // folder/a.zip, not foldera.zip.
        std::ofstream(d / "nginx.conf", std::ios::app)
            << "  client_body_temp_path " << (d / "tmp").string() << ";\n  proxy_temp_path "
            << (d / "tmp").string() << ";\n  fastcgi_temp_path " << (d / "tmp").string()
            << ";\n  uwsgi_temp_path " << (d / "tmp").string() << ";\n  scgi_temp_path "
            << (d / "tmp").string() << ";\n  types { application/zip zip; }\n"
            << "  server {\n    listen 127.0.0.1:" << port_ << ";\n    location /files/ { alias "
            << (folder / "").string() << "; }\n  }\n}\n";
        std::string conf = (d / "nginx.conf").string(), prefix = d.string();
        pid_t parent = getpid();
        pid_t pid = fork();
        if (pid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            // The parent may have died before prctl took effect, and then no signal would come.
            if (getppid() != parent) {
                _exit(1);
            }
            int devNull = open("/dev/null", O_WRONLY);
            dup2(devNull, 1);
            dup2(devNull, 2);
            execlp("nginx", "nginx", "-p", prefix.c_str(), "-c", conf.c_str(), static_cast<char*>(nullptr));
            // Reached only when execlp fails; _exit skips the exit handlers and stream buffers
            // copied from the test process.
            _exit(127);
        }
        // 200 tries 10 ms apart give nginx about two seconds.
        for (int i = 0; i < 200; ++i) {
            if (Answers(port_)) {
                pid_ = pid;
                break;
            }
            if (waitpid(pid, nullptr, WNOHANG) == pid) {
                break; // the port was taken meanwhile: another one
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // 0 means the child still runs without answering. One already reaped in the loop gives -1,
        // so its pid is not signalled.
        if (pid_ < 0 && waitpid(pid, nullptr, WNOHANG) == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    if (pid_ < 0) {
        throw std::runtime_error("nginx did not start (installed by scripts/install-deps.sh)");
    }
}

StaticFileServer::~StaticFileServer() {
    kill(pid_, SIGTERM);
    // Waiting reaps the child and makes sure it has ended before dir_ is destroyed.
    waitpid(pid_, nullptr, 0);
}

std::string StaticFileServer::AccessLog() const {
    std::ifstream in(dir_.Path() / "access.log");
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace testing_support
