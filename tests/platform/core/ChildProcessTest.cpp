/*
 * Starts small system programs as child processes and checks the lines exchanged with them, the
 * ways they end and the exit codes they leave. Output comes whenever the child gets to it, so the
 * checks poll up to a bound instead of reading once. End takes a grace time in seconds, after
 * which a child that is still there gets killed.
 */
#include "platform/core/ChildProcess.h"
#include "platform/core/Failure.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

// Gives up after 5000 rounds of 2 ms, about ten seconds, and returns what has arrived; a silent
// child then fails the comparison instead of hanging the test.
std::vector<std::string> ReadFor(platform::ChildProcess& process, size_t count) {
    std::vector<std::string> lines;
    for (int i = 0; i < 5000 && lines.size() < count; ++i) {
        for (auto& line : process.ReadLines()) {
            lines.push_back(std::move(line));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return lines;
}

TEST(ChildProcess, SpeaksLinesWithAProgramAndEndsIt) {
    platform::ChildProcess cat({"/bin/cat"});
    EXPECT_TRUE(cat.WriteLine("one"));
    EXPECT_TRUE(cat.WriteLine("two; $(rm -rf /) `x` 'y'")); // words for the program, never a shell
    EXPECT_EQ(ReadFor(cat, 2), (std::vector<std::string>{"one", "two; $(rm -rf /) `x` 'y'"}));
    EXPECT_TRUE(cat.Running());
    cat.End(2);
    EXPECT_FALSE(cat.Running());
    EXPECT_EQ(cat.ExitCode(), 0) << "cat ends by itself at the end of its input";
    EXPECT_FALSE(cat.WriteLine("after"));

    platform::ChildProcess sleeper({"/bin/sleep", "30"});
    const auto start = std::chrono::steady_clock::now();
    // sleep does not read its input, so the end of input cannot stop it; it has to be killed after
    // 0.05 s, long before its 30 s are over.
    sleeper.End(0.05);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(sleeper.ExitCode(), 128 + 9) << "killed after the grace time";

    platform::ChildProcess failing({"/bin/sh", "-c", "exit 3"});
    for (int i = 0; i < 5000 && failing.Running(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(failing.ExitCode(), 3);
    EXPECT_FALSE(failing.WriteLine("x")) << "no signal for writing to a program that has gone";

    EXPECT_THROW(platform::ChildProcess({"/nonexistent/program"}), platform::Failure);
}

} // namespace
