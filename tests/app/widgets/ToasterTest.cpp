/*
 * Drives the toast notices and the quit action on a simulated platform, where the tests advance
 * time by running frames or seconds. The fixture puts one toast and one Toaster under the same
 * canvas; tests call Show and then read the toast's opacity, its text and ShowTime, which is back
 * at -1 once a toast is hidden. Log captures cover what the canvas cannot show, such as native
 * toasts and setup errors.
 */
#include "app/widgets/Toaster.h"
#include "app/widgets/ExitApp.h"

#include "platform/core/Log.h"
#include "platform/scene/TemplateLibrary.h"
#include "platform/sim/SimPlatform.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Element.h"
#include "platform/ui/SimInput.h"
#include "platform/ui/Text.h"

#include <gtest/gtest.h>

using guide::Toaster;
using platform::Element;

namespace {

class ToasterTest : public ::testing::Test {
protected:
    ToasterTest() : input(canvas.GetInput()) {
        toast = platform::Templates::Instantiate("Toast", canvas.Root());
        toaster = canvas.Root().AddChild("Shell")->AddComponent<Toaster>();
        sim.RunFrames(2);
    }

    // Full opacity alone counts as shown; a toast caught halfway through a fade would read as
    // hidden.
    bool Shown() const { return toast->GetComponent<platform::OpacityGroup>()->Alpha() == 1; }
    // Inactive children are searched too, so the text can be read whether or not the toast is
    // showing.
    std::string ShownText() const {
        return toast->GetComponentInChildren<platform::Text>(platform::IncludeInactive::Yes)->GetText();
    }

