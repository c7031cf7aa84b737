/*
 * Drives a Slider through simulated pointer input, its buttons and its own move calls, and checks
 * page positions, opacity, dots, counter and fired events. Make builds the carousel and its
 * surroundings on the canvas, records its events and runs the first frame, in which the slider
 * initializes. A test then acts, lets simulated time pass and reads the result from the
 * container's children. Tests that build several carousels destroy the canvas root's children and
 * run a frame in between, because the fixture's pointers follow just the latest one.
 */
#include "app/widgets/Slider.h"

#include "app/widgets/SliderControllers.h"
#include "platform/core/Log.h"
#include "platform/sim/SimPlatform.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Element.h"
#include "platform/ui/Image.h"
#include "platform/ui/OpacityGroup.h"
#include "platform/ui/SimInput.h"
#include "platform/ui/Text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

using guide::Slider;
using platform::Element;
using platform::Vec2;

namespace {

constexpr float Width = 328;
constexpr float PageY = 400; // the carousel's vertical middle on the canvas

// A carousel of pages 328 units wide in a frame at (16, 300), its dot row below it, a page
// counter and previous / next buttons, with every event recorded.
class SliderTest : public ::testing::Test {
protected:
    SliderTest() : input(canvas.GetInput()) { guide::RegisterSliderControllers(); }

    Element* Box(Element& parent, const std::string& name, platform::Rect rect, Vec2 pivot = {0, 0}) {
        Element* e = parent.AddChild(name);
        e->SetAnchors({0, 0}, {0, 0});
        e->SetPivot(pivot);
        e->SetSizeDelta(rect.Size());
        // The anchored position is that of the pivot, so the pivot's share of the size is added to
        // the corner. The frame at (16, 300), 328 by 200 with a middle pivot, is placed at (180,
        // 400): the point Tap(180) hits.
        e->SetAnchoredPosition({rect.X + pivot.X * rect.Width, rect.Y + pivot.Y * rect.Height});
        return e;
    }

    // Builds the carousel; configure sets fields before it initializes (in its first frame).
    Slider& Make(int pages, std::function<void(Slider&)> configure = {}, std::vector<bool> active = {}) {
        frame = Box(canvas.Root(), "Frame", {16, 300, Width, 200}, {0.5f, 0.5f});
        frame->SetClipping(platform::Clipping::Children);
        container = frame->AddChild("Carousel");
        container->SetAnchors({0, 0}, {1, 1});
        container->SetSizeDelta({0, 0});
        for (int i = 0; i < pages; ++i) {
            Element* page = container->AddChild("Page" + std::to_string(i));
            page->SetAnchors({0, 0}, {1, 1});
            page->SetSizeDelta({0, 0});
            page->AddComponent<platform::Image>();
            // Pages beyond the end of the list stay active, so an empty list leaves them all on;
            // {true, true, false, true} switches off just Page2.
            if (i < static_cast<int>(active.size()) && !active[static_cast<size_t>(i)]) {
                page->SetActive(false);
            }
        }
        dots = Box(canvas.Root(), "Dots", {16, 260, Width, 10}, {0, 0.5f});
        counter = Box(canvas.Root(), "Counter", {16, 520, Width, 20});
        counter->AddComponent<platform::Text>();
        prev = Box(canvas.Root(), "Prev", {16, 200, 44, 44});
        prev->AddComponent<platform::Image>();
        prev->AddComponent<platform::Button>();
        next = Box(canvas.Root(), "Next", {300, 200, 44, 44});
        next->AddComponent<platform::Image>();
        next->AddComponent<platform::Button>();
        slider = container->AddComponent<Slider>();
        slider->CircleContainer = dots->Weak();
        slider->SlideCountContainer = counter->Weak();
        slider->PrevButton = prev->Weak();
        slider->NextButton = next->Weak();
        // Fields and recorders must be set before the first frame below: initialization happens
        // there, and an init handler added later would miss its event.
        if (configure) {
            configure(*slider);
        }
        Record(*slider);
        Frame(1);
        return *slider;
    }

    // Takes the slider's single handler place for all four events. The subscriptions are kept
    // because clearing them frees those places again.
    void Record(Slider& s) {
        subscriptions.push_back(s.OnInit([this](Element* c, const Slider::Pages& p) {
            events.push_back("init " + c->Name() + " " + std::to_string(p.size()));
        }));
        subscriptions.push_back(s.Before([this](int i, Element* page, const Slider::Pages&) {
            events.push_back(Event("before", i, page));
        }));
        subscriptions.push_back(s.After([this](int i, Element* page, const Slider::Pages&) {
            events.push_back(Event("after", i, page));
        }));
        subscriptions.push_back(s.Finish([this](int i, Element* page, const Slider::Pages&) {
            events.push_back(Event("finish", i, page));
        }));
    }
    // Gives strings such as "after 1 Page1"; a null page is written as "none".
    static std::string Event(const char* what, int index, Element* page) {
        return std::string(what) + " " + std::to_string(index) + " " + (page ? page->Name() : "none");
    }

    // Passes frameSeconds on, so a test can change the frame rate for all its helpers by setting
    // that field.
    void Frame(int count = 1) { sim.RunFrames(count, frameSeconds); }
    void Seconds(double seconds) { sim.RunSeconds(seconds, frameSeconds); }
    double Now() const { return sim.Instance->Loop().Time(); }

