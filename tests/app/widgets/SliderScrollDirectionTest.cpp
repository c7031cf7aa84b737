/*
 * Drives a ScrollDirectionCalculator with simulated drags and checks the direction string it hands
 * to its subscriber. The fixture puts it on an element that fills the canvas and collects the
 * strings in reported. Presses, moves and releases are each followed by a frame, so the calculator
 * sees them as separate steps; without that, the step counts checked here would not hold.
 */
#include "app/widgets/ScrollDirectionCalculator.h"

#include "platform/sim/SimPlatform.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Element.h"
#include "platform/ui/Image.h"
#include "platform/ui/SimInput.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

using guide::ScrollDirectionCalculator;
using platform::Vec2;

namespace {

class SliderScrollDirectionTest : public ::testing::Test {
protected:
    SliderScrollDirectionTest() : input(canvas.GetInput()) {
        platform::Element* area = canvas.Root().AddChild("Area");
        area->SetAnchors({0, 0}, {1, 1});
        area->SetSizeDelta({0, 0});
        area->AddComponent<platform::Image>();
        calculator = area->AddComponent<ScrollDirectionCalculator>();
        calculator->Subscribe([this](const std::string& d) { reported.push_back(d); });
        sim.RunFrames(1);
    }

    // A drag from the middle of the screen at an angle (degrees from the horizontal), in steps.
    void DragAt(double degrees, int steps = 6, float step = 12) {
        const double rad = degrees * std::numbers::pi / 180;
        const Vec2 from{180, 320};
        const Vec2 dir{static_cast<float>(std::cos(rad)), static_cast<float>(std::sin(rad))};
        input.PressAt(from);
        sim.RunFrames(1);
        for (int i = 1; i <= steps; ++i) {
            // Measured from the start instead of added up, so rounding does not pile up: by
            // default six steps of 12 units end 72 units from the middle.
            input.MoveTo(from + dir * (step * static_cast<float>(i)));
            sim.RunFrames(1);
        }
        input.Release();
        sim.RunFrames(1);
    }

    // The order matters: input is initialized from canvas.GetInput(), so canvas must be declared
    // before it.
    platform::SimPlatform sim;
    platform::Canvas canvas;
    platform::SimInput input;
    ScrollDirectionCalculator* calculator = nullptr;
    std::vector<std::string> reported;
};

TEST_F(SliderScrollDirectionTest, TellsOncePerDragWhetherItLeavesTheHorizontalByThirtyDegrees) {
    struct Case {
        double Degrees;
        const char* Expected;
    };
    // 29 and 31 enclose the limit of 30 degrees. Leftward angles count from 180: 152 is 28 away
    // and gives X, 146 is 34 away and gives Y.
    for (const Case& c : {Case{0, "X"}, Case{180, "X"}, Case{29, "X"}, Case{-29, "X"}, Case{31, "Y"},
                          Case{-31, "Y"}, Case{152, "X"}, Case{146, "Y"}, Case{90, "Y"}, Case{-90, "Y"}}) {
        reported.clear();
        DragAt(c.Degrees);
        // Comparing with a list of one string checks the direction and also that the drag reported
        // it just once.
        EXPECT_EQ(reported, std::vector<std::string>{c.Expected}) << c.Degrees << " degrees";
        EXPECT_EQ(calculator->Current, Vec2{}) << "cleared at the drag's end";
        EXPECT_EQ(calculator->ValueCount, 0);
    }
}

TEST_F(SliderScrollDirectionTest, TheDirectionIsTakenFromTheSecondStepOfTheDrag) {
    const Vec2 from{100, 300};
    input.PressAt(from);
    sim.RunFrames(1);
    input.MoveTo({112, 300}); // the drag begins here: its start
    sim.RunFrames(1);
    EXPECT_EQ(calculator->Start, (Vec2{112, 300}));
    EXPECT_TRUE(reported.empty());
    input.MoveTo({122, 330}); // the second step: (10, 30) from the start
    sim.RunFrames(1);
    ASSERT_EQ(reported, std::vector<std::string>{"Y"});
    // (122 - 112, 330 - 300) = (10, 30), about 72 degrees from the horizontal, hence Y.
    EXPECT_EQ(calculator->Heading, (Vec2{10, 30}));
    EXPECT_NEAR(calculator->Direction.Length(), 1, 1e-6);
    input.MoveTo({300, 330}); // later steps change nothing
    sim.RunFrames(1);
    EXPECT_EQ(reported.size(), 1u);
    // The count goes on with the third move although the direction was already reported.
    EXPECT_EQ(calculator->ValueCount, 3);
    input.Release();
    sim.RunFrames(1);

    bool replaced = false;
    calculator->Subscribe([&](const std::string&) { replaced = true; });
    reported.clear();
    DragAt(0);
    EXPECT_TRUE(replaced);
    EXPECT_TRUE(reported.empty()) << "a new subscription replaces the old";
}

} // namespace
