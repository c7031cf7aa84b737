/*
 * Starts a guide-server program as a child process and learns its port from a file the child
 * writes. The constructor returns once a port has been read, so Port can be used straight away,
 * and the destructor stops the child and waits for it. AddUser is a separate, finished run of the
 * same program.
 */
#pragma once

#include "tests/support/TiedChild.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// The built guide-server, run for a benchmark: an account added, then serving a root on a free
// loopback port as a child that ends with the benchmark (also when the benchmark crashes).
class GuideServerChild {
public:
    static std::filesystem::path Program() { return std::filesystem::path(GUIDE_BIN_DIR) / "guide-server"; }

    static void AddUser(const std::filesystem::path& users, const std::string& user,
                        const std::string& project, const std::string& password) {
        // The password reaches the program through standard input, not as one of its arguments.
        // User and project go in unquoted, so they must be plain words.
        std::string command = "printf '%s\\n' '" + password + "' | '" + Program().string() +
                              "' add-user --users '" + users.string() + "' --user " + user + " --project " +
                              project + " > /dev/null";
        if (std::system(command.c_str()) != 0) {
            throw std::runtime_error("guide-server add-user failed");
        }
    }

    GuideServerChild(const std::filesystem::path& root, const std::vector<std::string>& options = {}) {
        std::filesystem::path portFile = root / "port";
        // Port 0 lets the system choose a free port.
        std::vector<std::string> args = {Program().string(), "serve",           "--root",
                                         root.string(),      "--port",          "0",
                                         "--port-file",      portFile.string(), "--quiet"};
        args.insert(args.end(), options.begin(), options.end());
        std::vector<char*> argv = testing_support::ArgumentVector(args);
        pid_ = testing_support::ForkTiedChild();
        if (pid_ == 0) {
            execv(argv[0], argv.data());
            // Reached only when execv fails; _exit skips the exit handlers inherited from the
            // benchmark.
            _exit(127);
        }
        // Up to 500 tries 10 ms apart, so about five seconds.
        for (int i = 0; i < 500 && port_ == 0; ++i) {
            std::ifstream in(portFile);
            if (!(in >> port_)) {
                port_ = 0;
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
        if (port_ == 0) {
            throw std::runtime_error("guide-server did not start");
        }
    }

    ~GuideServerChild() {
        kill(pid_, SIGTERM);
        // Reaps the child, so it is gone when the destructor returns.
        waitpid(pid_, nullptr, 0);
    }

    // A copy would signal and reap the same process twice.
    GuideServerChild(const GuideServerChild&) = delete;
    GuideServerChild& operator=(const GuideServerChild&) = delete;

    pid_t Pid() const { return pid_; }
    int Port() const { return port_; }

private:
    pid_t pid_ = -1;
    int port_ = 0;
};