    void Tap(float x, float y = PageY) {
        input.Tap({x, y});
        Frame(2);
    }
    // Press, move in steps of at most 15 units (one per frame), optionally release.
    void Drag(float fromX, float toX, bool release = true, float y = PageY) {
        input.PressAt({fromX, y});
        Frame(1);
        // Rounds up and takes at least one step: 300 to 200 is 100 units, so 7 steps of about
        // 14.3. Even a drag of no length sends one move.
        const int steps = std::max(1, static_cast<int>(std::ceil(std::fabs(toX - fromX) / 15)));
        for (int i = 1; i <= steps; ++i) {
            // Interpolated from the start, so the last step lands on toX exactly.
            input.MoveTo({fromX + (toX - fromX) * static_cast<float>(i) / static_cast<float>(steps), y});
            Frame(1);
        }
        if (release) {
            input.Release();
            Frame(1);
        }
    }
    // Longer than the moves tested here: a fade takes up to 0.5 s and a slide over one page about
    // 0.65 s at 60 frames per second.
    void Settle() { Seconds(1.5); }

    // Takes a child index of the container, which differs from the slider's page index once an
    // inactive child comes before the page.
    float X(int page) const { return container->Child(static_cast<size_t>(page))->LocalPosition().X; }
    float Alpha(int page) const {
        auto* group = container->Child(static_cast<size_t>(page))->GetComponent<platform::OpacityGroup>();
        // A page without an opacity group counts as fully visible.
        return group ? group->Alpha() : 1;
    }
    // Needs an OpacityGroup on the button, which Make does not add itself, so call it after the
    // slider has initialized.
    float ButtonAlpha(Element* button) const {
        return button->GetComponent<platform::OpacityGroup>()->Alpha();
    }
    std::string CounterText() const { return counter->GetComponent<platform::Text>()->GetText(); }
    // Every page where it rests when page index is shown (slide mode).
    void ExpectRestingOn(int index) {
        EXPECT_EQ(slider->TargetIndex(), index);
        EXPECT_EQ(slider->MoveMode(), Slider::Idle);
        for (int i = 0; i < slider->SlideCount(); ++i) {
            // With page 1 of 3 shown the pages lie at -328, 0 and 328. The tolerance of one unit
            // is needed because a slide ends within rounding of its target. Page indices serve as
            // child indices here, so all children must be active.
            EXPECT_NEAR(X(i), Width * static_cast<float>(i - index), 1.0f) << "page " << i;
        }
    }

    platform::SimPlatform sim;
    platform::Canvas canvas;
    platform::SimInput input;
    // Length of a simulated frame; tests that compare how far pages follow the pointer set it to
    // 1/30.
    double frameSeconds = 1.0 / 60;
    Element* frame = nullptr;
    Element* container = nullptr;
    Element* dots = nullptr;
    Element* counter = nullptr;
    Element* prev = nullptr;
    Element* next = nullptr;
    Slider* slider = nullptr;
    std::vector<std::string> events;
    // Declared last and so destroyed first, while the canvas with its sliders and the events list
    // the handlers write to still exist.
    std::vector<platform::CallbackSubscription> subscriptions;
};

TEST_F(SliderTest, InitializationLaysOutPagesDotsCounterAndButtons) {
    Slider& s = Make(5);
    ASSERT_TRUE(s.Initialized());
    EXPECT_TRUE(s.IsEnabled());
    EXPECT_EQ(s.SlideCount(), 5);
    EXPECT_FLOAT_EQ(s.SlideWidth(), Width);
    // Four page widths and 20 units more: 328 * 4 + 20 = 1332.
    EXPECT_FLOAT_EQ(s.SliderMaxWidth(), Width * 4 + 20);
    for (int i = 0; i < 5; ++i) {
        EXPECT_FLOAT_EQ(X(i), Width * static_cast<float>(i));
    }
    EXPECT_EQ(events, std::vector<std::string>{"init Carousel 5"});
    EXPECT_EQ(CounterText(), "1/5");

    // Five dots 20 units apart, centred on the carousel, and the position dot on the first.
    ASSERT_EQ(dots->ChildCount(), 6u);
    // 5 + 164 - 50 = 119, so the five dots stand at 119, 139, 159, 179 and 199.
    const float start = 20 * 0.25f + Width / 2 - 20 * 5 / 2.f;
    EXPECT_FLOAT_EQ(s.CirclesStartPosition(), start);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(dots->Child(i)->Name(), "SliderCircleEmpty");
        EXPECT_FLOAT_EQ(dots->Child(i)->LocalPosition().X, start + 20 * static_cast<float>(i));
    }
    EXPECT_EQ(dots->Child(5)->Name(), "SliderCircleFullWhite");
    EXPECT_FLOAT_EQ(dots->Child(5)->LocalPosition().X, start);
    // The row's dots sit symmetrically around the carousel's middle.
    const platform::Rect first = dots->Child(0)->WorldRect();
    const platform::Rect last = dots->Child(4)->WorldRect();
    // The frame's middle is 16 + 328 / 2 = 180 on the canvas; world rectangles are compared
    // because dots and frame have different parents.
    EXPECT_NEAR((first.X + last.XMax()) / 2, frame->WorldRect().Center().X, 0.01);

    // On the first page there is nothing to go back to, so the previous button is dimmed to 0.2.
    EXPECT_FLOAT_EQ(ButtonAlpha(prev), 0.2f);
    EXPECT_FLOAT_EQ(ButtonAlpha(next), 1);
}

TEST_F(SliderTest, TapsAdvanceOnePageFromTheFirstOneOn) {
    Slider& s = Make(3);
    events.clear();
    Tap(180);
    // The before event names the page being left, the after event the page chosen. Finish is still
    // missing because the settle has just begun.
    EXPECT_EQ(events, (std::vector<std::string>{"before 0 Page0", "after 1 Page1"}))
        << "after fires on release";
    EXPECT_EQ(s.MoveMode(), Slider::SettlingBySlide);
    EXPECT_EQ(CounterText(), "2/3");
    Settle();
    ExpectRestingOn(1);
    EXPECT_EQ(events.back(), "finish 1 Page1");

    Tap(180);
    Settle();
    ExpectRestingOn(2);
    events.clear();
    Tap(180);
    Settle();
    ExpectRestingOn(2);
    EXPECT_EQ(events, (std::vector<std::string>{"before 2 Page2", "after 2 Page2", "finish 2 Page2"}))
        << "a tap on the last page settles back in place";
}

