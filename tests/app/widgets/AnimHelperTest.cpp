/*
 * Steps a simulated platform frame by frame to check how AnimHelper moves, fades, scales and
 * scrolls elements. A test picks an element with Get, describes the request through chained
 * setters and submits it with Run, then advances frames and reads the element back. With no delay
 * the request is registered at the end of the first frame, so nine frames of 0.04 s give 0.32 s of
 * animation, just past the 0.3 s default. The frame counts below all rest on that extra frame.
 * Callbacks given to After only write to locals of the test or start further runs.
 */
#include "app/widgets/AnimHelper.h"

#include "platform/sim/SimPlatform.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Element.h"
#include "platform/ui/Image.h"
#include "platform/ui/OpacityGroup.h"
#include "platform/ui/ScrollRect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using guide::AnimHelper;
using platform::Element;
using platform::OpacityGroup;
using platform::Vec2;

namespace {

// Frames of 0.04 s keep every landing moment away from a tie with the 0.3 s duration.
constexpr double Frame = 0.04;

// The tolerance of 0.001 absorbs float rounding in positions that were interpolated or converted
// between parent and world space.
void ExpectNear(Vec2 actual, Vec2 expected) {
    EXPECT_NEAR(actual.X, expected.X, 1e-3);
    EXPECT_NEAR(actual.Y, expected.Y, 1e-3);
}

// The helper sits on an element of its own, so a test can destroy the target while the helper goes
// on updating. The raw pointers refer into the canvas tree and are not deleted here.
class AnimHelperTest : public ::testing::Test {
protected:
    AnimHelperTest() {
        helper = canvas.Root().AddChild("Owner")->AddComponent<AnimHelper>();
        target = canvas.Root().AddChild("Target");
        target->SetSize({100, 40});
        group = target->AddComponent<OpacityGroup>();
        sim.RunFrames(20, Frame); // well past 0.3 s, so "now" is a usual frame time
    }

    void Frames(int n) { sim.RunFrames(n, Frame); }
    // Loop time in seconds; two callbacks made in the same frame read the same value.
    double Now() const { return sim.Instance->Loop().Time(); }

