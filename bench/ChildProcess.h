#pragma once

// What the benchmarks that time other programs share: the cache folder for generated inputs and
// a child process run with its output thrown away.

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace bench_support {

// Generated archives, sources and databases, kept between runs: /tmp/guide-bench-cache/.
inline const std::filesystem::path& CacheDir() {
    static const std::filesystem::path dir = [] {
        std::filesystem::path d = std::filesystem::temp_directory_path() / "guide-bench-cache";
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

struct ChildResult {
    bool Ok = false;    // started and exited with 0
    double Seconds = 0; // wall time from the start to the exit
    double PeakMiB = 0; // the child's largest resident size
};

// Runs argv[0] (found on PATH) with standard output and error thrown away.
inline ChildResult RunQuiet(const std::vector<std::string>& argv) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> args;
    for (const auto& a : argv) {
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    ChildResult result;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        return result;
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    result.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    result.PeakMiB = double(usage.ru_maxrss) / 1024.0;
    result.Ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return result;
}

} // namespace bench_support
