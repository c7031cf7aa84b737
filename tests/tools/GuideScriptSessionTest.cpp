/*
 * Starts the guide as a child process with pipes for its standard input and output, then checks a
 * short scripted exchange of JSON lines with it. Send writes one step and leaves the answer to
 * ReadLine, which keeps bytes past a newline in buffer_ for the next call. Answers are matched to
 * steps only by their order, so each step's answer has to be read before the next step goes out.
 * Wait collects the exit status, and the destructor ends a child that is still running.
 */
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

// The guide program driven through `--script -`: one step written, one answer read.
class GuideSession {
public:
    explicit GuideSession(const std::filesystem::path& dataDir) {
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0) {
            throw std::runtime_error("no pipes");
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        // The child must not keep a copy of the parent's ends: holding in[1] itself, it would
        // never see end of input once the destructor closes toGuide_.
        posix_spawn_file_actions_addclose(&actions, in[1]);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::vector<std::string> args = {(std::filesystem::path(GUIDE_BIN_DIR) / "guide").string(),
                                         "--app-id",
                                         "hu.tarvesta.ostrevanabbey",
                                         "--data-dir",
                                         (dataDir / "data").string(),
                                         "--cache-dir",
                                         (dataDir / "cache").string(),
                                         "--script",
                                         "-"};
        // These pointers lead into the strings of args, so args has to stay alive and unchanged
        // until posix_spawn returns.
        std::vector<char*> argv;
        for (auto& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        int error = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        // With out[1] still open here, a read after the child's exit would never report end of
        // file.
        close(in[0]);
        close(out[1]);
        toGuide_ = in[1];
        fromGuide_ = out[0];
        if (error != 0) {
            throw std::runtime_error("the guide did not start");
        }
    }
    ~GuideSession() {
        // Closing the input first lets the guide see its end and leave by itself; only after 5
        // seconds is it killed, then reaped.
        close(toGuide_);
        close(fromGuide_);
        if (pid_ > 0 && Wait(5) < 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }

    // The answer line, or "" when none came within the time.
    std::string Send(const std::string& step) {
        std::string line = step + "\n";
        if (write(toGuide_, line.data(), line.size()) != ssize_t(line.size())) {
            return "";
        }
        return ReadLine(30);
    }
    std::string ReadLine(int seconds) {
        // The deadline is set once, so an answer arriving in pieces cannot stretch the wait.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (true) {
            // The buffer is searched before the pipe: if one read brought "a\nb\n", this call
            // returns "a" and the next returns "b" without polling.
            if (auto at = buffer_.find('\n'); at != std::string::npos) {
                std::string line = buffer_.substr(0, at);
                buffer_.erase(0, at + 1);
                return line;
            }
            int left = int(
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now())
                    .count());
            pollfd fd{fromGuide_, POLLIN, 0};
            // The check of left comes first because a negative timeout would make poll wait
            // without limit.
            if (left <= 0 || poll(&fd, 1, left) <= 0) {
                return "";
            }
            char chunk[4096];
            ssize_t n = read(fromGuide_, chunk, sizeof chunk);
            if (n <= 0) {
                return "";
            }
            buffer_.append(chunk, size_t(n));
        }
    }
    // The exit status, or -1 when the program has not ended within the time.
    int Wait(int seconds) {
        for (int i = 0; i < seconds * 100; ++i) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                // Forgetting the reaped pid keeps the destructor from signalling a number the
                // system may have reused.
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
            }
            usleep(10000);
        }
        return -1;
    }

private:
    pid_t pid_ = -1;
    int toGuide_ = -1, fromGuide_ = -1;
    std::string buffer_;
};

TEST(GuideScriptSessionTest, ATestDrivesTheGuideOneStepAtATime) {
    // Declared before guide, so it is destroyed after it, when the child has already ended.
    testing_support::TempDir dir;
    GuideSession guide(dir.Path());
    // A missing answer is "", which parse rejects with an exception, so a silent guide fails the
    // test here.
    nlohmann::json tree = nlohmann::json::parse(guide.Send(R"({"dump": true})"));
    EXPECT_EQ(tree["scene"], "01_brand") << "the guide starts on its brand screen";
    EXPECT_EQ(nlohmann::json::parse(guide.Send(R"({"frames": 2})")), nlohmann::json({{"ok", true}}));
    nlohmann::json refused = nlohmann::json::parse(guide.Send(R"({"tap_text": "Nothing says this"})"));
    EXPECT_EQ(refused["ok"], false);
    EXPECT_NE(refused["error"].get<std::string>().find("\"Nothing says this\""), std::string::npos);
    EXPECT_EQ(nlohmann::json::parse(guide.Send(R"({"app_event": "pause"})")), nlohmann::json({{"ok", true}}));
    EXPECT_EQ(nlohmann::json::parse(guide.Send(R"({"app_event": "quit"})")),
              nlohmann::json({{"ok", true}, {"quit", true}}));
    EXPECT_EQ(guide.Wait(10), 0) << "the program ends after the quit";
    EXPECT_EQ(guide.ReadLine(1), "") << "nothing more on standard output";
}

} // namespace