    // Declared before the canvas, so the platform exists first and is destroyed last.
    platform::SimPlatform sim;
    platform::Canvas canvas;
    AnimHelper* helper = nullptr;
    Element* target = nullptr;
    OpacityGroup* group = nullptr;
};

TEST_F(AnimHelperTest, FadeStartsTheFrameAfterItsRegistrationAndLandsAfterTheDuration) {
    struct Case {
        float From, To;
        bool InputBefore, InputAfter; // interactable and hit-testable
    };
    // A fade to 0 ends with input off and a fade to 1 with input on. A target in between, such as
    // 0.5, leaves the flags as they were, which takes two cases to show.
    for (const Case& c : {Case{1, 0, true, false}, Case{0, 1, false, true}, Case{1, 0.5f, true, true},
                          Case{1, 0.5f, false, false}}) {
        // All cases share one group, so each sets its own starting state before asking for the
        // fade.
        group->SetAlpha(c.From);
        group->SetInteractable(c.InputBefore);
        group->SetBlocksRaycasts(c.InputBefore);
        int calls = 0;
        helper->Get(target).Alpha(c.To, false).After([&](Element* e) {
            EXPECT_EQ(e, target);
            ++calls;
        });
        helper->Run(0);
        Frames(1); // registered at the end of this frame
        EXPECT_FLOAT_EQ(group->Alpha(), c.From);
        float previous = c.From;
        for (int k = 1; k <= 7; ++k) { // 0.04 .. 0.28 s after the start
            // Each frame must come strictly nearer to the target without reaching it. At 0.28 s
            // the progress is 0.28 / 0.3 = 0.93, which smooth step turns into about 0.99.
            Frames(1);
            EXPECT_NE(group->Alpha(), c.To) << k;
            EXPECT_LT(std::fabs(group->Alpha() - c.To), std::fabs(previous - c.To)) << k;
            previous = group->Alpha();
            EXPECT_EQ(group->Interactable(), c.InputBefore) << "input stays as it was while fading";
            EXPECT_EQ(calls, 0);
        }
        Frames(1); // 0.32 s: strictly later than start + 0.3
        // Compared exactly, because the fade has to end on the requested value and not on a
        // rounded neighbour.
        EXPECT_EQ(group->Alpha(), c.To);
        EXPECT_EQ(group->Interactable(), c.InputAfter);
        EXPECT_EQ(group->BlocksRaycasts(), c.InputAfter);
        EXPECT_EQ(calls, 1);
        Frames(10);
        EXPECT_EQ(calls, 1) << "a finished element is skipped";
        // Finishing does not remove the entry; it stays findable with its flag set.
        ASSERT_NE(helper->Find(target), nullptr);
        EXPECT_TRUE(helper->Find(target)->Finished);
    }
}

TEST_F(AnimHelperTest, InteractableDuringTheAnimationSwitchesInputOnAtOnceAndLeavesItAtTheEnd) {
    group->SetAlpha(1);
    group->SetInteractable(false);
    group->SetBlocksRaycasts(false);
    // The setter acts on the group itself, before Run and before any frame. It also overrides the
    // usual ending of a fade to 0, which would switch input off.
    helper->Get(target).Alpha(0, false).InteractableDuringTheAnimation(true);
    EXPECT_TRUE(group->Interactable());
    EXPECT_TRUE(group->BlocksRaycasts());
    helper->Run(0);
    Frames(12);
    EXPECT_EQ(group->Alpha(), 0);
    EXPECT_TRUE(group->Interactable());
    EXPECT_TRUE(group->BlocksRaycasts());
}

// An alpha outside 0 to 1 and a scale that is negative on either axis are refused by the setter,
// while the chain goes on working.
TEST_F(AnimHelperTest, OutOfRangeRequestsChangeNothing) {
    group->SetAlpha(0.4f);
    for (float alpha : {1.5f, -0.1f}) {
        helper->Get(target).Alpha(alpha, false).Scale(-1, 1).Scale(1, -2);
        // -1 stands for "no fade requested", so a refused alpha leaves the entry as if Alpha had
        // not been called.
        EXPECT_EQ(helper->Elem()->Alpha, -1);
        EXPECT_EQ(helper->Elem()->Scale, Vec2(1, 1));
        EXPECT_TRUE(helper->Elem()->InteractableDuringTheAnimation);
        helper->Run(0);
        // Twelve frames give 0.44 s after registration, so a fade that had slipped through would
        // have ended by now.
        Frames(12);
        EXPECT_FLOAT_EQ(group->Alpha(), 0.4f);
        EXPECT_EQ(target->Scale(), Vec2(1, 1));
    }
}

// Without a preceding Get there is no current element. The setters must still return the helper
// for chaining, and Run must not add an entry.
TEST_F(AnimHelperTest, SettersWithoutAnElementAreIgnored) {
    AnimHelper* fresh = canvas.Root().AddChild("Fresh")->AddComponent<AnimHelper>();
    fresh->Alpha(0, false).Scale(2, 2).ScrollTo({0, 0}, false).GoTo(1, 2, 3, true).Speed(1).Run(0);
    Frames(3);
    EXPECT_TRUE(fresh->Elements().empty());
    EXPECT_EQ(fresh->Elem(), nullptr);
}

TEST_F(AnimHelperTest, GoToKeepsInfiniteCoordinatesAndTreatsTheOriginAsNoMove) {
    const float inf = std::numeric_limits<float>::infinity();
    target->SetLocalPosition({30, 40});
    // An infinite coordinate means "keep this axis": the end X is taken from the current 30, while
    // Y gets the requested -60.
    helper->Get(target).LocalGoTo(inf, -60, 0);
    EXPECT_EQ(helper->Elem()->EndPos, (guide::Vec3{30, -60, 0}));
    EXPECT_EQ(helper->Elem()->StartPos, (guide::Vec3{30, 40, 0}));
    helper->Run(0);
    // One frame to register and four of movement: 0.16 s of 0.3 s, so Y lies between its ends.
    Frames(5);
    EXPECT_FLOAT_EQ(target->LocalPosition().X, 30);
    EXPECT_LT(target->LocalPosition().Y, 40);
    EXPECT_GT(target->LocalPosition().Y, -60);
    Frames(4);
    ExpectNear(target->LocalPosition(), {30, -60});

    int calls = 0;
    // A target of all zeros counts as no move, so the element cannot be sent to the local origin
    // this way. With nothing to animate it registers in frame one and finishes in frame two, and
    // no finished move adds a second call.
    helper->Get(target).LocalGoTo(0, 0, 0).After([&](Element*) { ++calls; }).Run(0);
    Frames(2);
    ExpectNear(target->LocalPosition(), {30, -60});
    EXPECT_EQ(calls, 1) << "and the element finishes in its first frame";
}

TEST_F(AnimHelperTest, ScreenMoveLandsOnTheWorldPositionAndCallsBackOnce) {
    Element* parent = canvas.Root().AddChild("Parent");
    parent->SetLocalPosition({-50, 25});
    // The parent's offset and its scale of 2 make local and world coordinates differ, so a target
    // written straight into the local position would miss.
    parent->SetScale({2, 2});
    target->SetParent(parent);
    target->SetLocalPosition({0, 0});
    int calls = 0;
    helper->Get(target).GoTo(250, 100, 0, false).After([&](Element*) { ++calls; }).Run(0);
    Frames(9);
    ExpectNear(target->WorldPosition(), {250, 100});
    EXPECT_EQ(calls, 1);
}

// A local move reports twice, unlike the screen move above. A callback with side effects must
// allow for both calls.
TEST_F(AnimHelperTest, LocalMoveCallsBackWhenTheMoveEndsAndAgainWhenTheElementFinishes) {
    std::vector<double> calls;
    helper->Get(target).LocalGoTo(80, 0, 0).After([&](Element*) { calls.push_back(Now()); }).Run(0);
    Frames(9);
    ASSERT_EQ(calls.size(), 2u);
    // The move is the only thing running, so its end and the end of the element fall in the same
    // frame.
    EXPECT_EQ(calls[0], calls[1]);

    calls.clear();
    helper->Get(target).LocalGoTo(10, 0, 0).PositionSpeed(0.1f).AlphaSpeed(0.3f).Alpha(0.5f, false);
    // After is called on the helper in a new statement and still applies to the element chosen by
    // the last Get.
    helper->After([&](Element*) { calls.push_back(Now()); }).Run(0);
    Frames(4); // the move (0.1 s) is over, the fade (0.3 s) is not
    ASSERT_EQ(calls.size(), 1u);
    // Nine frames in all make 0.32 s, past the 0.3 s fade, which brings the second call.
    Frames(5);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_GT(calls[1], calls[0]);
}

TEST_F(AnimHelperTest, ASecondRunReplacesTheRunningAnimationWhereItStands) {
    bool firstCalled = false;
    int secondCalls = 0;
    target->SetLocalPosition({0, 0});
    helper->Get(target).LocalGoTo(200, 0, 0).After([&](Element*) { firstCalled = true; }).Run(0);
    // 0.12 s into the move, so it is under way but not over.
    Frames(4);
    helper->Get(target).Alpha(0.5f, false).After([&](Element*) { ++secondCalls; }).Run(0);
    Frames(1); // the first still moves in this frame; the second registers at its end
    const Vec2 stoppedAt = target->LocalPosition();
    EXPECT_GT(stoppedAt.X, 0);
    EXPECT_LT(stoppedAt.X, 200);
    // 0.6 s is twice the duration: a first run that was still alive would have reached 200 and
    // called back.
    Frames(15);
    ExpectNear(target->LocalPosition(), stoppedAt);
    EXPECT_FALSE(firstCalled);
    EXPECT_EQ(secondCalls, 1);
    // Both runs concern the same element, so they share one entry.
    EXPECT_EQ(helper->Elements().size(), 1u);
}

TEST_F(AnimHelperTest, DelayedRunStartsAfterTheDelayAndEndsAfterDelayPlusDuration) {
    // Frames of 0.03 s: the delay ends at 0.51 s, the fade 1 s after that.
    const double called = Now();
    bool done = false;
    // The fade registers at 0.51 s and must be strictly more than 1 s old, so the frame at 1.50 s
    // is too early and the one at 1.53 s ends it.
    helper->Get(target).Alpha(0, false).AlphaSpeed(1).After([&](Element*) { done = true; }).Run(0.5);
    sim.RunFrames(17, 0.03); // 0.51 s: the wait is over, the element registers after this frame's pass
    EXPECT_FLOAT_EQ(group->Alpha(), 1);
    sim.RunFrames(1, 0.03);
    EXPECT_LT(group->Alpha(), 1);
    // The slack of 1e-9 covers rounding in the summed frame times. Without it a sum slightly below
    // 1.50 would run one more frame, in which the fade is done.
    while (Now() < called + 1.50 - 1e-9) {
        sim.RunFrames(1, 0.03);
        EXPECT_FALSE(done) << Now() - called;
    }
    sim.RunFrames(1, 0.03);
    EXPECT_TRUE(done);
    EXPECT_EQ(group->Alpha(), 0);
    EXPECT_NEAR(Now() - called, 1.53, 1e-6);
}

TEST_F(AnimHelperTest, SetterAfterRunStillAppliesBeforeTheStart) {
    helper->Get(target).Run(0.2);
    // Run only starts the wait of 0.2 s; the entry is still open to setters until then. The 0.8 s
    // that follow cover the delay and the fade.
    helper->Alpha(0, false);
    Frames(20);
    EXPECT_EQ(group->Alpha(), 0);
}

TEST_F(AnimHelperTest, OverwriteSpeedSetsEveryLaterRunsDurations) {
    // A positive value replaces all four durations of later runs, even one set explicitly, such as
    // the 2 s below.
    helper->OverwriteSpeed(0.1f);
    helper->Get(target).Alpha(0, false).AlphaSpeed(2).Run(0);
    EXPECT_EQ(helper->Elem()->AlphaSpeed, 0.1f);
    EXPECT_EQ(helper->Elem()->PosSpeed, 0.1f);
    EXPECT_EQ(helper->Elem()->ScaleSpeed, 0.1f);
    EXPECT_EQ(helper->Elem()->ScrollToPosSpeed, 0.1f);
    Frames(1);
    Frames(3); // 0.12 s
    EXPECT_EQ(group->Alpha(), 0);

    // A negative value ends the override, so the run's own 0.5 s counts again.
    helper->OverwriteSpeed(-1);
    helper->Get(target).Alpha(1, false).AlphaSpeed(0.5f).Run(0);
    EXPECT_EQ(helper->Elem()->AlphaSpeed, 0.5f);
    Frames(1 + 8); // 0.32 s: a 0.3 s fade would be over
    EXPECT_LT(group->Alpha(), 1);
    // Fourteen frames since Run, or 0.52 s of fading, just past 0.5 s.
    Frames(5);
    EXPECT_EQ(group->Alpha(), 1);
}

TEST_F(AnimHelperTest, DelayedScaleGrowsAfterTheDelayAndFinishesWithIt) {
    bool done = false;
    helper->Get(target).Scale(1.2f, 1.2f).After([&](Element*) { done = true; }).Run(0.2);
    Frames(5); // 0.2 s: registered in this frame's sequence phase
    EXPECT_EQ(target->Scale(), Vec2(1, 1));
    // 0.16 s into the growth; four more frames bring it to 0.32 s and so to its end.
    Frames(4);
    EXPECT_GT(target->Scale().X, 1);
    EXPECT_LT(target->Scale().X, 1.2f);
    EXPECT_FALSE(done);
    Frames(4);
    EXPECT_EQ(target->Scale(), Vec2(1.2f, 1.2f));
    EXPECT_TRUE(done);
}

// A run always settles the scale as well. To keep an element at another scale, the caller has to
// request that scale in each run.
TEST_F(AnimHelperTest, EveryRunWithoutAScaleRequestSnapsTheScaleToOne) {
    target->SetScale({0.5f, 0.5f});
    helper->Get(target).Alpha(0.9f, false).Run(0);
    Frames(2);
    EXPECT_EQ(target->Scale(), Vec2(1, 1));
}

TEST_F(AnimHelperTest, ColourFadeChangesOnlyThePicturesAlpha) {
    auto* image = target->AddComponent<platform::Image>();
    image->SetColor({0.2f, 0.4f, 0.6f, 1});
    // The second argument selects the picture's colour instead of the opacity group, so the group
    // stays at 1.
    helper->Get(target).Alpha(0.25f, true).Run(0);
    Frames(5);
    EXPECT_GT(image->GetColor().A, 0.25f);
    EXPECT_LT(image->GetColor().A, 1);
    Frames(4);
    EXPECT_EQ(image->GetColor(), (platform::Color{0.2f, 0.4f, 0.6f, 0.25f}));
    EXPECT_FLOAT_EQ(group->Alpha(), 1);
}

TEST_F(AnimHelperTest, ScrollToReachesTheNormalisedTargetAndCanMirrorIt) {
    Element* view = canvas.Root().AddChild("Scroll");
    view->SetSize({200, 200});
    auto* scroll = view->AddComponent<platform::ScrollRect>();
    Element* content = view->AddChild("Content");
    content->SetSize({800, 800});
    scroll->SetContent(content);
    // Without inertia no leftover momentum can move the content away from where the animation put
    // it.
    scroll->Inertia = false;
    scroll->SetNormalizedPosition({0, 0});
    Frames(1);

    helper->Get(view).ScrollTo({0.25f, 0.75f}, false).Run(0);
    Frames(9);
    EXPECT_NEAR(scroll->NormalizedPosition().X, 0.25f, 1e-4);
    EXPECT_NEAR(scroll->NormalizedPosition().Y, 0.75f, 1e-4);

    helper->Get(view).ScrollTo({0.25f, 0.75f}, true).Run(0);
    // Mirroring takes each axis from 1, so (0.25, 0.75) becomes (0.75, 0.25). The entry already
    // holds the mirrored target.
    EXPECT_EQ(helper->Elem()->ScrollToPos, Vec2(0.75f, 0.25f));
    Frames(9);
    EXPECT_NEAR(scroll->NormalizedPosition().X, 0.75f, 1e-4);
    EXPECT_NEAR(scroll->NormalizedPosition().Y, 0.25f, 1e-4);
}

TEST_F(AnimHelperTest, ADestroyedElementDropsOutWithoutDisturbingTheOthers) {
    Element* other = canvas.Root().AddChild("Other");
    auto* otherGroup = other->AddComponent<OpacityGroup>();
    bool targetCalled = false, otherCalled = false;
    helper->Get(target).Alpha(0, false).After([&](Element*) { targetCalled = true; }).Run(0);
    helper->Get(other).Alpha(0, false).After([&](Element*) { otherCalled = true; }).Run(0);
    Frames(3);
    target->Destroy();
    // Both pointers dangle once the element is destroyed; clearing them keeps the rest of the test
    // from using them.
    target = nullptr;
    group = nullptr;
    Frames(10);
    EXPECT_FALSE(targetCalled);
    EXPECT_TRUE(otherCalled);
    EXPECT_EQ(otherGroup->Alpha(), 0);
    // Another run on the surviving element gives the helper the occasion to clear its list, which
    // is why the size is checked only after it.
    helper->Get(other).Alpha(1, false).Run(0);
    Frames(2);
    EXPECT_EQ(helper->Elements().size(), 1u) << "entries of destroyed elements are dropped";
}

// The callback calls Get and Run on the helper that is just calling it, so the helper has to
// accept a new entry in the middle of its own update.
TEST_F(AnimHelperTest, CallbacksMayStartNewAnimations) {
    Element* other = canvas.Root().AddChild("Other");
    auto* otherGroup = other->AddComponent<OpacityGroup>();
    helper->Get(target)
        .Alpha(0, false)
        .After([&](Element*) { helper->Get(other).Alpha(0, false).Run(0); })
        .Run(0);
    Frames(9);
    EXPECT_EQ(group->Alpha(), 0);
    // The first fade lands in frame nine, and its callback only queues the second, which has not
    // moved yet.
    EXPECT_EQ(otherGroup->Alpha(), 1);
    Frames(9);
    EXPECT_EQ(otherGroup->Alpha(), 0);
}

TEST(AnimHelperEasing, SmoothStepAndLerpClampAndLandOnTheTarget) {
    EXPECT_EQ(AnimHelper::SmoothStep(2, 4, 0), 2);
    EXPECT_EQ(AnimHelper::SmoothStep(2, 4, 1), 4);
    EXPECT_EQ(AnimHelper::SmoothStep(2, 4, 7), 4);
    EXPECT_EQ(AnimHelper::SmoothStep(2, 4, -3), 2);
    EXPECT_FLOAT_EQ(AnimHelper::SmoothStep(0, 1, 0.5f), 0.5f);
    // 0.25² × (3 − 2 × 0.25) = 0.0625 × 2.5 = 0.15625, slower than the straight line at the start.
    EXPECT_FLOAT_EQ(AnimHelper::SmoothStep(0, 1, 0.25f), 0.15625f);
    EXPECT_FLOAT_EQ(AnimHelper::Lerp(0, 10, 0.25f), 2.5f);
    EXPECT_EQ(AnimHelper::Lerp(0, 10, 2), 10);
}

} // namespace
