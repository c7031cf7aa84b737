/*
 * Drives the slider widget through simulated frames and pointer input and checks where its
 * content, dots and arrows end up. The fixture builds a slider in two phases, settings before it
 * wakes and slides before it starts, and keeps pointers to the latest one for its helpers. A test
 * then steps, drags or taps, lets simulated time pass, and compares the current index, the content
 * offset and the recorded slide events. Nothing moves unless frames are run, so each expectation
 * depends on the frames before it. Tests that build several sliders first empty the canvas and run
 * a frame.
 */
#include "app/widgets/Slider2.h"

#include "app/widgets/SliderControllers.h"
#include "platform/core/Log.h"
#include "platform/scene/TemplateLibrary.h"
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
#include <functional>
#include <memory>
#include <string>
#include <vector>

using guide::Slider2;
using platform::Element;
using platform::Vec2;

namespace {

// Offset of the slider's corner on the canvas. Pointer positions and expected world positions are
// worked out from it, so moving the slider means checking the literal x values in the drag paths
// too.
constexpr float ViewX = 30;
constexpr float ViewY = 100;

platform::PicturePtr Picture(int w, int h) {
    return std::make_shared<platform::Picture>(w, h);
}

// A content slider built from the widget's own layout at (30, 100) on a 360 × 640 canvas.
class Slider2Test : public ::testing::Test {
protected:
    // The controllers are registered here, before a test can instantiate the layout template.
    Slider2Test() : input(canvas.GetInput()) { guide::RegisterSliderControllers(); }

    // configure runs before the widget wakes (its settings), fill after it initialized and before
    // it starts (its first slides); the start lays them out.
    Slider2& Make(std::function<void(Slider2&)> configure, std::function<void(Slider2&)> fill,
                  Vec2 size = {300, 200}) {
        holder = canvas.Root().AddChild("Holder");
        holder->SetAnchors({0, 0}, {1, 1});
        holder->SetSizeDelta({0, 0});
        // Adding the component under an inactive parent keeps it asleep, which gives configure its
        // chance to set fields. Activating the holder below wakes it with those settings in place.
        holder->SetActive(false);
        root = platform::Templates::Instantiate("Slider2Layout", *holder);
        // With both anchors on one corner and the pivot there too, the size delta is the slider's
        // real size and the anchored position is its corner. A stretched anchor would add the
        // parent's size to it.
        root->SetAnchors({0, 0}, {0, 0});
        root->SetPivot({0, 0});
        root->SetSizeDelta(size);
        root->SetAnchoredPosition({ViewX, ViewY});
        slider = root->AddComponent<Slider2>();
        if (configure) {
            configure(*slider);
        }
        holder->SetActive(true);
        // The handlers go in before fill, so they are in place when the first frame starts the
        // slider. They read the slider member through Event, which therefore has to be assigned by
        // now.
        slider->OnBeforeSlide([this](Element* s, int i) { events.push_back(Event("before", s, i)); });
        slider->OnAfterSlide([this](Element* s, int i) { events.push_back(Event("after", s, i)); });
        if (fill) {
            fill(*slider);
        }
        // This frame starts the widget and lays out its slides; until it has run, sizes and
        // positions cannot be checked.
        Frame(1);
        return *slider;
    }
    // n text slides.
    Slider2& MakeTexts(int n, std::function<void(Slider2&)> configure = {}, Vec2 size = {300, 200}) {
        return Make(
            configure,
            [n](Slider2& s) {
                for (int i = 0; i < n; ++i) {
                    s.AddSimpleCenterText("Slide " + std::to_string(i));
                }
            },
            size);
    }
    // Turns a callback into text such as "before 0". The slide passed is looked up in the current
    // list, and the text gets a "(wrong slide)" suffix if its place differs from the index passed,
    // so comparing strings checks both arguments. A slide that is not in the list leaves the place
    // at -1 and is flagged as well.
    std::string Event(const char* what, Element* slide, int index) {
        const auto slides = slider->Slides();
        int at = -1;
        for (size_t i = 0; i < slides.size(); ++i) {
            if (slides[i] == slide) {
                at = static_cast<int>(i);
            }
        }
        return std::string(what) + " " + std::to_string(index) + (at == index ? "" : " (wrong slide)");
    }

    // Both helpers read frameSeconds at the time of the call, so a test can change the frame rate
    // by setting that field.
    void Frame(int count = 1) { sim.RunFrames(count, frameSeconds); }
    void Seconds(double seconds) { sim.RunSeconds(seconds, frameSeconds); }
    double Now() const { return sim.Instance->Loop().Time(); }
    // Goes negative as the slider advances: with slides 300 wide, resting on slide 2 reads -600.
    float ContentX() const { return slider->SlidesContainer()->AnchoredPosition().X; }
    float Mid() const { return ViewY + root->Height() / 2; }