TEST_F(SliderTest, ASlideSettleEndsWithinRoundingOfItsTargetWithoutSnapping) {
    Make(3);
    Tap(180);
    int frames = 0;
    // The limit of 200 frames keeps the loop from hanging if the settle does not end; the Idle
    // check below then fails.
    while (slider->MoveMode() == Slider::SettlingBySlide && frames < 200) {
        Frame(1);
        ++frames;
    }
    EXPECT_EQ(slider->MoveMode(), Slider::Idle);
    // What remains shrinks by the factor 0.84375 per frame: of 328 units about 11 are left after
    // 20 frames, and fewer than 0.5 after about 39.
    EXPECT_GT(frames, 20) << "each frame covers 15.625 % of the rest of the way";
    EXPECT_EQ(std::lround(X(0)), std::lround(-Width));
    EXPECT_LE(std::fabs(X(0) + Width), 0.5f);
    const float rest = X(0);
    Frame(5);
    // Exact equality is meant: once the slider is idle, no frame may move the pages, not even by
    // the fraction still missing.
    EXPECT_EQ(X(0), rest) << "the pages are not snapped further";
}

TEST_F(SliderTest, ARightDragGoesBackOnlyBeyondThreeTenthsOfAPage) {
    // At 30 frames per second the pages follow the finger exactly: delta / page count.
    frameSeconds = 1.0 / 30;
    // Expected is the page after the release; each case starts on page 1. "On" from page 1 of 2
    // has nowhere to go, so 1 is expected there too.
    struct Case {
        const char* Name;
        int Pages;
        float DragBy;
        bool FullScreen;
        int Expected;
    };
    for (const Case& c : {
             Case{"2 pages, 240 units: the page moves 120 (0.37 of a page), back", 2, 240, false, 0},
             Case{"2 pages, 180 units: the page moves 90 (0.27), on", 2, 180, false, 1},
             Case{"3 pages, 270 units: 90 (0.27), on", 3, 270, false, 2},
             Case{"2 pages, 240 units with the full-screen divisor: 80 (0.24), on", 2, 240, true, 1},
             Case{"3 pages, a left drag: on", 3, -200, false, 2},
         }) {
        // Removes the previous case's carousel and lets a frame pass, so that it does not receive
        // the next drag as well.
        canvas.Root().DestroyChildren();
        Frame(1);
        events.clear();
        Slider& s = Make(c.Pages, [&](Slider& sl) { sl.FullScreenMouseMoveNeeded = c.FullScreen; });
        // Starts on page 1 so that a drag to the right has a page to go back to.
        s.Go(1);
        Settle();
        ASSERT_EQ(s.TargetIndex(), 1) << c.Name;
        // Both starting points keep the pointer inside the frame, x 16 to 344: the longest right
        // drag goes from 60 to 330, the left one from 300 to 100.
        const float from = c.DragBy > 0 ? 60 : 300;
        // Still held, because the release starts the settle and the displacement could no longer
        // be read.
        Drag(from, from + c.DragBy, false);
        const float moved = X(1);
        // The page moves by the drag divided by the page count, plus one with
        // FullScreenMouseMoveNeeded: 240 / 2 = 120, but 240 / 3 = 80. Three tenths of a page are
        // 98.4 units, so the first goes back and the second does not.
        const float expected = c.DragBy / static_cast<float>(c.Pages + (c.FullScreen ? 1 : 0));
        EXPECT_NEAR(moved, expected, 0.5f) << c.Name;
        input.Release();
        Frame(1);
        Settle();
        EXPECT_EQ(s.TargetIndex(), std::min(c.Expected, c.Pages - 1)) << c.Name;
        ExpectRestingOn(s.TargetIndex());
    }
}

TEST_F(SliderTest, PagesStopFollowingAtTheEndsOfTheDragRange) {
    frameSeconds = 1.0 / 30;
    Make(3);
    // Without the stop, 300 units over three pages would move page 0 by 100.
    Drag(40, 340, false);
    EXPECT_LT(X(0), 20) << "page 0 never passes 20 units right of its rest";
    // The lower bound shows that the page did follow before it stopped.
    EXPECT_GT(X(0), 20 - 15);
    input.Release();
    Frame(1);
    Settle();
    ExpectRestingOn(1); // a small right drag on the first page advances
}

TEST_F(SliderTest, ASinglePageDoesNotFollowThePointer) {
    Slider& s = Make(1);
    events.clear();
    // Held for 150 units, a distance that would visibly move a carousel of several pages.
    Drag(100, 250, false);
    EXPECT_EQ(s.MoveMode(), Slider::Idle);
    EXPECT_FLOAT_EQ(X(0), 0);
    EXPECT_TRUE(events.empty()) << "no before event";
    EXPECT_FLOAT_EQ(ButtonAlpha(next), 0.2f) << "a single page shows the next button dimmed";
}

TEST_F(SliderTest, ADragReleasedOutsideLeavesThePagesUntilTheNextReleaseOverIt) {
    frameSeconds = 1.0 / 30;
    Slider& s = Make(3);
    events.clear();
    input.PressAt({300, PageY});
    Frame(1);
    // Six moves, 90 units to the left in all; over three pages that displaces them by about 30.
    for (float x = 285; x >= 210; x -= 15) {
        input.MoveTo({x, PageY});
        Frame(1);
    }
    input.MoveTo({210, 150}); // off the carousel, still on the screen
    Frame(1);
    const float displaced = X(0);
    EXPECT_LT(displaced, -20);
    // The pointer is at y 150, outside the frame's 300 to 500, so this release does not choose a
    // page and neither after nor finish follows.
    input.Release();
    Frame(1);
    Settle();
    EXPECT_EQ(s.MoveMode(), Slider::Idle);
    EXPECT_FLOAT_EQ(X(0), displaced) << "the pages stay where the drag left them";
    EXPECT_EQ(events, std::vector<std::string>{"before 0 Page0"});

    // The displaced pages are settled by this tap's release, which goes on from page 0 to page 1.
    Tap(180);
    Settle();
    ExpectRestingOn(1);
}

