/*
 * Drives tweens through a simulated platform whose frames advance by a chosen step, so values and
 * times can be compared with numbers worked out by hand. A test builds a tween with its options,
 * calls Start, then runs frames; the update and completion callbacks record what they receive in
 * locals. The cases cover easing, exact landing, delay, cancelling, owners, vanished targets,
 * failing callbacks, chaining and the tie between an engine and its platform.
 */
#include "platform/anim/Tween.h"
#include "platform/core/Log.h"
#include "platform/sim/SimPlatform.h"
#include "platform/ui/Vec2.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace platform {
namespace {

// A vector type of the kind the UI uses, to show that any +, -, * type tweens.
struct Vec3 {
    float X = 0, Y = 0, Z = 0;
    Vec3 operator+(const Vec3& o) const { return {X + o.X, Y + o.Y, Z + o.Z}; }
    Vec3 operator-(const Vec3& o) const { return {X - o.X, Y - o.Y, Z - o.Z}; }
    Vec3 operator*(float s) const { return {X * s, Y * s, Z * s}; }
    bool operator==(const Vec3&) const = default;
};

// The order of the members matters: the simulated platform must exist before the current engine is
// looked up, and members are initialised in the order they are declared.
class TweenTest : public ::testing::Test {
protected:
    SimPlatform sim;
    TweenEngine& engine = TweenEngine::Current();
};

TEST(EaseTest, CurvesHitTheirFixedPoints) {
    EXPECT_EQ(EaseValue(Ease::CubicInOut, 0.0), 0.0);
    EXPECT_EQ(EaseValue(Ease::CubicInOut, 0.5), 0.5);
    EXPECT_EQ(EaseValue(Ease::CubicInOut, 1.0), 1.0);
    // The first half follows 4t³, so 0.25 gives 4 * 0.015625 = 0.0625. The second half mirrors it:
    // 0.75 gives 1 - 0.0625 = 0.9375.
    EXPECT_DOUBLE_EQ(EaseValue(Ease::CubicInOut, 0.25), 0.0625);
    EXPECT_DOUBLE_EQ(EaseValue(Ease::CubicInOut, 0.75), 0.9375);
    // Progress outside 0 to 1 is clamped, so a late frame cannot carry a value past its end.
    EXPECT_EQ(EaseValue(Ease::CubicInOut, -3), 0.0);
    EXPECT_EQ(EaseValue(Ease::CubicInOut, 7), 1.0);
    EXPECT_EQ(EaseValue(Ease::Linear, 0.3), 0.3);
    // Slow start, fast middle: below the line before the midpoint, above it after.
    EXPECT_LT(EaseValue(Ease::CubicInOut, 0.4), 0.4);
    EXPECT_GT(EaseValue(Ease::CubicInOut, 0.6), 0.6);
}

TEST_F(TweenTest, LandsExactlyOnTheEndValueAfterTheDuration) {
    struct Case {
        float From, To;
        double Duration;
        double FrameSeconds;
    };
    // In the last case 0.25 s is no multiple of the 0.1 s frame, so the final step overshoots the
    // end and must still land on it. The float pairs matter as well, since From + (To - From) can
    // round to something other than To.
    for (Case c : {Case{0.1f, 0.7f, 0.3, 1.0 / 60}, Case{1.f, 0.2f, 0.2, 1.0 / 60},
                   Case{-5.f, 3.3f, 1.0, 1.0 / 30}, Case{0.f, 1.f, 0.25, 0.1}}) {
        SCOPED_TRACE(testing::Message() << c.From << "->" << c.To << " in " << c.Duration);
        std::vector<float> values;
        int completions = 0;
        TweenHandle h = Tween(c.From, c.To, c.Duration)
                            .OnUpdate([&](float v) { values.push_back(v); })
                            .OnComplete([&] {
                                ++completions;
                                // The final update has to come before the completion, so a
                                // completion handler can rely on the target already holding its
                                // end value.
                                EXPECT_EQ(values.back(), c.To);
                            })
                            .Start();
        // Stops one frame short of the end, so that the single frame run below must be the one
        // that finishes the tween.
        sim.RunSeconds(c.Duration - c.FrameSeconds, c.FrameSeconds);
        EXPECT_EQ(completions, 0);
        ASSERT_FALSE(values.empty());
        EXPECT_NE(values.back(), c.To);
        sim.RunFrames(1, c.FrameSeconds);
        EXPECT_EQ(completions, 1);
        EXPECT_EQ(values.back(), c.To);
        EXPECT_FALSE(engine.IsRunning(h));
        size_t count = values.size();
        // More frames after the end must bring neither another update nor a second completion.
        sim.RunFrames(5, c.FrameSeconds);
        EXPECT_EQ(values.size(), count);
        EXPECT_EQ(completions, 1);
    }
}

TEST_F(TweenTest, ValuesMoveMonotonicallyAndPassTheMiddleAtHalfTime) {
    std::vector<std::pair<double, float>> seen;
    Tween(0.f, 10.f, 1.0)
        .OnUpdate([&](float v) { seen.emplace_back(sim.Instance->Loop().Time(), v); })
        .Start();
    sim.RunSeconds(1.0, 0.125);
    // Eight steps of 0.125 s make up the second. The tween starts at time 0 and first reports at
    // 0.125 s, so entry i belongs to (i + 1) * 0.125 s.
    ASSERT_EQ(seen.size(), 8u);
    for (size_t i = 1; i < seen.size(); ++i) {
        EXPECT_GT(seen[i].second, seen[i - 1].second);
    }
    EXPECT_FLOAT_EQ(seen[1].second, 10 * 0.0625f); // 0.25 s
    EXPECT_FLOAT_EQ(seen[3].second, 5.f);          // 0.5 s
    EXPECT_FLOAT_EQ(seen[5].second, 10 * 0.9375f); // 0.75 s
}

TEST_F(TweenTest, LinearEasingFollowsTheLine) {
    std::vector<float> seen;
    Tween(0.f, 8.f, 1.0).Easing(Ease::Linear).OnUpdate([&](float v) { seen.push_back(v); }).Start();
    sim.RunSeconds(1.0, 0.125);
    ASSERT_EQ(seen.size(), 8u);
    for (size_t i = 0; i < seen.size(); ++i) {
        // One step covers an eighth of the way from 0 to 8, so entry i is i + 1.
        EXPECT_FLOAT_EQ(seen[i], float(i + 1));
    }
}

TEST_F(TweenTest, DelayHoldsBackTheFirstUpdateAndTheEnd) {
    std::vector<double> updateTimes;
    double completedAt = -1;
    Tween(0.f, 1.f, 0.3)
        .Delay(0.6)
        .OnUpdate([&](float) { updateTimes.push_back(sim.Instance->Loop().Time()); })
        .OnComplete([&] { completedAt = sim.Instance->Loop().Time(); })
        .Start();
    sim.RunSeconds(0.55);
    EXPECT_TRUE(updateTimes.empty());
    sim.RunSeconds(0.1);
    ASSERT_FALSE(updateTimes.empty());
    EXPECT_GE(updateTimes.front(), 0.6 - 1e-9);
    sim.RunSeconds(0.5);
    // The duration starts counting when the delay is over: 0.6 + 0.3 = 0.9 s.
    EXPECT_NEAR(completedAt, 0.9, 1e-6);
}

TEST_F(TweenTest, AStartInsideAFrameBeginsAtThatFrameTime) {
    // Started in the update phase, a tween reports its start value in the same frame's tween
    // phase and ends one duration later.
    std::vector<float> values;
    double completedAt = -1;
    bool started = false;
    auto sub = sim.Instance->Loop().Subscribe(FramePhase::Update, [&] {
        // The subscription runs in later frames too; the flag keeps it from starting a second
        // tween.
        if (!started) {
            started = true;
            Tween(2.f, 4.f, 0.5)
                .OnUpdate([&](float v) { values.push_back(v); })
                .OnComplete([&] { completedAt = sim.Instance->Loop().Time(); })
                .Start();
        }
    });
    sim.RunFrames(1, 0.125);
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0], 2.f);
    sim.RunSeconds(0.5, 0.125);
    // The start time is that of the first frame, 0.125 s, not the 0 s before it, so the end falls
    // at 0.125 + 0.5 = 0.625 s.
    EXPECT_DOUBLE_EQ(completedAt, 0.625);
    EXPECT_EQ(values.back(), 4.f);
}