    // Presses at fromX, moves to toX over frames of at most 12 units, releases.
    void Drag(float fromX, float toX, float y = -1) {
        y = y < 0 ? Mid() : y;
        input.PressAt({fromX, y});
        Frame(1);
        const int steps = std::max(2, static_cast<int>(std::ceil(std::fabs(toX - fromX) / 12)));
        for (int i = 1; i <= steps; ++i) {
            input.MoveTo({fromX + (toX - fromX) * static_cast<float>(i) / static_cast<float>(steps), y});
            Frame(1);
        }
        input.Release();
        Frame(1);
    }
    // Presses at the first point and moves through the others, one frame each, then releases.
    void DragPath(std::vector<float> xs) {
        // The path needs at least one point. All points lie at half the slider's height, so only
        // horizontal movement is tested.
        input.PressAt({xs.front(), Mid()});
        Frame(1);
        for (size_t i = 1; i < xs.size(); ++i) {
            input.MoveTo({xs[i], Mid()});
            Frame(1);
        }
        input.Release();
        Frame(1);
    }
    // Takes index steps forward from the current slide, so it reaches that index only when started
    // from the first one. The 0.4 s wait outlasts the 0.3 s glide, so every step ends before the
    // next begins.
    void GoTo(int index) {
        for (int i = 0; i < index; ++i) {
            slider->Next();
            Seconds(0.4);
        }
    }
    // slideWidth is the width of one slide, not of the view: with three visible in 300 units it is
    // 100. The index changes as soon as a step begins, so it takes the glide flag and the offset
    // to prove that the content has arrived.
    void ExpectRestingOn(int index, float slideWidth) {
        EXPECT_EQ(slider->LastAutoSlideIndex(), index);
        EXPECT_FALSE(slider->Gliding());
        EXPECT_FLOAT_EQ(ContentX(), -slideWidth * static_cast<float>(index));
    }
    // 0 is the arrow that goes back and 1 the one that goes on. The lookup relies on the arrow bar
    // being the root's third child in the layout.
    Element* Arrow(int which) const { return root->Child(2)->Child(static_cast<size_t>(which)); }
    // Needs an opacity group on the element itself; the result of the lookup is used unchecked.
    // The same holds for the button below.
    float GroupAlpha(Element* e) const { return e->GetComponent<platform::OpacityGroup>()->Alpha(); }
    bool Interactable(Element* e) const { return e->GetComponent<platform::Button>()->Interactable(); }

    // Declaration order matters: input is constructed from canvas, so canvas has to come first.
    platform::SimPlatform sim;
    platform::Canvas canvas;
    platform::SimInput input;
    double frameSeconds = 1.0 / 60;
    // These three point into the canvas's tree and are replaced by each Make. References kept from
    // an earlier slider must not be used once the canvas has been emptied.
    Element* holder = nullptr;
    Element* root = nullptr;
    Slider2* slider = nullptr;
    // Grows across every slider built in a test, so tests clear it just before the action whose
    // events they compare.
    std::vector<std::string> events;
};

// The slide width is 300 / 1 = 300, 300 - 30 = 270 in image viewer mode and 300 / 3 = 100 with
// three visible. Slide i must start i widths to the right of the view's edge, so slide 2 of the
// viewer begins at 30 + 540 = 570.
TEST_F(Slider2Test, SlideSizesFollowTheMode) {
    struct Case {
        const char* Name;
        bool ImageViewer;
        int Visible;
        float Width, Height, ItemHeight;
    };
    for (const Case& c : {
             Case{"one slide", false, 1, 300, 200, 200},
             Case{"image viewer: 30 units of the next slide show", true, 1, 270, 200, 160},
             Case{"three at once", false, 3, 100, 200, 200},
         }) {
        // Removes the previous case's slider and runs a frame, so that the next one is built on an
        // empty canvas.
        canvas.Root().DestroyChildren();
        Frame(1);
        Slider2& s = Make(
            [&](Slider2& sl) {
                sl.ImageViewerMode = c.ImageViewer;
                sl.VisibleSlides = c.Visible;
            },
            [](Slider2& sl) {
                for (int i = 0; i < 4; ++i) {
                    sl.AddImage(Picture(400, 300), "", true, "Slider2ImageItem");
                }
            });
        EXPECT_FLOAT_EQ(s.SliderWidth(), c.Width) << c.Name;
        EXPECT_FLOAT_EQ(s.SliderHeight(), c.Height) << c.Name;
        EXPECT_FLOAT_EQ(s.SliderItemHeight(), c.ItemHeight) << c.Name;
        ASSERT_EQ(s.Slides().size(), 4u) << c.Name;
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(s.Slides()[i]->Width(), c.Width) << c.Name;
            EXPECT_FLOAT_EQ(s.Slides()[i]->WorldRect().X, ViewX + c.Width * static_cast<float>(i)) << c.Name;
        }
    }
}

TEST_F(Slider2Test, NextGlidesOneSlideAndLandsExactlyAfterThreeTenthsOfASecondAtAnyFrameRate) {
    // The first rate divides the glide into whole frames, while 0.07 s does not and has to
    // overshoot the end without overshooting the position.
    for (double dt : {1.0 / 60, 1.0 / 24, 0.07}) {
        canvas.Root().DestroyChildren();
        frameSeconds = dt;
        Frame(1);
        events.clear();
        Slider2& s = MakeTexts(4);
        const double start = Now();
        s.Next();
        EXPECT_EQ(s.LastAutoSlideIndex(), 1) << dt;
        // The index has already moved on, yet the call before the slide reports the slide being
        // left. The matching call for the new slide comes only on landing.
        EXPECT_EQ(events, std::vector<std::string>{"before 0"}) << dt;
        // Runs the frames that end before the glide does. At 0.07 s these are four, up to 0.28,
        // and the frame after the loop lands at 0.35. At 1/60 s they are 17, and the 18th lands at
        // 0.3; the 1e-9 keeps rounding from counting that one as still under way.
        while (Now() + dt < start + Slider2::GlideSeconds - 1e-9) {
            Frame(1);
            EXPECT_TRUE(s.Gliding()) << dt;
            EXPECT_LT(ContentX(), 0) << dt;
            EXPECT_GT(ContentX(), -300) << dt;
        }
        Frame(1);
        EXPECT_GE(Now() + 1e-9, start + Slider2::GlideSeconds) << dt;
        ExpectRestingOn(1, 300);
        EXPECT_EQ(events, (std::vector<std::string>{"before 0", "after 1"})) << dt;
        Seconds(1);
        EXPECT_FLOAT_EQ(ContentX(), -300) << "and stays";
    }
}

