/*
 * Exercises the keypad pop-up: typing, the confirmation that looks the number up among the loaded
 * POIs, and the closing that returns to the view below. The fixtures start an edition with a
 * numbers button, tap the keys by their element paths and read the display, the flash colours, the
 * selected POI and the history. Time is part of the behaviour, because keys are guarded against
 * double taps, the first opening must end before a lookup works, and a refused confirmation blocks
 * the next for a while. The waits in the helpers are chosen around those limits.
 */
#include "app/project/History.h"
#include "app/settings/AppSettings.h"
#include "app/views/Number.h"
#include "app/views/ProjectBaseController.h"
#include "app/views/ProjectDetailsViewController.h"
#include "app/views/ProjectNumbersViewController.h"
#include "platform/core/Log.h"
#include "platform/ui/Image.h"
#include "tests/support/GuideDevice.h"

#include <gtest/gtest.h>

#include <string>

using testing_support::GuideDevice;

namespace {

// Ends with a slash, so a key's own path can be appended directly.
constexpr const char* Pad = "Canvas/UINumbers/Pad/";

// An edition with number access, its project open on the home view.
class NumberPad : public ::testing::Test {
protected:
    // The default argument lets plain tests construct the fixture without arguments, while the
    // fixture for several editions passes its own id.
    explicit NumberPad(const std::string& appId = "hu.tarvesta.ostrevanabbey") {
        device.Start({.AppId = appId, .Prepare = GuideDevice::Returning});
        device.Wait(2);
    }

    guide::History& Stack() { return *device.Shell().history; }
    guide::ProjectNumbersViewController* Controller() { return device.Shell().NumbersController; }
    // The 1.3 s outlast the pad's first opening of 1.2 s, so the POI list is in place when this
    // returns. The button is a toggle: with the pad already open, the same call closes it.
    void Open() { device.H().RunScript(R"([{"tap": "Canvas/UIHeader/Bar/Numbers"}, {"wait": 1.3}])"); }
    std::string Display() { return device.Text("Canvas/UINumbers/Display"); }
    // Taps the keys of the text ("<" delete, "=" confirm), 0.35 s apart so none is guarded.
    void Type(const std::string& keys) {
        for (char k : keys) {
            // A character other than the two signs goes to KeyPath as a digit, so the text may
            // hold only digits, "<" and "=".
            const std::string key = k == '<' ? "Row4/Delete" : k == '=' ? "Row4/Confirm" : KeyPath(k);
            device.H().RunScript(R"([{"tap": ")" + std::string(Pad) + key + R"("}, {"wait": 0.35}])");
        }
    }
    static std::string KeyPath(char digit) {
        if (digit == '0') {
            return "Row4/Key0";
        }
        // Digits 1 to 9 fill three rows of three: for '5', d is 4, 4 / 3 + 1 is 2, and the path is
        // "Row2/Key5". Zero sits in the fourth row and has to be handled before this sum.
        const int d = digit - '1';
        return "Row" + std::to_string(d / 3 + 1) + "/Key" + std::string(1, digit);
    }
    // Returns a copy, so a colour read before a tap stays as it was while the key flashes.
    platform::Color ConfirmFlash() {
        return device.H()
            .Get(std::string(Pad) + "Row4/Confirm/Flash")
            .GetComponent<platform::Image>()
            ->GetColor();
    }

    GuideDevice device;
};

// The same, in each edition that has it (for the screenshots, too).
class NumberPadInEachEdition : public NumberPad, public ::testing::WithParamInterface<const char*> {
protected:
    // The base is built before the parameter interface. That works because GetParam is static and
    // the parameter is set before the fixture is constructed.
    NumberPadInEachEdition() : NumberPad(GetParam()) {}
};

} // namespace