    // The order of these members matters: the platform is built before the canvas and destroyed
    // after it, and input is initialised from the canvas.
    platform::SimPlatform sim;
    platform::Canvas canvas;
    platform::SimInput input;
    Element* toast = nullptr;
    Toaster* toaster = nullptr;
};

TEST_F(ToasterTest, TheToastIsFoundByItsTagAndHiddenAfterFiveOrTenSeconds) {
    // Both rounds use the same Toaster, so the second one also proves that a toast hidden by its
    // timer can be shown again.
    for (bool isLong : {false, true}) {
        toaster->Show("Nincs internetkapcsolat.", isLong);
        EXPECT_EQ(toaster->ToastBTN.Get(), toast);
        EXPECT_TRUE(Shown());
        EXPECT_EQ(ShownText(), "Nincs internetkapcsolat.");
        auto* group = toast->GetComponent<platform::OpacityGroup>();
        EXPECT_TRUE(group->Interactable());
        EXPECT_TRUE(group->BlocksRaycasts());
        const double seconds = isLong ? 10 : 5;
        // The checks fall just before and just after the limit: at 4.9 and 5.1 seconds for a short
        // notice, at 9.9 and 10.1 for a long one.
        sim.RunSeconds(seconds - 0.1);
        EXPECT_TRUE(Shown()) << isLong;
        sim.RunSeconds(0.2);
        EXPECT_FALSE(Shown()) << isLong;
        EXPECT_FALSE(group->BlocksRaycasts());
        EXPECT_EQ(toaster->ShowTime, -1);
    }
}

TEST_F(ToasterTest, ATapHidesTheToastAtOnce) {
    toaster->Show("Tap me", false);
    sim.RunFrames(2);
    input.Tap(toast->WorldRect().Center());
    sim.RunFrames(3);
    EXPECT_FALSE(Shown());
    EXPECT_EQ(toaster->ShowTime, -1);
}

TEST_F(ToasterTest, ANewNoticeReplacesTheTextAndRestartsTheTime) {
    toaster->Show("First", false);
    sim.RunSeconds(4);
    toaster->Show("Second", false);
    EXPECT_EQ(ShownText(), "Second");
    // Four more seconds make eight since the first notice, past its own limit of five, yet only
    // four since the second. The last step reaches 5.1 seconds after the second Show.
    sim.RunSeconds(4);
    EXPECT_TRUE(Shown());
    sim.RunSeconds(1.1);
    EXPECT_FALSE(Shown());
}

TEST_F(ToasterTest, ANativeRequestIsHonouredOnceOnAndroid) {
    sim.Instance->Device().Kind = platform::PlatformKind::Android;
    platform::LogCapture log;
    // The flag covers a single call: Show clears it, so the next notice appears in the app again.
    toaster->UsePlatformSpecificToastMethod = true;
    toaster->Show("1000: Indítsa újra az alkalmazást!", true);
    EXPECT_TRUE(log.Contains("Running on UI thread"));
    EXPECT_EQ(toaster->LastNativeToast().length, "LENGTH_LONG");
    EXPECT_EQ(toaster->LastNativeToast().text, "1000: Indítsa újra az alkalmazást!");
    EXPECT_FALSE(Shown());
    EXPECT_FALSE(toaster->UsePlatformSpecificToastMethod);

    toaster->Show("In the app", false);
    EXPECT_TRUE(Shown());
    EXPECT_EQ(log.Count("Running on UI thread"), 1u);
}

TEST_F(ToasterTest, ANativeRequestElsewhereShowsTheInAppToast) {
    sim.Instance->Device().Kind = platform::PlatformKind::Desktop;
    platform::LogCapture log;
    toaster->UsePlatformSpecificToastMethod = true;
    toaster->Show("Desktop", false);
    EXPECT_TRUE(Shown());
    EXPECT_FALSE(log.Contains("Running on UI thread"));
    EXPECT_FALSE(toaster->UsePlatformSpecificToastMethod);
}

TEST_F(ToasterTest, ATemporaryToastServesOneCallAndTheRegularOneStays) {
    Element* special = platform::Templates::Instantiate("Toast", canvas.Root());
    // The Toaster finds its regular toast by tag, so the second instance loses its tag to keep the
    // two apart.
    special->SetTag("");
    sim.RunFrames(1);
    toaster->Show("Regular", false);
    toaster->Show("Special", false, special);
    EXPECT_EQ(toaster->ToastBTN.Get(), toast);
    EXPECT_EQ(special->GetComponentInChildren<platform::Text>()->GetText(), "Special");
    EXPECT_EQ(special->GetComponent<platform::OpacityGroup>()->Alpha(), 1);
    EXPECT_FALSE(Shown()) << "one toast at a time";
    sim.RunSeconds(5.1);
    EXPECT_EQ(special->GetComponent<platform::OpacityGroup>()->Alpha(), 0);
    // Without a third argument Show goes back to the tagged toast; the temporary one is not
    // remembered.
    toaster->Show("Back to regular", false);
    EXPECT_TRUE(Shown());
    EXPECT_EQ(ShownText(), "Back to regular");
}

TEST_F(ToasterTest, AMissingToastElementIsLoggedAndNothingShows) {
    toast->Destroy();
    // The frame lets the destruction take effect before a fresh Toaster, which has not found any
    // toast yet, goes looking for one.
    sim.RunFrames(1);
    Toaster* other = canvas.Root().AddChild("Other")->AddComponent<Toaster>();
    platform::LogCapture log;
    other->Show("Nowhere to go", false);
    EXPECT_TRUE(log.Contains(platform::LogLevel::Error, "Toast Show error: Invalid Toaster setup... ("));
    EXPECT_EQ(other->ShowTime, -1);

    // This toast has an opacity group and a text but nothing to tap, which Show must also reject
    // as an incomplete setup.
    Element* noButton = canvas.Root().AddChild("NoButton");
    noButton->AddComponent<platform::OpacityGroup>();
    noButton->AddChild("Label")->AddComponent<platform::Text>();
    log.Clear();
    other->Show("Half a toast", false, noButton);
    EXPECT_TRUE(log.Contains("Toast Show error: Invalid Toaster setup..."));
}

TEST(ExitAppTest, SaysByeAndAsksThePlatformToQuit) {
    platform::SimPlatform sim;
    platform::LogCapture log;
    EXPECT_FALSE(sim.Instance->QuitRequested());
    guide::ExitApp::Run();
    EXPECT_TRUE(log.Contains(platform::LogLevel::Info, "Bye!"));
    EXPECT_TRUE(sim.Instance->QuitRequested());
}

} // namespace