TEST_F(SliderTest, AFingerLeavingTheScreenStopsTheDrag) {
    frameSeconds = 1.0 / 30;
    Slider& s = Make(3);
    input.PressAt({200, PageY});
    Frame(1);
    input.MoveTo({150, PageY});
    Frame(1);
    EXPECT_EQ(s.MoveMode(), Slider::FollowingPointer);
    input.MoveTo({0, PageY}); // still held, at the screen's edge
    Frame(1);
    // Reaching x = 0 ends the drag although the button is still down.
    EXPECT_EQ(s.MoveMode(), Slider::Idle);
    const float left = X(0);
    // Back over the carousel with the same press held: coming back must not resume the drag.
    input.MoveTo({100, PageY});
    Frame(2);
    EXPECT_FLOAT_EQ(X(0), left) << "the pages no longer follow";
    input.Release(); // over the carousel: this release settles them
    Frame(1);
    Settle();
    ExpectRestingOn(1);
}

TEST_F(SliderTest, DisablingAtRestSettlesOnePageFurtherWithoutEvents) {
    Slider& s = Make(5);
    s.Go(2);
    Settle();
    ExpectRestingOn(2);
    events.clear();
    // Switching off goes through a settle, and from rest that settle moves on: page 2 becomes page
    // 3. Callers that need the page to stay have to allow for this.
    s.SetAvailabilityTo(false, false);
    EXPECT_FALSE(s.IsEnabled());
    EXPECT_TRUE(s.PerFrameProcessing()) << "the settle still runs";
    Settle();
    ExpectRestingOn(3);
    EXPECT_TRUE(events.empty()) << "neither after nor finish fires while disabled";
    EXPECT_FALSE(s.PerFrameProcessing()) << "the per-frame step stops with the settle";
    // A disabled slider ignores the pointer, so the page stays at 3.
    Tap(180);
    Settle();
    ExpectRestingOn(3);

    s.InitializeIfNeeded(true); // an initialized carousel is only made available again
    EXPECT_TRUE(s.IsEnabled());
    EXPECT_EQ(s.TargetIndex(), 3);
    EXPECT_TRUE(s.PerFrameProcessing());
    // Longer than the 0.3 s button fade; on page 3 of 5 moves both ways are possible, so both
    // buttons end at full opacity.
    Seconds(0.4);
    EXPECT_FLOAT_EQ(ButtonAlpha(prev), 1);
    EXPECT_FLOAT_EQ(ButtonAlpha(next), 1);
    Tap(180);
    Settle();
    ExpectRestingOn(4);
    EXPECT_EQ(events.back(), "finish 4 Page4");
}

TEST_F(SliderTest, DisablingAFreshCarouselKeepsItOnPageZero) {
    Slider& s = Make(5);
    // The same call as in the test before, but with no move since initialization: here it does not
    // advance.
    s.SetAvailabilityTo(false, false);
    Settle();
    ExpectRestingOn(0);
}

TEST_F(SliderTest, ButtonsMoveFadeAndShowWhereMovesArePossible) {
    Slider& s = Make(3);
    events.clear();
    input.Tap(next->WorldRect().Center());
    Frame(2);
    EXPECT_EQ(s.TargetIndex(), 1);
    EXPECT_TRUE(s.DisableClickEvents()) << "pointer input waits for the move";
    EXPECT_EQ(CounterText(), "2/3");
    EXPECT_EQ(events, (std::vector<std::string>{"after 1 Page1"})) << "a button move fires no before event";
    // Just past the fade of 0.3 s, so the opacity can be compared exactly.
    Seconds(0.35);
    EXPECT_FLOAT_EQ(ButtonAlpha(prev), 1) << "fades to full over 0.3 s";
    Settle();
    EXPECT_TRUE(prev->GetComponent<platform::Button>()->Interactable());

    input.Tap(next->WorldRect().Center());
    Frame(2);
    Settle();
    ExpectRestingOn(2);
    EXPECT_FLOAT_EQ(ButtonAlpha(next), 0.2f);
    EXPECT_TRUE(next->GetComponent<platform::Button>()->Interactable())
        << "enabled; a refused move does nothing";
    // A refused button move fires no events at all, unlike a tap on the last page, which fires
    // before, after and finish for that same page.
    events.clear();
    input.Tap(next->WorldRect().Center());
    Frame(2);
    Settle();
    ExpectRestingOn(2);
    EXPECT_TRUE(events.empty());

    input.Tap(prev->WorldRect().Center());
    Frame(2);
    Settle();
    ExpectRestingOn(1);
    s.First();
    Settle();
    ExpectRestingOn(0);
    EXPECT_FLOAT_EQ(ButtonAlpha(prev), 0.2f);
    // Goes from page 0 straight to page 2, not one page at a time.
    s.Last();
    Settle();
    ExpectRestingOn(2);
}

TEST_F(SliderTest, MovesAreRefusedWhileOneRuns) {
    Slider& s = Make(5);
    s.Go(1);
    // Dropped, not queued: after the settle the carousel still rests on page 1.
    s.Go(3);
    EXPECT_EQ(s.TargetIndex(), 1);
    Tap(180);
    EXPECT_EQ(s.TargetIndex(), 1) << "pointer input is ignored during a programmatic move";
    Settle();
    ExpectRestingOn(1);
    // An index beyond the end is limited to the last page, here 4.
    s.Go(99);
    Settle();
    ExpectRestingOn(4);
}