TEST_F(Slider2Test, PrevAndNextStopAtTheEndsAndStillUpdateTheArrows) {
    Slider2& s = MakeTexts(3, [](Slider2& sl) { sl.UIButtons = true; });
    EXPECT_TRUE(root->Child(2)->ActiveSelf()) << "the arrow bar is shown";
    EXPECT_FLOAT_EQ(GroupAlpha(Arrow(0)), 0.3f);
    EXPECT_FALSE(Interactable(Arrow(0)));
    EXPECT_FLOAT_EQ(GroupAlpha(Arrow(1)), 1);
    // Already on the first slide, so the step is refused and no glide may start.
    s.Prev();
    EXPECT_FALSE(s.Gliding());
    input.Tap(Arrow(1)->WorldRect().Center());
    Frame(2);
    Seconds(0.4);
    input.Tap(Arrow(1)->WorldRect().Center());
    Frame(2);
    Seconds(0.4);
    ExpectRestingOn(2, 300);
    EXPECT_FLOAT_EQ(GroupAlpha(Arrow(1)), 0.3f);
    EXPECT_FALSE(Interactable(Arrow(1)));
    EXPECT_FLOAT_EQ(GroupAlpha(Arrow(0)), 1);
    events.clear();

    // A refused step changes nothing but the arrows (which availability has lit up).
    s.SetAvailabilityTo(false);
    // Switching availability off and on leaves the forward arrow at full alpha even on the last
    // slide. The refused Next below has to dim it again, which shows that arrows are refreshed
    // although nothing moves.
    s.SetAvailabilityTo(true);
    EXPECT_FLOAT_EQ(GroupAlpha(Arrow(1)), 1);
    s.Next();
    EXPECT_EQ(s.LastAutoSlideIndex(), 2);
    EXPECT_FALSE(s.Gliding());
    EXPECT_TRUE(events.empty());
    EXPECT_FLOAT_EQ(GroupAlpha(Arrow(0)), 1);
    EXPECT_FLOAT_EQ(GroupAlpha(Arrow(1)), 0.3f);

    input.Tap(Arrow(0)->WorldRect().Center());
    Frame(2);
    Seconds(0.4);
    ExpectRestingOn(1, 300);
}

// The first move of a path only starts the drag, and the content follows from there: 200, 193, 190
// shifts it by 3 units, not 10. Four slides of 300 in a 300 view can travel 900, so 3 / 900 is
// about 0.0033, under the 0.005 threshold, while 8 / 900 is about 0.0089 and moves on.
TEST_F(Slider2Test, OneDragMovesAtMostOneSlide) {
    struct Case {
        const char* Name;
        int From;
        std::vector<float> Path;
        int Expected;
    };
    std::vector<float> across;
    // Goes from 325, just inside the view's right edge at 330, down to 13 in steps of 12. That is
    // 312 units, more than one slide width, so a slider that followed distance alone could skip a
    // slide.
    for (float x = 325; x >= 5; x -= 12) {
        across.push_back(x);
    }
    for (const Case& c : {
             Case{"3 units of content movement (under 0.005 of the range): back", 0, {200, 193, 190}, 0},
             Case{"8 units: on", 0, {200, 193, 185}, 1},
             Case{"across more than a slide: still one", 0, across, 1},
             Case{"pulled right at the first slide: back", 0, {100, 130, 160, 190, 220}, 0},
             Case{"pulled left at the last slide: back", 3, {250, 220, 190, 160, 130}, 3},
             Case{"pulled right from the third: the second", 2, {100, 130, 160, 190, 220}, 1},
         }) {
        canvas.Root().DestroyChildren();
        Frame(1);
        MakeTexts(4);
        // Positioning produces events of its own, so they are cleared before the drag.
        GoTo(c.From);
        events.clear();
        DragPath(c.Path);
        EXPECT_FALSE(slider->Dragging()) << c.Name;
        // A drag that is turned back also ends in a glide, home to the slide it came from. That is
        // why even the refused cases expect a before and an after event, both with the same index.
        EXPECT_TRUE(slider->Gliding()) << c.Name;
        Seconds(0.4);
        ExpectRestingOn(c.Expected, 300);
        EXPECT_EQ(events, (std::vector<std::string>{"before " + std::to_string(c.From),
                                                    "after " + std::to_string(c.Expected)}))
            << c.Name << ": the before call comes at the drag's beginning only";
        Seconds(1);
        EXPECT_FLOAT_EQ(ContentX(), -300.f * static_cast<float>(c.Expected)) << c.Name << ": no inertia";
    }
}

