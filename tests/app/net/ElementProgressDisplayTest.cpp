/*
 * Checks that the progress display writes to its text and image while they live, and that its weak
 * references make later calls harmless.
 */
#include "app/net/ElementProgressDisplay.h"

#include "platform/sim/SimPlatform.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Component.h"
#include "platform/ui/Element.h"

#include <gtest/gtest.h>

TEST(ElementProgressDisplayTest, WritesIntoLiveElementsAndLeavesGoneOnesAlone) {
    platform::SimPlatform sim;
    platform::Canvas canvas{platform::Canvas::Options{}};
    platform::Element* panel = canvas.Root().AddChild("Progress");
    auto* text = panel->AddChild("Percent")->AddComponent<platform::Text>();
    auto* image = panel->AddChild("Fill")->AddComponent<platform::Image>();
    guide::ElementProgressDisplay display(platform::Component::WeakOf(text),
                                          platform::Component::WeakOf(image));
    display.SetText("42%");
    display.SetFill(0.42f);
    EXPECT_EQ(text->GetText(), "42%");
    EXPECT_FLOAT_EQ(image->FillAmount(), 0.42f);
    // Fill amounts above 1 end up as 1.
    display.SetFill(3);
    EXPECT_FLOAT_EQ(image->FillAmount(), 1.0f);

    panel->Destroy();
    // Lets the destruction finish. The raw pointers must not be read after it, so the last two
    // calls pass simply by returning.
    sim.RunFrames(1);
    display.SetText("50%");
    display.SetFill(0.5f);
}
