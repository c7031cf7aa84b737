/*
 * Follows a message dialog from creation to closing: its layout, its staged fade-in, its buttons
 * and link, and the log entry for a broken template. Texts and callbacks are set first, then Show
 * activates the dialog and fades in the background and, after a delay, the box. The buttons
 * respond only once the box is fully shown. A choice runs its callback at the start of the
 * fade-out, and the dialog element is deactivated when that ends. Tests advance simulated time and
 * tap the centre of an element.
 */
#include "app/widgets/Dialog.h"

#include "platform/core/Log.h"
#include "platform/sim/SimPlatform.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Element.h"
#include "platform/ui/SimInput.h"
#include "platform/ui/Text.h"

#include <gtest/gtest.h>

using guide::Dialog;
using platform::Element;

namespace {

class DialogTest : public ::testing::Test {
protected:
    // The element tagged "Canvas" has to exist before Create, which puts the dialog under it. Its
    // anchors with a zero size delta stretch it over the whole root.
    DialogTest() : input(canvas.GetInput()) {
        Element* canvasElement = canvas.Root().AddChild("UI");
        canvasElement->SetAnchors({0, 0}, {1, 1});
        canvasElement->SetSizeDelta({0, 0});
        canvasElement->SetTag("Canvas");
        sim.RunFrames(2);
        dialog = Dialog::Create(canvas.Root());
    }

    // These accessors go by child index: the box holds message, link and button bar in that order,
    // and the bar holds accept before decline. Reordering the template breaks them.
    Element& Box() { return *dialog->GetElement().Child(1); }
    Element& Message() { return *Box().Child(0); }
    Element& Link() { return *Box().Child(1); }
    Element& Bar() { return *Box().Child(2); }
    Element& Accept() { return *Bar().Child(0); }
    Element& Decline() { return *Bar().Child(1); }
    static platform::Text& Label(Element& e) {
        // Inactive elements are included because the dialog starts hidden and unused buttons stay
        // hidden.
        return *e.GetComponentInChildren<platform::Text>(platform::IncludeInactive::Yes);
    }
    void TapOn(Element& e) {
        input.Tap(e.WorldRect().Center());
        // A few frames let the tap travel through the input handling and reach the button.
        sim.RunFrames(3);
    }

    platform::SimPlatform sim;
    platform::Canvas canvas;
    platform::SimInput input;
    Dialog* dialog = nullptr;
};

TEST_F(DialogTest, IsMadeUnderTheCanvasElementAndStaysHiddenUntilShown) {
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetElement().Parent()->Tag(), "Canvas");
    EXPECT_FALSE(dialog->GetElement().ActiveSelf());
    EXPECT_EQ(dialog->acceptText, "Ok");
}

// With neither decline text nor link set, those two elements are switched off and add nothing to
// the height of the box.
TEST_F(DialogTest, MessageOnlyShowsOkAloneAndSizesTheBoxToItsParts) {
    platform::LogCapture log;
    dialog->SetText("Szeretné, hogy névtelen statisztikát gyűjtsünk a látogatásáról? Ez segít a kiállítás "
                    "fejlesztésében.");
    dialog->Show(0);
    sim.RunFrames(1);
    EXPECT_TRUE(dialog->GetElement().ActiveInHierarchy());
    EXPECT_EQ(Label(Accept()).GetText(), "Ok");
    EXPECT_TRUE(Accept().ActiveSelf());
    EXPECT_FALSE(Decline().ActiveSelf());
    EXPECT_FALSE(Link().ActiveSelf());
    const float h0 = Label(Message()).PreferredHeight();
    EXPECT_GT(h0, 40) << "a long message wraps to several lines";
    EXPECT_FLOAT_EQ(Message().Height(), h0);
    // The box is the message plus the bar plus 40 units of spacing: a message of 60 and a bar of
    // 50 would give 150.
    EXPECT_FLOAT_EQ(Box().Height(), h0 + Bar().Height() + 40);
    EXPECT_FALSE(log.Contains("Dialog.Activate failed"));
}

TEST_F(DialogTest, DeclineTextShowsBothButtonsAndNoLink) {
    dialog->SetText("Allow statistics?");
    dialog->AcceptText("Yes");
    dialog->DeclineText("No");
    dialog->Show(0);
    // Checked without running a frame, so Show itself has to set the labels and the visibility.
    EXPECT_TRUE(Accept().ActiveSelf());
    EXPECT_TRUE(Decline().ActiveSelf());
    EXPECT_FALSE(Link().ActiveSelf());
    EXPECT_EQ(Label(Accept()).GetText(), "Yes");
    EXPECT_EQ(Label(Decline()).GetText(), "No");
}

TEST_F(DialogTest, LinkLabelGetsAnUnderlineFourShorterAndThirtyUnitsOfHeight) {
    dialog->SetText("Read the privacy policy before you decide.");
    dialog->SetLink("Privacy", "https://example.org/privacy");
    dialog->Show(0);
    EXPECT_TRUE(Link().ActiveSelf());
    // Seven letters less four give three underscores, on a line of their own.
    EXPECT_EQ(Label(Link()).GetText(), "Privacy\n___");
    EXPECT_FLOAT_EQ(Link().Height(), 30);
    // The box holds the whole link element, not only the one label line measured before the
    // underline was added, so the buttons stay inside it.
    const float h0 = Message().Height();
    EXPECT_FLOAT_EQ(Box().Height(), h0 + Bar().Height() + 30 + 40);

    // Four letters leave no underscores, but the line break stays. The next label has 11 letters
    // and so 7 underscores; its 12 UTF-8 bytes would wrongly give 8.
    EXPECT_EQ(Dialog::UnderlinedLabel("Link"), "Link\n");
    EXPECT_EQ(Dialog::UnderlinedLabel("Adatvédelem"), "Adatvédelem\n_______") << "letters, not bytes";
}