TEST_F(SliderTest, AutomaticAdvanceWaitsForQuietAndWraps) {
    Slider& s = Make(3, [](Slider& sl) { sl.AutoSlideInterval = 2; });
    // The pointer rests at the canvas corner (0, 0), as before any touch: that is no drag.
    Seconds(1.9);
    EXPECT_EQ(s.TargetIndex(), 0);
    // 1.9 s and 0.2 s lie on either side of the 2 s interval, so the advance must fall between the
    // two checks.
    Seconds(0.2);
    EXPECT_EQ(s.TargetIndex(), 1);
    Settle(); // settle frames count as activity
    const double settled = Now();
    // Runs to the moment of the advance; the time limit ends the loop if none comes.
    while (s.TargetIndex() == 1 && Now() < settled + 5) {
        Frame(1);
    }
    // Separates two ways of counting. Measured from the start of the move, the advance would come
    // less than 0.5 s after this point, since Settle has already used 1.5 of the 2 s; measured
    // from the end of the settle, it takes about one second.
    EXPECT_GT(Now() - settled, 0.5) << "the next advance waits two seconds after the settle";
    EXPECT_EQ(s.TargetIndex(), 2);
    while (s.TargetIndex() == 2 && Now() < settled + 10) {
        Frame(1);
    }
    EXPECT_EQ(s.TargetIndex(), 0) << "wraps from the last page to the first";
}

TEST_F(SliderTest, AnyPressRestartsTheAutomaticAdvanceWait) {
    Slider& s = Make(3, [](Slider& sl) { sl.AutoSlideInterval = 2; });
    Seconds(1.5);
    input.PressAt({180, 150}); // anywhere, here below the carousel
    Frame(1);
    // 3 s have passed without an advance although the interval is 2 s: the held press keeps the
    // wait from running out.
    Seconds(1.5);
    EXPECT_EQ(s.TargetIndex(), 0);
    input.Release();
    Frame(1);
    // The full wait starts again at the release: nothing after 1.9 s, an advance by 2.1 s.
    Seconds(1.9);
    EXPECT_EQ(s.TargetIndex(), 0);
    Seconds(0.2);
    EXPECT_EQ(s.TargetIndex(), 1);
}

TEST_F(SliderTest, AutomaticAdvanceIsOffBelowOneSecond) {
    // Zero and a negative interval both mean no automatic advance; neither may be taken as one
    // that is already over.
    for (int interval : {0, -3}) {
        canvas.Root().DestroyChildren();
        Frame(1);
        Slider& quiet = Make(3, [interval](Slider& sl) { sl.AutoSlideInterval = interval; });
        Seconds(5);
        EXPECT_EQ(quiet.TargetIndex(), 0) << interval;
    }
}

TEST_F(SliderTest, ForcedOffButtonsStopProgrammaticMovesButNotDragging) {
    Slider& s = Make(3, [](Slider& sl) { sl.AutoSlideInterval = 3; });
    s.ForceDisableButtons();
    Seconds(0.4);
    EXPECT_FLOAT_EQ(ButtonAlpha(prev), 0.2f);
    EXPECT_FLOAT_EQ(ButtonAlpha(next), 0.2f);
    EXPECT_FALSE(next->GetComponent<platform::Button>()->Interactable());
    s.Next();
    s.Go(2);
    input.Tap(next->WorldRect().Center());
    // With the 0.4 s above this makes 3.4 s, past the interval of 3, so an automatic advance would
    // have shown by now.
    Seconds(3);
    EXPECT_EQ(s.TargetIndex(), 0) << "no button, Go or automatic advance";
    // A pointer gesture still turns the page; ForceDisableButtons stops the buttons, Next, Go and
    // the automatic advance.
    Tap(180);
    Settle();
    ExpectRestingOn(1);
    EXPECT_FLOAT_EQ(ButtonAlpha(next), 0.2f) << "still shown as off";
}

TEST_F(SliderTest, AnEmptyContainerSwitchesDraggingOffForGood) {
    Make(0);
    // Initializing without pages clears this public field, and a later Initialize leaves it
    // cleared although it finds three pages.
    EXPECT_FALSE(slider->MouseMoveAllowed);
    EXPECT_EQ(slider->SlideCount(), 0);
    for (int i = 0; i < 3; ++i) {
        Element* page = container->AddChild("Late" + std::to_string(i));
        page->SetAnchors({0, 0}, {1, 1});
        page->SetSizeDelta({0, 0});
        page->AddComponent<platform::Image>();
    }
    slider->Initialize(true, true);
    EXPECT_EQ(slider->SlideCount(), 3);
    EXPECT_FALSE(slider->MouseMoveAllowed);
    // Neither gesture has an effect while MouseMoveAllowed is false; Go below still works.
    Tap(180);
    Drag(300, 100);
    Settle();
    EXPECT_EQ(slider->TargetIndex(), 0);
    EXPECT_FLOAT_EQ(X(0), 0);
    slider->Go(2);
    Settle();
    ExpectRestingOn(2);
}

TEST_F(SliderTest, InactiveChildrenAreNeitherPagesNorDots) {
    Slider& s = Make(4, {}, {true, true, false, true});
    EXPECT_EQ(s.SlideCount(), 3);
    EXPECT_EQ(dots->ChildCount(), 4u);
    // Child 3 is the third active page, index 2, so it stands at 328 * 2 = 656 and the inactive
    // child leaves no gap.
    EXPECT_FLOAT_EQ(X(3), Width * 2) << "placed by its count among the active pages";
    ASSERT_EQ(s.GetSlides().size(), 3u);
    EXPECT_EQ(s.GetSlides()[2]->Name(), "Page3");
    // Go counts active pages, X counts children: page index 2 here is child 3.
    s.Go(2);
    Settle();
    EXPECT_NEAR(X(3), 0, 1);
    EXPECT_EQ(CounterText(), "3/3");
}