// Next sets the index to 1 at once, even though the content is still near slide 0 when the pointer
// goes down. Dragging left then counts from index 1 and ends on slide 2, at -600.
TEST_F(Slider2Test, ADragDuringAGlideStopsItAndDecidesFromWhereItBegan) {
    Slider2& s = MakeTexts(4);
    s.Next();
    // Three frames are 0.05 s of the 0.3 s glide. The two assertions make sure the content really
    // is between slides, as the rest of the test would prove nothing otherwise.
    Frame(3);
    const float midway = ContentX();
    ASSERT_LT(midway, -10);
    ASSERT_GT(midway, -290);
    input.PressAt({200, Mid()});
    Frame(1);
    input.MoveTo({193, Mid()});
    Frame(1);
    EXPECT_TRUE(s.Dragging());
    EXPECT_FALSE(s.Gliding());
    const float held = ContentX();
    // The pointer stays still for these frames, so a glide that was still running would show up as
    // movement.
    Frame(3);
    EXPECT_FLOAT_EQ(ContentX(), held) << "the glide stopped";
    input.MoveTo({150, Mid()});
    Frame(1);
    input.Release();
    Frame(1);
    Seconds(0.4);
    ExpectRestingOn(2, 300);
}

TEST_F(Slider2Test, AutomaticAdvanceWaitsForQuietAndStopsAtTheEnd) {
    Slider2& s = MakeTexts(3, [](Slider2& sl) { sl.AutoSlideInterval = 1; });
    const double started = s.LastAutoSlideTime();
    EXPECT_NEAR(started, Now(), 1e-9);
    // The wait restarts with each advance: steps fall at about 1 s and 2 s. This check is at 0.95
    // s, the next at 1.05 s, and the one after at 2.55 s, when the second glide has ended too.
    // Three more seconds show that the slider does not wrap round to the first slide.
    Seconds(0.95);
    EXPECT_EQ(s.LastAutoSlideIndex(), 0);
    Seconds(0.1);
    EXPECT_EQ(s.LastAutoSlideIndex(), 1);
    Seconds(1.5);
    ExpectRestingOn(2, 300);
    Seconds(3);
    ExpectRestingOn(2, 300);

    canvas.Root().DestroyChildren();
    Frame(1);
    Slider2& dragged = MakeTexts(3, [](Slider2& sl) { sl.AutoSlideInterval = 1; });
    Seconds(0.5);
    input.PressAt({200, Mid()});
    Frame(1);
    input.MoveTo({190, Mid()});
    Frame(1);
    // Moving back to the right makes the release a refused drag on the first slide, so the index
    // is still 0 afterwards. A later change can then only come from the automatic advance.
    input.MoveTo({199, Mid()});
    Seconds(1.5);
    EXPECT_EQ(dragged.LastAutoSlideIndex(), 0) << "no advance while dragging";
    input.Release();
    Frame(1);
    const double released = Now();
    // The three-second limit turns an advance that never comes into a failed check instead of an
    // endless loop. The 0.02 tolerance below is a little more than one frame of 1/60 s.
    while (dragged.LastAutoSlideIndex() == 0 && Now() < released + 3) {
        Frame(1);
    }
    EXPECT_NEAR(Now() - released, 1, 0.02) << "the wait counts from the release";
}

// With three of five slides visible, the outer two of the visible ones are pushed 15 units
// inwards: at index 1, slide 1 moves right and slide 3 left. Next stops at index 2, because 2 + 3
// already reaches the fifth slide, while a drag may go one further.
TEST_F(Slider2Test, MultiSlideModeShiftsTheEdgeSlidesAndLetsADragPassTheLastStep) {
    Slider2& s = Make([](Slider2& sl) { sl.VisibleSlides = 3; },
                      [](Slider2& sl) {
                          for (int i = 0; i < 5; ++i) {
                              sl.AddImage(Picture(40, 30), "", true, "Slider2ImageItem");
                          }
                      });
    EXPECT_TRUE(s.UIButtons) << "switched on by the mode";
    ASSERT_EQ(s.SavedAnchoredPositions().size(), 5u);
    // The shift is applied to a slide's first child, not to the slide. It is measured from the
    // saved offset, so a slide that is no longer at an edge must be back at exactly that value.
    auto offset = [&](int i) { return s.Slides()[static_cast<size_t>(i)]->Child(0)->AnchoredPosition().X; };
    auto saved = [&](int i) { return s.SavedAnchoredPositions()[static_cast<size_t>(i)].X; };
    s.Next();
    Seconds(0.4);
    ExpectRestingOn(1, 100);
    for (int i = 0; i < 5; ++i) {
        const float shift = i == 1 ? 15 : (i == 3 ? -15 : 0);
        EXPECT_FLOAT_EQ(offset(i), saved(i) + shift) << "slide " << i;
    }
    s.Next();
    Seconds(0.4);
    ExpectRestingOn(2, 100);
    EXPECT_FALSE(Interactable(Arrow(1)));
    EXPECT_FLOAT_EQ(GroupAlpha(Arrow(1)), 0.3f);
    s.Next();
    Seconds(0.4);
    EXPECT_EQ(s.LastAutoSlideIndex(), 2) << "three visible from index 2 is the last step";
    // Still 15 and not 30: the refused step must not add a second shift to slides already shifted.
    EXPECT_FLOAT_EQ(offset(2), saved(2) + 15);
    EXPECT_FLOAT_EQ(offset(4), saved(4) - 15);

    DragPath({250, 238, 226, 214, 202});
    EXPECT_EQ(s.LastAutoSlideIndex(), 3) << "a drag goes up to the last slide";
    // The glide after the release has not been waited for, so its target is checked instead of the
    // content's position.
    EXPECT_FLOAT_EQ(s.DesiredAnchorPos().X, -300);
}