// With no duration there is no progress to divide out, so a single frame must deliver both the end
// value and the completion.
TEST_F(TweenTest, ZeroDurationLandsOnTheNextStep) {
    float value = 0;
    bool done = false;
    Tween(0.f, 3.f, 0).OnUpdate([&](float v) { value = v; }).OnComplete([&] { done = true; }).Start();
    sim.RunFrames(1);
    EXPECT_EQ(value, 3.f);
    EXPECT_TRUE(done);
}

TEST_F(TweenTest, ColourAndVectorTweensMoveEveryComponent) {
    Color colour;
    Vec2 flat;
    Vec3 vec;
    Tween(Color{0, 0, 0, 0}, Color{1, 0.5f, 0.25f, 1}, 1.0)
        .OnUpdate([&](const Color& c) { colour = c; })
        .Start();
    Tween(Vec2{0, 10}, Vec2{-8, 30}, 1.0).OnUpdate([&](const Vec2& v) { flat = v; }).Start();
    Tween(Vec3{0, 10, -4}, Vec3{8, 20, 4}, 1.0).OnUpdate([&](const Vec3& v) { vec = v; }).Start();
    // Half time is where the cubic curve gives exactly 0.5, so each component should sit midway:
    // 10 to 30 gives 20, and -4 to 4 gives 0.
    sim.RunSeconds(0.5, 0.125);
    EXPECT_FLOAT_EQ(colour.R, 0.5f);
    EXPECT_FLOAT_EQ(colour.G, 0.25f);
    EXPECT_FLOAT_EQ(colour.B, 0.125f);
    EXPECT_FLOAT_EQ(colour.A, 0.5f);
    EXPECT_EQ(flat, (Vec2{-4, 20}));
    EXPECT_EQ(vec, (Vec3{4, 15, 0}));
    sim.RunSeconds(0.5, 0.125);
    EXPECT_EQ(colour, (Color{1, 0.5f, 0.25f, 1}));
    EXPECT_EQ(flat, (Vec2{-8, 30}));
    EXPECT_EQ(vec, (Vec3{8, 20, 4}));
}