TEST_F(SliderTest, InactivePagesCanBeHiddenAroundTheCurrentOne) {
    Slider& s = Make(3);
    s.Go(1);
    Settle();
    s.SetInactiveSlidesVisibilityTo(false);
    // Works on the children's own active flags, so the hidden pages are switched off and not
    // merely moved out of view.
    EXPECT_FALSE(container->Child(0)->ActiveSelf());
    EXPECT_TRUE(container->Child(1)->ActiveSelf());
    EXPECT_FALSE(container->Child(2)->ActiveSelf());
    s.SetInactiveSlidesVisibilityTo(true);
    EXPECT_TRUE(container->Child(0)->ActiveSelf());
}

TEST_F(SliderTest, ThePositionDotDimsWhileDraggingAndLandsOnItsSlot) {
    // One color string tints the position dot and the buttons alike.
    Slider& s = Make(5, [](Slider& sl) { sl.SetUIColorTo = "#8a6a33"; });
    Element* dot = s.CurrentCircle();
    ASSERT_NE(dot, nullptr);
    EXPECT_EQ(dot->GetComponent<platform::Image>()->GetColor(), *platform::Color::ParseHtml("#8a6a33"));
    EXPECT_EQ(prev->GetComponent<platform::Image>()->GetColor(), *platform::Color::ParseHtml("#8a6a33"));
    // The pointer stays down because the dimming is checked during the drag.
    Drag(300, 200, false);
    EXPECT_LT(s.CurrentCircleCanvas()->Alpha(), 0.9f);
    input.Release();
    Frame(1);
    Settle();
    // Slot 1 lies one dot distance from the start: 119 + 20 = 139.
    EXPECT_FLOAT_EQ(dot->LocalPosition().X, s.CirclesStartPosition() + 20);
    EXPECT_NEAR(s.CurrentCircleCanvas()->Alpha(), 1, 1e-2);
}

TEST_F(SliderTest, FadeModeStacksThePagesAndFadesTheNewOneIn) {
    Slider& s = Make(3, [](Slider& sl) { sl.UseFadeAnimation = true; });
    EXPECT_FLOAT_EQ(X(0), 0);
    EXPECT_FLOAT_EQ(Alpha(0), 1);
    for (int i : {1, 2}) {
        // In fade mode waiting pages are stacked at 100 units with opacity 0 instead of standing
        // side by side.
        EXPECT_FLOAT_EQ(X(i), 100) << i;
        EXPECT_FLOAT_EQ(Alpha(i), 0) << i;
    }
    const double start = Now();
    s.Next();
    EXPECT_EQ(s.MoveMode(), Slider::SettlingByFade);
    // Next places the entering page at 200 at once, before any frame runs.
    EXPECT_FLOAT_EQ(X(1), 200) << "enters from the right";
    Frame(10);
    EXPECT_GT(Alpha(1), 0);
    EXPECT_LT(Alpha(0), 1);
    while (s.MoveMode() != Slider::Idle && Now() < start + 2) {
        Frame(1);
    }
    // The limit is the 0.5 s fade, one frame because the end is noticed at a frame boundary, and a
    // little for rounding.
    EXPECT_LE(Now() - start, 0.5 + 1.0 / 60 + 1e-9) << "a fade lasts at most half a second";
    EXPECT_FLOAT_EQ(Alpha(1), 1);
    EXPECT_FLOAT_EQ(Alpha(0), 0);
    EXPECT_NEAR(X(0), -200, 1) << "the page left slides out to the left";
    EXPECT_EQ(events.back(), "finish 1 Page1");

    s.Prev();
    // The side depends on the direction: 200 when going forward, -200 when going back.
    EXPECT_FLOAT_EQ(X(0), -200) << "going back, the page enters from the left";
    Settle();
    EXPECT_FLOAT_EQ(Alpha(0), 1);
    EXPECT_FLOAT_EQ(Alpha(1), 0);
}

TEST_F(SliderTest, FadeModeDragsFadeOutThePageTheyLeave) {
    Slider& s = Make(4, [](Slider& sl) { sl.UseFadeAnimation = true; });
    s.Go(1);
    Settle();
    Tap(180);
    Settle();
    ASSERT_EQ(s.TargetIndex(), 2);
    Tap(180);
    Settle();
    ASSERT_EQ(s.TargetIndex(), 3);
    // Checks all four pages, so one passed earlier and left partly visible would be found too.
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(Alpha(i), i == 3 ? 1 : 0) << "page " << i;
    }
}

// Every settle in fade mode ends with the page it chose fully shown at its place, also when that
// is the page shown before: a tap on a single page, a drag on the last page, the first tap
// of a fresh carousel, a re-initialization during a fade, and an inactive first child.
TEST_F(SliderTest, FadeModeAlwaysEndsOnAVisiblePage) {
    struct Case {
        const char* Name;
        int Pages;
        std::vector<bool> Active;
        std::function<void(Slider&)> Act;
        // A child index, so it also counts inactive children.
        int Shown; // child index of the page that must be visible
    };
    const std::vector<Case> cases = {
        {"a tap on a single page", 1, {}, [this](Slider&) { Tap(180); }, 0},
        {"the first tap of a fresh carousel", 3, {}, [this](Slider&) { Tap(180); }, 1},
        {"a left drag on the last page",
         3,
         {},
         [this](Slider& s) {
             s.Last();
             Settle();
             // 60 units to the left with no page after this one: the target stays page 2, which
             // must not be faded out as the page being left.
             Drag(300, 240);
         },
         2},
        {"a tap, then a tap on the last page",
         2,
         {},
         [this](Slider&) {
             Tap(180);
             Settle();
             Tap(180);
         },
         1},
        {"re-initialized during a fade",
         3,
         {},
         [this](Slider& s) {
             s.Next();
             // Five frames are about 0.08 s of a 0.5 s fade, so Initialize meets two half-visible
             // pages.
             Frame(5);
             s.Initialize(true, true);
         },
         0},
        {"an inactive first child", 3, {false, true, true}, [](Slider&) {}, 1},
        {"an inactive first child, then a tap", 3, {false, true, true}, [this](Slider&) { Tap(180); }, 2},
    };
    for (const Case& c : cases) {
        canvas.Root().DestroyChildren();
        Frame(1);
        Slider& s = Make(
            c.Pages, [](Slider& sl) { sl.UseFadeAnimation = true; }, c.Active);
        c.Act(s);
        Settle();
        EXPECT_EQ(s.MoveMode(), Slider::Idle) << c.Name;
        for (int i = 0; i < c.Pages; ++i) {
            // Inactive children are not pages, so their opacity says nothing.
            if (!container->Child(static_cast<size_t>(i))->ActiveSelf()) {
                continue;
            }
            EXPECT_FLOAT_EQ(Alpha(i), i == c.Shown ? 1 : 0) << c.Name << ", page " << i;
        }
        EXPECT_NEAR(X(c.Shown), 0, 1) << c.Name;
    }
}