// Over the first view after the start: back closes the pad alone, and that view (still on screen
// below it) keeps its entry.
TEST_P(NumberPadInEachEdition, OpensAsTheNumbersModuleAndBackClosesIt) {
    ASSERT_TRUE(device.H().Get("Canvas/UIHeader/Bar/Numbers").ActiveInHierarchy());
    device.H().RunScript(R"([{"tap_text": "Let's start!"}, {"wait": 1.5}])");
    ASSERT_EQ(Stack().count(), 1);
    const std::string below = Stack().get(1).name;
    Open();
    ASSERT_NE(Controller(), nullptr);
    EXPECT_TRUE(device.Shown("Canvas/UINumbers"));
    EXPECT_TRUE(device.Shown("Canvas/UINumbers/Pad/Row4"));
    EXPECT_EQ(Stack().get(1).name, "NUMBERS");
    EXPECT_FALSE(Stack().isLocked());

    // Left unconfirmed, so that the later opening has a number to clear.
    Type("25");
    device.Shot("keypad");
    EXPECT_EQ(device.Text("Canvas/UIHeader/Bar/Back"), "Cancel");
    device.H().Back();
    // The first check falls inside the 0.35 s delay and the second well after the fade, so both
    // the delay and the closing are covered.
    device.Wait(0.3);
    EXPECT_TRUE(device.H().Get("Canvas/UINumbers").ActiveSelf()) << "the close waits 0.35 s before fading";
    device.Wait(1.5);
    EXPECT_FALSE(device.H().Get("Canvas/UINumbers").ActiveSelf());
    ASSERT_EQ(Stack().count(), 1) << "only the pad's own entry is popped";
    EXPECT_EQ(Stack().get(1).name, below) << "the categories, or the list of a single category";
    EXPECT_FALSE(Stack().isLocked());
    EXPECT_EQ(device.Text("Canvas/UIHeader/Bar/Back"), "Home");

    Open();
    EXPECT_EQ(Display(), "") << "the number is cleared each time the pad opens";
    Open(); // the same button closes it
    device.Wait(0.5);
    EXPECT_FALSE(device.H().Get("Canvas/UINumbers").ActiveSelf());
    EXPECT_EQ(Stack().count(), 1);
    EXPECT_FALSE(Stack().isLocked());
}

// The keys: digits append, delete takes the last one back and does nothing on an empty display,
// a second tap within 0.3 s counts once.
TEST_F(NumberPad, KeysTypeDeleteAndIgnoreADoubleTap) {
    Open();
    Type("<");
    EXPECT_EQ(Display(), "");
    // The display goes 1, 12, 1, 13.
    Type("12<3");
    EXPECT_EQ(Display(), "13");
    // Written as one script because Type waits 0.35 s after each key. Only 0.1 s lies between
    // these taps, so 13 becomes 137 and not 1377.
    device.H().RunScript(std::string(R"([{"tap": ")") + Pad + R"(Row3/Key7"}, {"wait": 0.1}, {"tap": ")" +
                         Pad + R"(Row3/Key7"}])");
    EXPECT_EQ(Display(), "137");
    // Lets the guard run out, so the next 7 counts.
    device.Wait(0.3);
    Type("7");
    EXPECT_EQ(Display(), "1377");
}