TEST_F(TweenTest, CancelStopsEveryCallback) {
    int updates = 0, completions = 0;
    TweenHandle h =
        Tween(0.f, 1.f, 0.5).OnUpdate([&](float) { ++updates; }).OnComplete([&] { ++completions; }).Start();
    sim.RunSeconds(0.1);
    // Taken before the cancel, so the later comparison shows that a further second of frames added
    // no update.
    int before = updates;
    EXPECT_GT(before, 0);
    engine.Cancel(h);
    EXPECT_FALSE(engine.IsRunning(h));
    sim.RunSeconds(1);
    EXPECT_EQ(updates, before);
    EXPECT_EQ(completions, 0);
    engine.Cancel(h); // a second cancel is harmless
}

TEST_F(TweenTest, ATweenMayCancelItselfOrAnotherFromItsCallback) {
    int selfUpdates = 0, selfCompletions = 0, otherUpdates = 0;
    // Declared before the tweens start because the callback captures them by reference. It reads
    // the handles in a later frame, when both have been assigned.
    TweenHandle self{}, other{};
    self = Tween(0.f, 1.f, 0.1)
               .OnUpdate([&](float) {
                   ++selfUpdates;
                   engine.Cancel(self);
                   engine.Cancel(other);
               })
               .OnComplete([&] { ++selfCompletions; })
               .Start();
    other = Tween(0.f, 1.f, 0.1).OnUpdate([&](float) { ++otherUpdates; }).Start();
    sim.RunSeconds(1);
    EXPECT_EQ(selfUpdates, 1);
    EXPECT_EQ(selfCompletions, 0);
    // The second tween was due in the same frame but after the first, so a cancel must also hold
    // for tweens whose turn is still to come in the running step.
    EXPECT_EQ(otherUpdates, 0);
    EXPECT_EQ(engine.Count(), 0u);
}

TEST_F(TweenTest, CancellingInTheLastUpdateSkipsTheCompletion) {
    bool completed = false;
    TweenHandle h{};
    // Zero duration makes the first update the last one as well, so the cancel falls between the
    // final value and the completion that would follow it.
    h = Tween(0.f, 1.f, 0)
            .OnUpdate([&](float) { engine.Cancel(h); })
            .OnComplete([&] { completed = true; })
            .Start();
    sim.RunFrames(2);
    EXPECT_FALSE(completed);
}