TEST_F(SliderTest, TheFirstSwipeAfterAnInitializationDecidesThePage) {
    Slider& s = Make(3);
    Drag(300, 200);
    Settle();
    ExpectRestingOn(1);

    // Returns to page 0 with the same pages; the swipe that follows must count like the first one
    // on a new carousel.
    s.Initialize(true, true);
    Frame(1);
    ExpectRestingOn(0);
    Drag(300, 200);
    Settle();
    ExpectRestingOn(1); // the swipe after a re-initialization counts too
}

// A handler of the after event that switches the carousel off (as a view does while it swaps the
// content a page stands for) leaves the settle on the page the gesture chose.
TEST_F(SliderTest, DisablingFromTheAfterEventKeepsThePageTheGestureChose) {
    for (bool fade : {false, true}) {
        canvas.Root().DestroyChildren();
        Frame(1);
        // These subscriptions belong to the carousel just destroyed; they are dropped before Make
        // records the new one.
        subscriptions.clear();
        Slider& s = Make(3, [fade](Slider& sl) { sl.UseFadeAnimation = fade; });
        // Make's recorder holds the one place for the after event; it must be released, or the
        // handler below would be refused.
        subscriptions.clear();
        auto off = s.After([&s](int, Element*, const Slider::Pages&) { s.SetAvailabilityTo(false, false); });
        Drag(300, 200);
        Settle();
        // Disabling at rest adds a page, but here the gesture has already chosen page 1, so the
        // result must be 1 and not 2.
        EXPECT_EQ(s.TargetIndex(), 1) << (fade ? "fade" : "slide");
        EXPECT_FALSE(s.IsEnabled());
        if (fade) {
            EXPECT_FLOAT_EQ(Alpha(1), 1);
            EXPECT_FLOAT_EQ(Alpha(0), 0);
        } else {
            ExpectRestingOn(1);
        }
        // Without this, the handler would switch the slider off again in the next swipe.
        off.Reset();
        s.SetAvailabilityTo(true, false);
        Drag(300, 200);
        Settle();
        EXPECT_EQ(s.TargetIndex(), 2) << "it goes on from there";
    }
}

// A tap on a page's button is the button's: the carousel stays on the page; a drag that starts
// on the button still turns the page.
TEST_F(SliderTest, ATapOnAPagesButtonLeavesThePageWhereItIs) {
    Make(3);
    Element* open = container->Child(1)->AddChild("Open");
    open->SetAnchors({0, 0}, {1, 1});
    // The button is 100 units smaller than the page in both directions, 228 by 100, so Tap(180)
    // hits it.
    open->SetSizeDelta({-100, -100});
    open->AddComponent<platform::Image>();
    int clicks = 0;
    auto* button = open->AddComponent<platform::Button>();
    auto click = button->AddClickHandler([&clicks] { ++clicks; });
    Drag(300, 200);
    Settle();
    ExpectRestingOn(1);
    Tap(180);
    Settle();
    EXPECT_EQ(clicks, 1);
    ExpectRestingOn(1);
    Drag(200, 100);
    Settle();
    // The press began on the button, but it became a drag, so no second click is counted.
    EXPECT_EQ(clicks, 1);
    ExpectRestingOn(2);
}

TEST_F(SliderTest, TheMenuCoveringTheCarouselTakesThePress) {
    Make(3);
    events.clear();
    // Added to the root last, so its panel lies over the carousel and takes the press.
    Element* menu = canvas.Root().AddChild("MenuView");
    menu->SetAnchors({0, 0}, {1, 1});
    menu->SetSizeDelta({0, 0});
    Element* panel = menu->AddChild("Panel");
    panel->SetAnchors({0, 0}, {1, 1});
    panel->SetSizeDelta({0, 0});
    panel->AddComponent<platform::Image>();
    Drag(300, 200);
    Settle();
    ExpectRestingOn(0);
    // Not even a before event: the carousel did not notice the press.
    EXPECT_TRUE(events.empty());
    menu->SetActive(false);
    // With the menu inactive the same place reaches the carousel again.
    Tap(180);
    Settle();
    ExpectRestingOn(1);
}

