#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// The words as the null-ended pointer array that exec and posix_spawn take; valid while the words live.
std::vector<char*> ArgumentPointers(const std::vector<std::string>& words);

// A program started with an argument vector (never through a shell), its standard input and
// output connected to us as one socket for a line protocol; its standard error is ours. Reads
// never block. The process is ended and reaped at the latest when this object goes.
class ChildProcess {
public:
    // Throws platform::Failure when the program cannot be started.
    explicit ChildProcess(const std::vector<std::string>& argv);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Sends one line (a line feed is added). False when the program no longer reads.
    bool WriteLine(const std::string& line);
    // The complete lines that have arrived since the last call, without their line feeds.
    std::vector<std::string> ReadLines();
    // Whether the program still runs; once it has ended, its exit code (or 128 + signal).
    bool Running();
    std::optional<int> ExitCode() const { return exitCode_; }
    // Asks the program to end by closing its input, waits up to graceSeconds, then kills it.
    void End(double graceSeconds);

private:
    void Reap(bool wait);

    int pid_ = -1;
    int socket_ = -1;
    std::string pending_;
    std::optional<int> exitCode_;
};

} // namespace platform
