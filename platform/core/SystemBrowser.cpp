/*
 * Checks a link and passes it to an external opener program. Open validates first and calls the
 * virtual Launch only for accepted addresses, so a subclass supplies just the hand-over. The
 * desktop version starts a child process without waiting, remembers its pid and collects finished
 * children at the next launch or on destruction.
 */
#include "platform/core/SystemBrowser.h"

#include "platform/core/Log.h"
#include "platform/core/TextHelpers.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

// POSIX leaves this declaration to the program; it passes the current environment on to the child.
extern char** environ;

namespace platform {

bool SystemBrowser::IsWebAddress(std::string_view url) {
    size_t rest = 0;
    // A text shorter than the prefix yields a shorter piece, which fails the size comparison.
    if (EqualsIgnoreCase(url.substr(0, 8), "https://")) {
        rest = 8;
    } else if (EqualsIgnoreCase(url.substr(0, 7), "http://")) {
        rest = 7;
    } else {
        return false;
    }
    if (rest >= url.size() || url[rest] == '/' || url[rest] == '?' || url[rest] == '#') {
        return false; // no host
    }
    // Unsigned bytes keep UTF-8 bytes from 0x80 up positive, so they pass the control-character
    // test.
    for (unsigned char c : url) {
        if (c <= 0x20 || c == 0x7f) {
            return false;
        }
    }
    return true;
}

bool SystemBrowser::Open(const std::string& url) {
    if (!IsWebAddress(url)) {
        Log::Warning("SystemBrowser: only http and https addresses are opened; refused \"" + url + "\"");
        return false;
    }
    return Launch(url);
}

DesktopBrowser::DesktopBrowser(std::string program) : program_(std::move(program)) {}

// Collects only children that have already ended; an opener still running is not waited for.
DesktopBrowser::~DesktopBrowser() {
    Reap();
}

// WNOHANG makes waitpid return 0 for a running child, which stays listed. ECHILD means there is no
// such child left to collect, so its pid is dropped too.
void DesktopBrowser::Reap() {
    std::erase_if(running_, [](int pid) {
        int status = 0;
        pid_t done = waitpid(pid, &status, WNOHANG);
        return done == pid || (done < 0 && errno == ECHILD);
    });
}

bool DesktopBrowser::Launch(const std::string& url) {
    Reap();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard output may carry the answers of a scripted run; the opener writes nothing there.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    // argv needs writable char pointers, hence the local copies, which live until the spawn call
    // returns.
    std::string program = program_;
    std::string address = url;
    char* argv[] = {program.data(), address.data(), nullptr};
    pid_t pid = 0;
    // Looks the program up in PATH and returns the error number directly instead of setting errno.
    int error = posix_spawnp(&pid, program_.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        Log::Error("SystemBrowser: cannot start " + program_ + ": " + std::strerror(error));
        return false;
    }
    running_.push_back(pid);
    Log::Info("SystemBrowser: opening " + url);
    // True means that the opener was started, not that a page was shown.
    return true;
}

} // namespace platform