TEST_F(NumberPad, AFoundNumberClosesThePadAndOpensThePOIsPage) {
    struct Case {
        const char* Keys;
        int Id;
    };
    // 7 and 07 must lead to the same POI, whereas 0007 is among the misses of the next test: one
    // leading zero is accepted, but not any number of them.
    for (const Case& c : {Case{"7", 410}, Case{"07", 410}, Case{"11", 201}}) {
        Open();
        // Created anew in each round after the pad has opened, so a message from an earlier round
        // cannot satisfy the check.
        platform::LogCapture log;
        Type(c.Keys);
        device.H().RunScript(std::string(R"([{"tap": ")") + Pad + R"(Row4/Confirm"}, {"wait": 0.4}])");
        EXPECT_FALSE(device.H().Get("Canvas/UINumbers").ActiveSelf()) << c.Keys << ": closes quickly";
        EXPECT_EQ(device.Shell().SelectedPOI, c.Id) << c.Keys;
        EXPECT_TRUE(log.Contains("Opening the page of POI " + std::to_string(c.Id)) &&
                    log.Contains("by its number"))
            << log.All();
        // Waits for the unlock as well as for the page, because the next round opens the pad from
        // this page.
        ASSERT_TRUE(
            device.RunUntil([&] { return !Stack().isLocked() && device.Shown("Canvas/DetailsView"); }, 900));
        // The cast gives null for any other kind of controller, and the assertion then stops the
        // test before the page is used.
        auto* page = dynamic_cast<guide::ProjectDetailsViewController*>(device.Shell().DetailsViewController);
        ASSERT_TRUE(page && page->ShownPOI());
        EXPECT_EQ(page->ShownPOI()->Id, c.Id);
        EXPECT_EQ(Stack().get(1).name, "DETAILS");
    }
}

TEST_F(NumberPad, ANumberNotFoundFlashesRedAndKeepsThePadOpen) {
    auto displayColor = [&] {
        return device.H().Get("Canvas/UINumbers/Display/Number").GetComponent<platform::Text>()->GetColor();
    };
    // Three kinds of miss: nothing typed, a number that is not in use, and one with too many
    // leading zeros.
    for (const char* keys : {"", "99", "0007"}) {
        Open();
        Type(keys);
        // The colours at rest are taken in each round before the confirmation, to be compared once
        // the flash has ended.
        const platform::Color keyBefore = ConfirmFlash();
        const platform::Color textBefore = displayColor();
        // The wait is short so that the colours are read while the flash is still showing.
        device.H().RunScript(std::string(R"([{"tap": ")") + Pad + R"(Row4/Confirm"}, {"wait": 0.25}])");
        // 0xe6 is 230, so red must be close to 230 / 255 = 0.90.
        EXPECT_NEAR(ConfirmFlash().R, 0xe6 / 255.0, 0.02) << keys;
        EXPECT_NEAR(ConfirmFlash().A, 0.5, 0.02);
        // Red is compared with green because a white or grey text has equal channels, and a high
        // red value alone would not tell it from a red one.
        EXPECT_GT(displayColor().R - displayColor().G, 0.5f) << "the display flashes red";
        EXPECT_EQ(Display(), keys);
        if (std::string(keys) == "99") {
            device.Shot("keypad_not_found");
        }
        // About 0.25 s after the first confirmation, so inside the second in which another is
        // ignored; the long wait then lets both colours return.
        device.H().RunScript(std::string(R"([{"tap": ")") + Pad + R"(Row4/Confirm"}, {"wait": 1.5}])");
        EXPECT_TRUE(device.Shown("Canvas/UINumbers"))
            << "a confirm within a second is ignored; the pad stays";
        EXPECT_FLOAT_EQ(ConfirmFlash().A, keyBefore.A) << "the key is back at rest";
        EXPECT_FLOAT_EQ(displayColor().G, textBefore.G) << "the display is back to its colour";
        // The pad has to be closed here, or the next round's Open would close it instead of
        // opening it.
        device.H().Back();
        device.Wait(1.5);
    }
}

// The pad keeps the shell's list only once its first opening has ended (1.2 s).
TEST_F(NumberPad, AConfirmationWhileThePadFirstOpensIsRefused) {
    platform::LogCapture log;
    // At 0.6 s the opening is half done, so the controller has no list to search yet.
    device.H().RunScript(std::string(R"([{"tap": "Canvas/UIHeader/Bar/Numbers"}, {"wait": 0.6}, {"tap": ")") +
                         Pad + R"(Row4/Confirm"}, {"wait": 0.25}])");
    EXPECT_TRUE(log.Contains(platform::LogLevel::Error,
                             "ProjectNumbersViewController.ActionButton failed: the POIs variable is null!"));
    EXPECT_NEAR(ConfirmFlash().R, 0xe6 / 255.0, 0.02) << "the confirm key flashes red";
    device.Wait(1.5);
    EXPECT_TRUE(device.Shown("Canvas/UINumbers"));
    ASSERT_TRUE(Controller()->POIs);
    Type("7=");
    device.Wait(0.5);
    EXPECT_EQ(device.Shell().SelectedPOI, 410) << "once open, the same pad finds the number";
}

// The lambda names the runs. It drops the first 12 characters, the prefix both ids share up to
// their last dot, because a test name may not contain dots.
INSTANTIATE_TEST_SUITE_P(Editions, NumberPadInEachEdition,
                         ::testing::Values("hu.tarvesta.ostrevanabbey", "hu.tarvesta.ostrevanjubilee"),
                         [](const auto& info) { return std::string(info.param).substr(12); });

// The pop-up's ground: the edition's pop-up colour, or the project's splash picture when that
// colour is fully transparent (the keys still find their display behind the extra element).
TEST_F(NumberPad, ThePopUpTakesTheEditionsColourOrTheSplashPicture) {
    for (const platform::Color ground :
         {platform::Color{0.125f, 0.19f, 0.25f, 1}, platform::Color::Clear()}) {
        // Starting again replaces the device from the fixture, so each colour meets a pad that has
        // not been opened before.
        device.Start({.AppId = "hu.tarvesta.ostrevanabbey", .Prepare = GuideDevice::Returning});
        device.Wait(2);
        guide::AppSettings::Instance().PopupViewsBackgroundColor = ground;
        Open();
        platform::Element& popup = device.H().Get("Canvas/UINumbers");
        // The alpha alone selects the case: the clear colour has alpha 0 and goes to the picture
        // branch.
        if (ground.A > 0) {
            EXPECT_EQ(popup.GetComponent<platform::Image>()->GetColor(), ground);
        } else {
            // The background goes in as the first child and moves the others back by one. The
            // typing at the end shows that the display is still found.
            ASSERT_EQ(popup.Child(0)->Name(), "UIProjectBackground");
            // The picture may arrive later than the element that shows it, so loading has to
            // finish before it is read.
            device.SettlePictures();
            EXPECT_TRUE(popup.Child(0)->GetComponent<platform::Image>()->GetPicture())
                << "the splash picture";
        }
        Type("12");
        EXPECT_EQ(Display(), "12");
    }
}