TEST_F(TweenTest, CancelOwnerDropsOnlyThatOwnersTweens) {
    int mine = 0, theirs = 0;
    // Their addresses serve as the owner keys; the values are not used.
    int ownerA = 0, ownerB = 0;
    Tween(0.f, 1.f, 1).Owner(&ownerA).OnUpdate([&](float) { ++mine; }).Start();
    Tween(0.f, 1.f, 1).Owner(&ownerA).OnUpdate([&](float) { ++mine; }).Start();
    Tween(0.f, 1.f, 1).Owner(&ownerB).OnUpdate([&](float) { ++theirs; }).Start();
    engine.CancelOwner(&ownerA);
    sim.RunFrames(3);
    EXPECT_EQ(mine, 0);
    EXPECT_EQ(theirs, 3);
}

TEST_F(TweenTest, ATweenWhoseTargetIsGoneNeverCallsBack) {
    auto target = std::make_shared<float>(0.f);
    int updates = 0, completions = 0;
    std::weak_ptr<float> weak = target;
    Tween(0.f, 1.f, 0.5)
        .AliveWhile(weak)
        .OnUpdate([&](float v) {
            ++updates;
            *weak.lock() = v;
        })
        .OnComplete([&] { ++completions; })
        .Start();
    sim.RunSeconds(0.1);
    int before = updates;
    target.reset();
    sim.RunSeconds(1);
    EXPECT_EQ(updates, before);
    EXPECT_EQ(completions, 0);
    // The dead tween is removed from the engine, not just silenced.
    EXPECT_EQ(engine.Count(), 0u);

    bool alive = false;
    // The same option also takes a plain predicate. This one is false from the start, so not even
    // a first update may arrive.
    Tween(0.f, 1.f, 0.1).AliveWhile([&] { return alive; }).OnUpdate([&](float) { ++updates; }).Start();
    sim.RunSeconds(0.5);
    EXPECT_EQ(updates, before);
}

TEST_F(TweenTest, AFailingCallbackIsLoggedAndOnlyItsTweenEnds) {
    LogCapture log;
    int good = 0, bad = 0;
    Tween(0.f, 1.f, 1)
        .OnUpdate([&](float) {
            ++bad;
            throw std::runtime_error("broken target");
        })
        .Start();
    Tween(0.f, 1.f, 1).OnUpdate([&](float) { ++good; }).Start();
    sim.RunFrames(4);
    // The throw in the first frame ends the failing tween, while its neighbour gets an update in
    // all four frames.
    EXPECT_EQ(bad, 1);
    EXPECT_EQ(good, 4);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Tween callback failed: broken target"));
}

TEST_F(TweenTest, CompletionMayChainTheNextTween) {
    std::vector<float> values;
    // The completion adds a tween while the engine is still stepping, so the engine's list must
    // tolerate growth during its own walk.
    Tween(0.f, 1.f, 0.25)
        .OnUpdate([&](float v) { values.push_back(v); })
        .OnComplete([&] { Tween(1.f, 0.f, 0.25).OnUpdate([&](float v) { values.push_back(v); }).Start(); })
        .Start();
    sim.RunSeconds(0.5, 0.125);
    // 0.125: mid; 0.25: end (1) and the chained start (1); 0.375: mid; 0.5: end (0).
    ASSERT_EQ(values.size(), 5u);
    EXPECT_FLOAT_EQ(values[0], 0.5f);
    EXPECT_EQ(values[1], 1.f);
    EXPECT_EQ(values[2], 1.f);
    EXPECT_FLOAT_EQ(values[3], 0.5f);
    EXPECT_EQ(values[4], 0.f);
}

TEST(TweenEngineTest, EachPlatformHasItsOwnEngine) {
    int oldUpdates = 0;
    {
        // The ten-second tween is far from done when this platform goes out of scope, so it would
        // show up in the next engine if state were shared. The counter lives outside the block, so
        // a stray late call would still have a valid target.
        SimPlatform first;
        Tween(0.f, 1.f, 10).OnUpdate([&](float) { ++oldUpdates; }).Start();
        first.RunFrames(1);
        EXPECT_EQ(oldUpdates, 1);
    }
    SimPlatform second;
    EXPECT_EQ(TweenEngine::Current().Count(), 0u);
    int newUpdates = 0;
    Tween(0.f, 1.f, 10).OnUpdate([&](float) { ++newUpdates; }).Start();
    second.RunFrames(2);
    EXPECT_EQ(oldUpdates, 1);
    EXPECT_EQ(newUpdates, 2);
}

} // namespace
} // namespace platform