// With dots, every step of a multi-slide slider moves on from where the last one ended.
TEST_F(Slider2Test, MultiSlideModeWithDotsStepsThroughEveryPosition) {
    Slider2& s = Make(
        [](Slider2& sl) {
            sl.VisibleSlides = 3;
            sl.ShowCircles = true;
        },
        [](Slider2& sl) {
            for (int i = 0; i < 5; ++i) {
                sl.AddImage(Picture(40, 30), "", true, "Slider2ImageItem");
            }
        });
    Element* row = s.DotRow();
    // Two steps are all that Next allows here, as index 2 already shows the last three of the five
    // slides.
    for (int step = 1; step <= 2; ++step) {
        s.Next();
        Seconds(0.4);
        ExpectRestingOn(step, 100);
        // The row holds the slides' dots in slide order, so child number step is the dot of the
        // slide now at the left edge.
        EXPECT_EQ(s.PositionCircle()->LocalPosition().X,
                  row->Child(static_cast<size_t>(step))->LocalPosition().X)
            << "the position dot marks slide " << step;
    }
    s.Prev();
    Seconds(0.4);
    ExpectRestingOn(1, 100);
}

TEST_F(Slider2Test, ImageViewerFitsEachPictureInsideItsMargins) {
    struct Expected {
        Vec2 Position, Size;
        float SlideHeight;
    };
    // The slide is 270 wide with margins of 20, which leaves 230 for the picture, and its height
    // is limited to 160 - 40 = 120. A 200 × 400 picture at full width would be 460 high, so it
    // takes the height instead: 60 × 120, with x = 20 + (230 - 60) / 2 = 105. A subtitle adds 26
    // to the slide's height.
    const std::vector<Expected> expected = {
        {{20, -20}, {230, 230.f / 3}, 40 + 230.f / 3 + 26}, // 600 × 200: to the width
        {{105, -20}, {60, 120}, 40 + 120},                  // 200 × 400: to the height, centred, no subtitle
        {{55, -20}, {160, 120}, 40 + 120 + 26},             // 400 × 300: to the height
    };
    Slider2& s = Make([](Slider2& sl) { sl.ImageViewerMode = true; },
                      [](Slider2& sl) {
                          sl.AddImage(Picture(600, 200), "Wide", false, "Slider2ImageItem");
                          sl.AddImage(Picture(200, 400), "", true, "Slider2ImageItem");
                          sl.AddImage(Picture(400, 300), "Four by three", false, "Slider2ImageItem");
                      });
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t i = 0; i < expected.size(); ++i) {
            Element* slide = s.Slides()[i];
            Element* picture = slide->Child(0);
            Element* subtitle = slide->Child(1);
            EXPECT_NEAR(picture->AnchoredPosition().X, expected[i].Position.X, 1e-3) << i;
            EXPECT_NEAR(picture->AnchoredPosition().Y, expected[i].Position.Y, 1e-3) << i;
            EXPECT_NEAR(picture->Width(), expected[i].Size.X, 1e-3) << i;
            EXPECT_NEAR(picture->Height(), expected[i].Size.Y, 1e-3) << i;
            EXPECT_NEAR(subtitle->AnchoredPosition().X, 20, 1e-3) << i;
            EXPECT_NEAR(subtitle->Width(), 230, 1e-3) << i;
            EXPECT_NEAR(slide->Height(), expected[i].SlideHeight, 1e-3) << i;
            EXPECT_NEAR(slide->Width(), 270, 1e-3) << i;
        }
        EXPECT_EQ(s.Slides()[0]->Child(1)->GetComponent<platform::Text>()->GetText(), "Wide");
        s.ReloadUI(true, {}); // a second layout lands on the same places
    }
    GoTo(2);
    ExpectRestingOn(2, 270);
    Seconds(1);
    // Three slides of 270 are 810 wide, so a scroll limited to the 300 view would stop at -510.
    // The wait makes sure that nothing pulls the content back from -540.
    EXPECT_FLOAT_EQ(ContentX(), -540) << "the last slide rests at the left edge like the others";
}

