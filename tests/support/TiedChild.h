#pragma once

#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/prctl.h>
#include <unistd.h>
#include <vector>

namespace testing_support {

// The argument vector execv takes, pointing into `words`, which must outlive it.
inline std::vector<char*> ArgumentVector(std::vector<std::string>& words) {
    std::vector<char*> argv;
    for (auto& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    return argv;
}

// fork() for a server child that ends with this process, also when a test or benchmark crashes,
// its standard output thrown away. In the child (0 returned) the caller sets up the rest and execs.
inline pid_t ForkTiedChild() {
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) {
            _exit(1);
        }
        dup2(open("/dev/null", O_WRONLY), 1);
    }
    return pid;
}

} // namespace testing_support