TEST_F(DialogTest, FadesInTheBackgroundAtOnceAndTheBoxAfterItsDelay) {
    dialog->SetText("Hello");
    dialog->Show(0.5);
    auto& bg = *dialog->canvasBg;
    auto& box = *dialog->canvasDialog;
    // With the delay of 0.5 s the checks fall at 0.15 s (background halfway), 0.35 s (background
    // done, box not begun), 0.65 s (box halfway) and 0.85 s (all shown).
    sim.RunSeconds(0.15);
    EXPECT_GT(bg.Alpha(), 0);
    EXPECT_LT(bg.Alpha(), 0.5f);
    EXPECT_EQ(box.Alpha(), 0);
    sim.RunSeconds(0.2);
    // The background stops at 0.5, so the page behind it stays visible.
    EXPECT_FLOAT_EQ(bg.Alpha(), 0.5f);
    EXPECT_EQ(box.Alpha(), 0);
    EXPECT_FALSE(dialog->acceptButton->Interactable());
    sim.RunSeconds(0.3);
    EXPECT_GT(box.Alpha(), 0);
    EXPECT_FALSE(dialog->acceptButton->Interactable());
    sim.RunSeconds(0.2);
    EXPECT_FLOAT_EQ(box.Alpha(), 1);
    EXPECT_TRUE(box.Interactable());
    EXPECT_TRUE(box.BlocksRaycasts());
    EXPECT_TRUE(dialog->acceptButton->Interactable());
}

TEST_F(DialogTest, AcceptWorksOnlyOnceFullyShownAndRunsItsActionAsTheCloseStarts) {
    int accepted = 0, declined = 0;
    dialog->SetText("Allow statistics?");
    dialog->AcceptText("Yes");
    dialog->DeclineText("No");
    dialog->AcceptCallback([&] { ++accepted; });
    dialog->DeclineCallback([&] { ++declined; });
    dialog->Show(0);
    sim.RunFrames(2);
    TapOn(Accept());
    EXPECT_EQ(accepted, 0) << "no effect during the fade-in";
    // 0.4 s outlasts a fade-in without delay, so the next tap finds the buttons switched on.
    sim.RunSeconds(0.4);
    TapOn(Accept());
    EXPECT_EQ(accepted, 1);
    EXPECT_TRUE(dialog->GetElement().ActiveSelf()) << "the callback runs as the fade-out starts";
    // Both buttons are tapped during the fade-out, since either could otherwise run a second
    // action.
    TapOn(Accept());
    TapOn(Decline());
    EXPECT_EQ(accepted, 1) << "nothing is chosen twice while fading out";
    EXPECT_EQ(declined, 0);
    sim.RunSeconds(0.4);
    EXPECT_FALSE(dialog->GetElement().ActiveSelf());
    // Closing brings the opacities back to 0 and the input flags to off, the state from which the
    // next Show fades in.
    EXPECT_EQ(dialog->canvasBg->Alpha(), 0);
    EXPECT_EQ(dialog->canvasDialog->Alpha(), 0);
    EXPECT_FALSE(dialog->canvasDialog->BlocksRaycasts());
    EXPECT_FALSE(dialog->acceptButton->Interactable());
    // The dialog's own element carries a further opacity group besides those of background and
    // box.
    EXPECT_EQ(dialog->GetElement().GetComponent<platform::OpacityGroup>()->Alpha(), 0);
}

TEST_F(DialogTest, DeclineClosesAndRunsTheDeclineAction) {
    int declined = 0;
    dialog->DeclineText("No");
    dialog->DeclineCallback([&] { ++declined; });
    dialog->Show(0);
    sim.RunSeconds(0.4);
    TapOn(Decline());
    EXPECT_EQ(declined, 1);
    sim.RunSeconds(0.4);
    EXPECT_FALSE(dialog->GetElement().ActiveSelf());
}

TEST_F(DialogTest, LinkAsksTheBrowserForItsAddress) {
    dialog->SetLink("Privacy policy", "https://example.org/privacy");
    dialog->Show(0);
    sim.RunSeconds(0.4);
    TapOn(Link());
    // The simulated browser only records what it is asked to open; the comparison also proves that
    // one tap makes one request.
    EXPECT_EQ(sim.Browser->Opened, std::vector<std::string>{"https://example.org/privacy"});
    EXPECT_TRUE(dialog->GetElement().ActiveSelf()) << "the link leaves the dialog open";
}

TEST_F(DialogTest, IncompleteTemplateIsLoggedAndNothingShows) {
    Element* bare = canvas.Root().AddChild("Bare");
    bare->AddChild("Background");
    // Added by hand, not through Create, to an element that has a background but no box, so Show
    // cannot find its parts. It has to log the error and return.
    auto* broken = bare->AddComponent<Dialog>();
    platform::LogCapture log;
    broken->Show(0);
    sim.RunFrames(2);
    EXPECT_TRUE(log.Contains(platform::LogLevel::Error, "Dialog.Activate failed: "));
}

} // namespace