TEST_F(Slider2Test, DotsMarkTheCurrentSlideAndDimWhileItMoves) {
    Slider2& s = MakeTexts(4, [](Slider2& sl) {
        sl.ShowCircles = true;
        sl.UIButtons = true;
        sl.SetUIColorTo = "#8a6a33";
    });
    Element* row = s.DotRow();
    ASSERT_EQ(row->ChildCount(), 5u) << "a dot per slide and the position dot";
    Element* dot = s.PositionCircle();
    ASSERT_NE(dot, nullptr);
    EXPECT_EQ(dot->Name(), "SliderCircleFull");
    EXPECT_FLOAT_EQ(row->Width(), 300);
    auto plain = [&](int k) { return row->Child(static_cast<size_t>(k))->LocalPosition(); };
    for (int k = 0; k < 4; ++k) {
        // Dots are 15 units apart, at 122.5, 137.5, 152.5 and 167.5. The check on world rectangles
        // below measures from the outer edge of the first dot to that of the last, and so takes in
        // the dots' own width.
        EXPECT_FLOAT_EQ(plain(k).X, 122.5f + 15.f * static_cast<float>(k)) << k;
        EXPECT_FLOAT_EQ(plain(k).Y, -15) << k;
    }
    EXPECT_EQ(dot->LocalPosition(), plain(0));
    const platform::Rect first = row->Child(0)->WorldRect();
    const platform::Rect last = row->Child(3)->WorldRect();
    EXPECT_NEAR((first.X + last.XMax()) / 2, ViewX + 150, 0.01) << "centred under the slider";

    const platform::Color gold = *platform::Color::ParseHtml("#8a6a33");
    for (Element* d : row->Children()) {
        EXPECT_EQ(d->GetComponent<platform::Image>()->GetColor(), gold);
    }
    EXPECT_EQ(Arrow(1)->Child(0)->GetComponent<platform::Image>()->GetColor(), gold);

    s.Next();
    // Still inside the 0.3 s glide: the position dot has faded but has not left the old slide. It
    // jumps to the new one after the landing and is back at full alpha by 0.6 s.
    Seconds(0.25);
    EXPECT_NEAR(GroupAlpha(dot), 0.3f, 0.01) << "dimmed while the slider moves";
    EXPECT_EQ(dot->LocalPosition(), plain(0));
    Seconds(0.35);
    EXPECT_EQ(dot->LocalPosition(), plain(1));
    EXPECT_FLOAT_EQ(GroupAlpha(dot), 1);

    // A reload must neither move the row of dots nor send the position dot back to the first
    // slide.
    s.ReloadUI(false, {});
    for (int k = 0; k < 4; ++k) {
        EXPECT_FLOAT_EQ(plain(k).X, 122.5f + 15.f * static_cast<float>(k)) << "laid out afresh";
    }
    EXPECT_EQ(dot->LocalPosition(), plain(1));

    platform::LogCapture log;
    // A name is not accepted as a colour string here: the call logs an error and leaves the
    // existing colour untouched.
    s.Colorize("gold");
    EXPECT_TRUE(log.Contains(platform::LogLevel::Error, "Slider2.Colorize(string) failed: "));
    EXPECT_EQ(row->Child(0)->GetComponent<platform::Image>()->GetColor(), gold);
}

TEST_F(Slider2Test, RemovingTheCurrentLastSlideGlidesToTheNewLastAndKeepsItsDot) {
    Slider2& s = MakeTexts(4, [](Slider2& sl) {
        sl.ShowCircles = true;
        sl.UIButtons = true;
        sl.SetUIColorTo = "#8a6a33";
    });
    GoTo(3);
    const platform::Color blue{0.1f, 0.3f, 0.7f, 1};
    // Differs from the configured colour on purpose, so that the checks after the removal can tell
    // whether the latest colour is kept or the initial one comes back.
    s.Colorize(blue);
    Element* removed = s.Slides()[3];
    int called = 0;
    // The sequence runs up to its first wait as soon as it is started, so the slide is already
    // hidden and moved out when the call returns. The list, the index and the callback are checked
    // after the frame that completes it.
    s.StartSequence(s.RemoveFromIndex(3, [&] { ++called; }));
    EXPECT_FALSE(removed->ActiveSelf());
    EXPECT_EQ(removed->Parent(), root) << "moved out of the slides";
    EXPECT_EQ(called, 0) << "the rest waits for the end of the frame";
    Frame(1);
    EXPECT_EQ(called, 1);
    ASSERT_EQ(s.Slides().size(), 3u);
    EXPECT_EQ(s.LastAutoSlideIndex(), 2);
    Seconds(0.4);
    ExpectRestingOn(2, 300);
    EXPECT_EQ(s.DotRow()->ChildCount(), 5u) << "the removed slide's dot stays";
    for (Element* d : s.DotRow()->Children()) {
        EXPECT_EQ(d->GetComponent<platform::Image>()->GetColor(), blue);
    }
    EXPECT_EQ(Arrow(0)->Child(0)->GetComponent<platform::Image>()->GetColor(), blue);
    EXPECT_TRUE(Arrow(0)->ActiveSelf());
    EXPECT_FALSE(Interactable(Arrow(1)));

    platform::LogCapture log;
    // Three slides are left, so index 3 is one past the end. The request is logged and its
    // callback must not run.
    s.StartSequence(s.RemoveFromIndex(3, [&] { ++called; }));
    Frame(2);
    EXPECT_TRUE(log.Contains(platform::LogLevel::Error,
                             "Slider2.RemoveFromIndex failed: there is no element with this index!"));
    EXPECT_EQ(called, 1);
    EXPECT_EQ(s.Slides().size(), 3u);

    // Indices close up after a removal, so removing index 0 twice takes two different slides. The
    // frame in between completes the first removal before the second starts.
    s.StartSequence(s.RemoveFromIndex(0, {}));
    Frame(1);
    s.StartSequence(s.RemoveFromIndex(0, {}));
    Frame(1);
    Seconds(0.4);
    ASSERT_EQ(s.Slides().size(), 1u);
    ExpectRestingOn(0, 300);
    EXPECT_FALSE(Arrow(0)->ActiveSelf()) << "no arrows when everything is visible";
    EXPECT_FALSE(Arrow(1)->ActiveSelf());
}

