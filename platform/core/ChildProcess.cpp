/*
 * Starts a program with one end of a socket pair as its standard input and output, and exchanges
 * lines with it over the other end. Reads drain the socket into a buffer and hand out only
 * complete lines. Reap collects the exit status, both when Running polls and when End waits after
 * a kill. Setting the process id and the socket to -1 marks them as finished, so End can run again
 * from the destructor.
 */
#include "platform/core/ChildProcess.h"

#include "platform/core/Failure.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

extern char** environ;

namespace platform {

std::vector<char*> ArgumentPointers(const std::vector<std::string>& words) {
    std::vector<char*> pointers;
    pointers.reserve(words.size() + 1);
    for (const auto& word : words) {
        // exec-style interfaces take char* without const; the pointers refer to the strings' own
        // storage, so the words must not change or go while they are used.
        pointers.push_back(const_cast<char*>(word.c_str()));
    }
    pointers.push_back(nullptr);
    return pointers;
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv) {
    if (argv.empty()) {
        throw Failure("no program to start");
    }
    int ends[2] = {-1, -1};
    // Close-on-exec keeps both original descriptors out of the started program; the dup2 copies
    // made below do not carry the flag and stay open there.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        throw Failure(std::string("socketpair: ") + std::strerror(errno));
    }
    std::vector<char*> args = ArgumentPointers(argv);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    pid_t pid = -1;
    // posix_spawn returns its error number instead of setting errno, and takes args[0] as a path
    // without searching PATH.
    const int status = ::posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(ends[1]);
    if (status != 0) {
        ::close(ends[0]);
        throw Failure(argv[0] + " cannot be started: " + std::strerror(status));
    }
    pid_ = pid;
    socket_ = ends[0];
    ::fcntl(socket_, F_SETFL, ::fcntl(socket_, F_GETFL) | O_NONBLOCK);
}

ChildProcess::~ChildProcess() {
    End(0.2);
}

bool ChildProcess::WriteLine(const std::string& line) {
    if (socket_ < 0) {
        return false;
    }
    std::string data = line + "\n";
    size_t sent = 0;
    // A send may take only part of the line, so the loop continues from the first unsent byte.
    // MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE that could end
    // this process.
    while (sent < data.size()) {
        const ssize_t n = ::send(socket_, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == EAGAIN) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1)); // a full buffer drains soon
        } else {
            return false;
        }
    }
    return true;
}

std::vector<std::string> ChildProcess::ReadLines() {
    std::vector<std::string> lines;
    if (socket_ < 0) {
        return lines;
    }
    char buffer[4096];
    while (true) {
        const ssize_t n = ::recv(socket_, buffer, sizeof buffer, 0);
        if (n > 0) {
            pending_.append(buffer, static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        break; // nothing more now, or the other end has closed
    }
    size_t start = 0;
    for (size_t end; (end = pending_.find('\n', start)) != std::string::npos; start = end + 1) {
        lines.push_back(pending_.substr(start, end - start));
    }
    // Keeps an unfinished line for the next call: from "ab\ncd", "ab" is returned and "cd" stays.
    // Without a line feed, start is 0 and nothing is erased.
    pending_.erase(0, start);
    return lines;
}

bool ChildProcess::Running() {
    Reap(false);
    return pid_ > 0;
}

void ChildProcess::Reap(bool wait) {
    if (pid_ <= 0) {
        return;
    }
    int status = 0;
    pid_t done = 0;
    do {
        done = ::waitpid(pid_, &status, wait ? 0 : WNOHANG);
    } while (done < 0 && errno == EINTR);
    if (done == pid_) {
        // A program ended by SIGKILL, signal 9, gives 128 + 9 = 137, as a shell reports it.
        exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        pid_ = -1;
    } else if (done < 0) {
        pid_ = -1; // not ours to wait for any more
    }
}

void ChildProcess::End(double graceSeconds) {
    if (socket_ >= 0) {
        ::shutdown(socket_, SHUT_WR); // the program reads the end of its input
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(graceSeconds);
    // Running reaps the program as soon as it has ended, so the wait stops early and the kill
    // below is skipped.
    while (Running() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        // The blocking wait collects the killed process, which would otherwise remain as a zombie.
        Reap(true);
    }
    if (socket_ >= 0) {
        ::close(socket_);
        socket_ = -1;
    }
}

} // namespace platform
