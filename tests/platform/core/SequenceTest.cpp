/*
 * Drives coroutines through a simulated frame loop and checks in which frame their parts run. A
 * SequenceHost runs a started body up to its first await, and later frames resume it when the
 * awaited thing is due. Time moves only through RunFrames and RunSeconds, so the tests need no
 * real waiting. The bodies are lambdas kept in named locals, because a coroutine reads its
 * captures from the lambda object, which must still exist when it resumes.
 */
#include "platform/core/Log.h"
#include "platform/core/Sequence.h"
#include "platform/sim/SimPlatform.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

using namespace platform;

namespace {

struct SequenceTest : ::testing::Test {
    // Has to be declared before loop, which is initialised from it: members are set up in the
    // order of declaration.
    SimPlatform sim;
    FrameLoop& loop = sim.Instance->Loop();
    std::vector<std::string> events;

    void Mark(const std::string& what) {
        events.push_back(what + "@" + std::to_string(loop.FrameCount()));
    }
};

} // namespace

TEST_F(SequenceTest, RunsFirstPartAtOnceThenOnePartPerFrame) {
    SequenceHost host;
    auto body = [this]() -> Sequence {
        Mark("a");
        co_await NextFrame();
        Mark("b");
        co_await NextFrame();
        Mark("c");
    };
    auto handle = host.Start(body());
    EXPECT_EQ(events, (std::vector<std::string>{"a@0"}));
    EXPECT_TRUE(host.IsRunning(handle));
    sim.RunFrames(1);
    sim.RunFrames(1);
    EXPECT_EQ(events, (std::vector<std::string>{"a@0", "b@1", "c@2"}));
    EXPECT_FALSE(host.IsRunning(handle));
    EXPECT_EQ(host.RunningCount(), 0u);
}

TEST_F(SequenceTest, EndOfFrameResumesAfterTheFramesOtherPhases) {
    SequenceHost host;
    auto drawn = loop.Subscribe(FramePhase::Draw, [this] { Mark("draw"); });
    auto body = [this]() -> Sequence {
        co_await NextFrame();
        Mark("seq");
        co_await EndOfFrame();
        Mark("end");
        // This is awaited while the end of frame 1 is being handled, so it must wait for the end
        // of frame 2 and not finish in the same pass.
        co_await EndOfFrame();
        Mark("end2");
    };
    host.Start(body());
    sim.RunFrames(2);
    EXPECT_EQ(events, (std::vector<std::string>{"seq@1", "draw@1", "end@1", "draw@2", "end2@2"}));
}

TEST_F(SequenceTest, ChainedSecondWaitsStayExact) {
    SequenceHost host;
    std::vector<double> times;
    auto body = [&]() -> Sequence {
        for (int i = 0; i < 6; ++i) {
            // The first wait is due at 0.25 but resumes in the frame at 0.3; the extra 0.05 counts
            // towards the second, due at 0.5. The sixth is then due at 1.5.
            co_await WaitSeconds(0.25);
            times.push_back(loop.Time());
        }
    };
    host.Start(body());
    // Frames of 0.1 s: without carrying the leftover, six waits of 0.25 s would take 1.8 s.
    sim.RunSeconds(1.55, 0.1);
    ASSERT_EQ(times.size(), 6u);
    EXPECT_NEAR(times.back(), 1.5, 1e-6);
}

TEST_F(SequenceTest, AwaitsConditionsAndOtherSequences) {
    SequenceHost host;
    bool ready = false;
    auto child = [this]() -> Sequence {
        Mark("child");
        co_await NextFrame();
        Mark("child done");
    };
    auto parent = [&]() -> Sequence {
        co_await WaitUntil([&] { return ready; });
        Mark("ready");
        co_await child();
        Mark("parent done");
    };
    host.Start(parent());
    sim.RunFrames(3);
    EXPECT_TRUE(events.empty());
    // Set after frame 3, so frame 4 is the first to find it true. The child starts in that same
    // frame, and its end in frame 5 resumes the parent at once.
    ready = true;
    sim.RunFrames(2);
    EXPECT_EQ(events, (std::vector<std::string>{"ready@4", "child@4", "child done@5", "parent done@5"}));
}

TEST_F(SequenceTest, EndsWithItsHostOrByHandle) {
    int steps = 0;
    auto counter = [&]() -> Sequence {
        while (true) {
            ++steps;
            co_await NextFrame();
        }
    };
    {
        SequenceHost host;
        host.Start(counter());
        sim.RunFrames(2);
        // One step ran at Start and one in each of the two frames.
        EXPECT_EQ(steps, 3);
    }
    sim.RunFrames(2);
    EXPECT_EQ(steps, 3) << "a sequence whose host is gone is never resumed";

    SequenceHost host;
    auto h = host.Start(counter());
    host.Stop(h);
    sim.RunFrames(2);
    EXPECT_EQ(steps, 4);
    EXPECT_FALSE(host.IsRunning(h));
}

TEST_F(SequenceTest, ASequenceMayStopItsOwnHost) {
    SequenceHost host;
    int after = 0;
    auto body = [&]() -> Sequence {
        co_await NextFrame();
        // The body is running while it stops itself. A coroutine may be destroyed only while
        // suspended, so this one goes on to its next await and is not resumed from there.
        host.StopAll();
        co_await NextFrame();
        ++after;
    };
    host.Start(body());
    sim.RunFrames(3);
    EXPECT_EQ(after, 0);
    EXPECT_EQ(host.RunningCount(), 0u);
}

TEST_F(SequenceTest, AFailureIsLoggedAndAwaitingSequencesSeeIt) {
    SequenceHost host;
    LogCapture log;
    std::optional<std::string> caught;
    auto failing = []() -> Sequence {
        co_await NextFrame();
        throw std::runtime_error("boom");
    };
    auto parent = [&]() -> Sequence {
        try {
            co_await failing();
        } catch (const std::exception& e) {
            caught = e.what();
        }
    };
    host.Start(parent());
    // Started directly, the sequence has no awaiting parent to catch its exception, so the failure
    // ends up in the log.
    host.Start(failing());
    sim.RunFrames(2);
    EXPECT_EQ(caught, "boom");
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Step sequence failed: boom"));
    EXPECT_EQ(host.RunningCount(), 0u);
}

TEST_F(SequenceTest, FixedStepsFollowElapsedTime) {
    int steps = 0;
    auto sub = loop.Subscribe(FramePhase::FixedStep, [&] { ++steps; });
    // A step lasts 0.02 s: 0.05 holds two and leaves 0.01, the next 0.01 completes the third, and
    // 50 frames of 0.02 add 50, which makes 53.
    sim.RunFrames(1, 0.05); // two steps, 0.01 left over
    EXPECT_EQ(steps, 2);
    sim.RunFrames(1, 0.01); // leftover reaches a third step
    EXPECT_EQ(steps, 3);
    sim.RunFrames(50, 0.02);
    EXPECT_EQ(steps, 53);
}

TEST_F(SequenceTest, AnEscapingCallbackIsLoggedAndTheFrameGoesOn) {
    LogCapture log;
    bool drew = false;
    auto bad = loop.Subscribe(FramePhase::Update, [] { throw std::runtime_error("bad component"); });
    auto good = loop.Subscribe(FramePhase::Draw, [&] { drew = true; });
    // With only one frame run, drew can only be set in the very frame in which the other callback
    // threw.
    sim.RunFrames(1);
    EXPECT_TRUE(drew);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "bad component"));
}