TEST_F(Slider2Test, ClickBindingNeedsSlidesAndPassesTheSlideAndItsIndex) {
    // Has to exist before Make, because the message it is to catch is logged while fill runs.
    platform::LogCapture log;
    std::vector<int> clicked;
    Slider2& s = Make([](Slider2& sl) { sl.ImageViewerMode = true; },
                      [&](Slider2& sl) {
                          for (int i = 0; i < 3; ++i) {
                              sl.AddImage(Picture(300, 200), "", true, "Slider2ImageItem");
                          }
                          sl.OnClick([&](Element*, int i) { clicked.push_back(i); });
                      });
    EXPECT_TRUE(log.Contains("Slider2.OnClick set failed: there are no slides..."));
    // The pictures were added inside fill, but they do not count as slides until the start has
    // laid them out. The binding was therefore refused and left no handler behind.
    EXPECT_EQ(s.Slides()[0]->GetComponent<platform::Button>()->ClickHandlerCount(), 0u);
    s.OnClick([&](Element* slide, int i) {
        EXPECT_EQ(slide, slider->Slides()[static_cast<size_t>(i)]);
        clicked.push_back(i);
    });
    // 135 is the middle of a 270-wide slide. After one step the same point lies on slide 1, so the
    // two taps must report 0 and then 1.
    input.Tap({ViewX + 135, ViewY + 120});
    Frame(2);
    GoTo(1);
    input.Tap({ViewX + 135, ViewY + 120});
    Frame(2);
    EXPECT_EQ(clicked, (std::vector<int>{0, 1}));
    // An empty handler removes the existing binding from each slide.
    s.OnClick({});
    for (Element* slide : s.Slides()) {
        EXPECT_EQ(slide->GetComponent<platform::Button>()->ClickHandlerCount(), 0u);
    }
}

TEST_F(Slider2Test, UnavailableSliderFreezesAndHidesItsArrows) {
    Slider2& s = MakeTexts(3, [](Slider2& sl) {
        sl.UIButtons = true;
        sl.AutoSlideInterval = 1;
    });
    s.Next();
    Frame(3);
    const float midway = ContentX();
    s.SetAvailabilityTo(false);
    for (int i : {0, 1}) {
        auto* group = Arrow(i)->GetComponent<platform::OpacityGroup>();
        EXPECT_FLOAT_EQ(group->Alpha(), 0);
        EXPECT_FALSE(group->Interactable());
        EXPECT_FALSE(group->BlocksRaycasts());
        EXPECT_FALSE(Interactable(Arrow(i)));
    }
    // Longer than both the glide and the advance interval, so both are overdue when the slider
    // becomes available again.
    Seconds(2);
    EXPECT_FLOAT_EQ(ContentX(), midway) << "the glide waits";
    DragPath({250, 238, 226, 214});
    EXPECT_FLOAT_EQ(ContentX(), midway) << "no dragging";
    EXPECT_EQ(s.LastAutoSlideIndex(), 1);
    s.SetAvailabilityTo(true);
    Frame(1);
    // One frame does both: the old glide lands at -300, and the advance raises the index to 2
    // without having moved the content yet.
    EXPECT_FLOAT_EQ(ContentX(), -300) << "the glide's time is up: it lands at once";
    EXPECT_EQ(s.LastAutoSlideIndex(), 2) << "and the advance, long due, moves on";
    EXPECT_FLOAT_EQ(GroupAlpha(Arrow(0)), 1);
    Seconds(0.4);

    s.SetDraggableTo(false);
    // Pulling right by this much would normally go back to slide 1, so resting on slide 2 shows
    // that the drag was ignored.
    DragPath({100, 112, 124, 136});
    Seconds(0.4);
    ExpectRestingOn(2, 300);
}

TEST_F(Slider2Test, RefusedRequestsAreLoggedAndAddNothing) {
    platform::LogCapture log;
    Slider2& s = MakeTexts(2, [](Slider2& sl) { sl.ImageViewerMode = false; });
    // Act returns whether a slide was added, so every case expects false. Initialize has no such
    // result and its case returns a fixed false; there the log text and the child count do the
    // checking.
    struct Case {
        const char* Name;
        std::function<bool()> Act; // true when it added something
        platform::LogLevel Level;
        const char* Text;
    };
    for (const Case& c : {
             Case{
                 "empty template name", [&] { return s.AddImage(Picture(10, 10), "", false, "") != nullptr; },
                 platform::LogLevel::Error, "Slider2.AddImage/AddCustom failed: can not load this resource!"},
             Case{
                 "unknown template", [&] { return s.AddCustom("NoSuchSlideTemplate", "", false) != nullptr; },
                 platform::LogLevel::Error, "Slider2.AddImage/AddCustom failed: can not load this resource!"},
             Case{"picture slide without a picture",
                  [&] { return s.AddImage(nullptr, "x", false, "Slider2ImageItem") != nullptr; },
                  platform::LogLevel::Error, "Slider2.AddImage failed: the sprite is null!"},
             Case{"second initialization",
                  [&] {
                      s.Initialize();
                      return false;
                  },
                  platform::LogLevel::Info, "Slider2.Initialize stopped: already initalized :D"},
         }) {
        // Two cases expect the same text, so a message left over from one would let the next pass.
        log.Clear();
        const size_t before = s.SlidesContainer()->ChildCount();
        EXPECT_FALSE(c.Act()) << c.Name;
        EXPECT_TRUE(log.Contains(c.Level, c.Text)) << c.Name << "\n" << log.All();
        EXPECT_EQ(s.SlidesContainer()->ChildCount(), before) << c.Name;
    }
    EXPECT_NE(s.AddCustom("Slider2TextItem", "A custom slide", false), nullptr);

    canvas.Root().DestroyChildren();
    Frame(1);
    log.Clear();
    Slider2& viewer = Make([](Slider2& sl) { sl.ImageViewerMode = true; }, {});
    EXPECT_EQ(viewer.AddSimpleCenterText("Text"), nullptr);
    EXPECT_TRUE(log.Contains(
        "Slider2.AddSimpleCenterText failed: image viewer mode is enabled, so You can't add this!"));
    viewer.RefreshAnchors();
    EXPECT_TRUE(log.Contains("Slider2.RefreshAnchors failed: there are no slides..."));
    EXPECT_TRUE(viewer.SavedAnchoredPositions().empty());

    canvas.Root().DestroyChildren();
    Frame(1);
    log.Clear();
    int called = 0;
    // With a height of 0 the layout stops before the added texts become slides. A later reload
    // stops in the same way and does not call its callback.
    Slider2& flat = MakeTexts(2, {}, {300, 0});
    EXPECT_TRUE(log.Contains(platform::LogLevel::Warning,
                             "Slider2.ReloadUI stopped, the slider height value is zereo!!"));
    flat.ReloadUI(false, [&] { ++called; });
    EXPECT_EQ(called, 0);
    EXPECT_TRUE(flat.Slides().empty());
}