TEST_F(SliderTest, EventRegistrationsAreOnePerEventAndFailingCallbacksAreLogged) {
    // Created before the slider, so messages from initialization onward are captured.
    platform::LogCapture log;
    Slider& s = Make(3);
    // Record already holds the after event, so this registration is refused and logged. The
    // handler throws so that a call to it would leave a trace.
    auto second = s.After([](int, Element*, const Slider::Pages&) { throw std::runtime_error("second"); });
    EXPECT_TRUE(log.Contains("Slider - After event cant assigned: "));
    auto init = s.OnInit([](Element*, const Slider::Pages&) {});
    auto before = s.Before([](int, Element*, const Slider::Pages&) {});
    auto finish = s.Finish([](int, Element*, const Slider::Pages&) {});
    EXPECT_TRUE(log.Contains("Slider - OnInit event cant assigned: "));
    EXPECT_TRUE(log.Contains("Slider - Before event cant assigned: "));
    EXPECT_TRUE(log.Contains("Slider - Finish event cant assigned: "));
    s.Next();
    Settle();
    EXPECT_EQ(events, (std::vector<std::string>{"init Carousel 3", "after 1 Page1", "finish 1 Page1"}))
        << "the first callbacks stay";

    // A carousel whose callbacks fail still settles.
    canvas.Root().DestroyChildren();
    Frame(1);
    // Built by hand because Make would register its recorders first and leave no place for the
    // failing handlers. No dots, counter or buttons are set, so the slider has to manage without
    // them.
    frame = Box(canvas.Root(), "Frame2", {16, 300, Width, 200}, {0.5f, 0.5f});
    container = frame->AddChild("Other");
    container->SetAnchors({0, 0}, {1, 1});
    container->SetSizeDelta({0, 0});
    for (int i = 0; i < 2; ++i) {
        Element* page = container->AddChild("P" + std::to_string(i));
        page->SetAnchors({0, 0}, {1, 1});
        page->SetSizeDelta({0, 0});
        page->AddComponent<platform::Image>();
    }
    Slider* failing = container->AddComponent<Slider>();
    auto fail = [](int, Element*, const Slider::Pages&) { throw std::runtime_error("boom"); };
    subscriptions.push_back(
        failing->OnInit([](Element*, const Slider::Pages&) { throw std::runtime_error("boom"); }));
    subscriptions.push_back(failing->Before(fail));
    subscriptions.push_back(failing->After(fail));
    subscriptions.push_back(failing->Finish(fail));
    // Initialization runs in this frame and calls the throwing init handler; its exception is
    // logged and must not stop the setup.
    Frame(1);
    EXPECT_TRUE(log.Contains("Slider - InitEventTriggerer failed: boom"));
    Tap(180);
    Settle();
    Tap(180);
    Settle();
    EXPECT_TRUE(log.Contains("Slider - BeforeEventTriggerer failed: boom"));
    EXPECT_TRUE(log.Contains("Slider - AfterEvent failed: boom"));
    EXPECT_TRUE(log.Contains("Slider - FinishEvent failed: boom"));
    // The first tap goes to page 1; the second has no further page of the two and stays there.
    EXPECT_EQ(failing->TargetIndex(), 1);
    EXPECT_EQ(failing->MoveMode(), Slider::Idle);
}

TEST_F(SliderTest, ASimulatedPressSettlesOnTheNextReleaseWhereverItIs) {
    Slider& s = Make(4);
    Tap(180);
    Settle();
    // Leads to page 2 by way of the disabling settle: the tap went to page 1, and switching off
    // adds one.
    s.SetAvailabilityTo(false, false);
    Settle();
    ASSERT_EQ(s.TargetIndex(), 2);
    // Pressed while the slider is off and kept down, so the slider is switched on in the middle of
    // a press.
    input.PressAt({120, 150}); // below the carousel
    Frame(1);
    events.clear();
    // The second argument makes the slider treat the moment as a press on itself, so it follows
    // the pointer at once.
    s.SetAvailabilityTo(true, true);
    EXPECT_TRUE(s.ForceClickCalled());
    EXPECT_EQ(s.MoveMode(), Slider::FollowingPointer);
    // Released at y 150, outside the frame. An ordinary drag would stay unsettled there; the
    // simulated press goes on from page 2 to page 3.
    input.Release();
    Frame(1);
    EXPECT_FALSE(s.ForceClickCalled());
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front(), "after 3 Page3") << "settled without the over-slider test";
    Settle();
    ExpectRestingOn(3);
}

TEST_F(SliderTest, ReinitializingRebuildsPagesAndDotsAndReturnsToPageZero) {
    Slider& s = Make(4);
    s.Go(3);
    Settle();
    container->Child(3)->Destroy();
    // Lets the destroyed child leave the container before Initialize counts the pages.
    Frame(1);
    s.Initialize(true, true);
    Frame(1);
    EXPECT_EQ(s.SlideCount(), 3);
    EXPECT_EQ(s.TargetIndex(), 0);
    ExpectRestingOn(0);
    // Three dots and the position dot. Had the old five stayed, there would be nine.
    EXPECT_EQ(dots->ChildCount(), 4u) << "the old dots are gone";
    EXPECT_EQ(CounterText(), "1/3");
    // The buttons must still work after the second initialization.
    input.Tap(next->WorldRect().Center());
    Frame(2);
    Settle();
    ExpectRestingOn(1);
}

TEST_F(SliderTest, APressDuringASettleHoldsThePagesAndItsReleaseMovesOnAgain) {
    Slider& s = Make(3);
    Tap(180);
    // Few enough frames to catch the slide midway, with page 1 still roughly 100 units from its
    // rest.
    Frame(5);
    ASSERT_EQ(s.MoveMode(), Slider::SettlingBySlide);
    input.PressAt({180, PageY});
    Frame(1);
    const float held = X(1);
    EXPECT_GT(held, 10) << "caught on its way";
    EXPECT_EQ(s.MoveMode(), Slider::FollowingPointer);
    Frame(5);
    // The press stops the settle, and a pointer that does not move leaves the pages where they
    // were caught.
    EXPECT_FLOAT_EQ(X(1), held);
    // Chooses from the settle's target, page 1, and not from the page it started on, so the result
    // is page 2.
    input.Release();
    Frame(1);
    Settle();
    ExpectRestingOn(2); // two quick taps move two pages
}

} // namespace