TEST_F(Slider2Test, InitialTextsAndPicturesBecomeSlides) {
    // Without pictures, each initial text makes a slide of its own. With pictures, as below, the
    // texts serve as subtitles by position, and a picture without a matching text gets an empty
    // one.
    Slider2& texts = Make([](Slider2& sl) { sl.InitialTexts = {"One", "Two"}; }, {});
    ASSERT_EQ(texts.Slides().size(), 2u);
    auto* label = texts.Slides()[1]->GetComponentInChildren<platform::Text>();
    EXPECT_EQ(label->GetText(), "Two");
    EXPECT_FLOAT_EQ(label->FontSize(), 16);

    canvas.Root().DestroyChildren();
    Frame(1);
    Slider2& pictures = Make(
        [](Slider2& sl) {
            sl.InitialImages = {Picture(300, 200), Picture(200, 300)};
            sl.InitialTexts = {"First"};
            sl.ShowCircles = true;
        },
        {});
    ASSERT_EQ(pictures.Slides().size(), 2u);
    EXPECT_EQ(pictures.Slides()[0]->Child(1)->GetComponent<platform::Text>()->GetText(), "First");
    EXPECT_EQ(pictures.Slides()[1]->Child(1)->GetComponent<platform::Text>()->GetText(), "");
    EXPECT_EQ(pictures.DotRow()->ChildCount(), 3u);
}

TEST_F(Slider2Test, MultiSlideFixNeedsNoMoreOffsetsThanItHas) {
    Slider2& s = Make([](Slider2& sl) { sl.VisibleSlides = 2; },
                      [](Slider2& sl) {
                          sl.AddSimpleCenterText("a");
                          sl.AddSimpleCenterText("b");
                          sl.AddSimpleCenterText("c");
                      });
    EXPECT_TRUE(s.SavedAnchoredPositions().empty()) << "text slides record no offsets";
    // A step in multi-slide mode adjusts the edge slides, but here the list of saved offsets is
    // empty, so it must complete without reading from it. RefreshAnchors then records one offset
    // per slide, and the step back shifts slide 0 by 15.
    s.Next();
    Seconds(0.4);
    EXPECT_EQ(s.LastAutoSlideIndex(), 1);
    s.RefreshAnchors();
    EXPECT_EQ(s.SavedAnchoredPositions().size(), 3u);
    s.Prev();
    Seconds(0.4);
    EXPECT_EQ(s.LastAutoSlideIndex(), 0);
    EXPECT_FLOAT_EQ(s.Slides()[0]->Child(0)->AnchoredPosition().X, s.SavedAnchoredPositions()[0].X + 15);
}

TEST_F(Slider2Test, FixPositionBringsBackTheFirstSlideWhenAllAreVisible) {
    Slider2& s = MakeTexts(2, [](Slider2& sl) { sl.VisibleSlides = 3; });
    // Outlasts the 0.3 s glide time counted from the start. FixPosition keeps that old clock, so
    // its glide is over on the first frame; without this wait it would take several frames.
    Seconds(0.5);
    // Moves the content directly, past the slider's own logic. Both slides fit in the view, so the
    // only correct resting place is 0.
    s.SlidesContainer()->SetAnchoredPosition({-40, 0});
    s.FixPosition();
    EXPECT_TRUE(s.Gliding());
    Frame(1);
    EXPECT_FLOAT_EQ(ContentX(), 0) << "the glide's clock was not restarted: it lands at once";
    EXPECT_FALSE(s.Gliding());
}

TEST_F(Slider2Test, AnAddedElementBecomesTheLastSlideWithoutADot) {
    Slider2& s = MakeTexts(2, [](Slider2& sl) { sl.ShowCircles = true; });
    Element* own = canvas.Root().AddChild("Own");
    own->SetAnchors({0, 1}, {0, 1});
    own->SetPivot({0, 1});
    own->SetAnchoredPosition({7, -9});
    s.AddObject(own);
    EXPECT_EQ(own->Parent(), s.SlidesContainer());
    EXPECT_EQ(own->SiblingIndex(), 2);
    EXPECT_EQ(s.DotRow()->ChildCount(), 3u) << "two dots and the position dot";
    // The reload lays the added element out like the other slides, giving it the full width of
    // 300. Stepping to it must then work although the row has no dot for it.
    s.ReloadUI(false, {});
    ASSERT_EQ(s.Slides().size(), 3u);
    EXPECT_FLOAT_EQ(own->Width(), 300);
    GoTo(2);
    ExpectRestingOn(2, 300);
}

} // namespace
