/*
 * Plays a visitor's first start of an edition and the start after it, checking the screen and the
 * stored preferences at each step. The steps build on one another: the chosen language brings the
 * consent question, and the answer fills the preferences and frees the start button. The fixture
 * keeps one device for both starts, so the second reads what the first one stored. What differs
 * between editions stands in the parameter table. A separate test covers a device language that
 * the project does not offer.
 */
#include "app/project/History.h"
#include "app/project/LanguageController.h"
#include "app/views/ProjectBaseController.h"
#include "app/views/ProjectHomeViewController.h"
#include "app/widgets/Slider2.h"
#include "tests/support/GuideDevice.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

using testing_support::GuideDevice;

namespace {

struct Edition {
    const char* AppId;
    std::vector<std::string> Languages; // display names, in the project's order
    std::vector<std::string> Slides;    // the welcome carousel, by slide template
    const char* WelcomeHu;              // the first slide in Hungarian
    bool Accept;                        // the visitor's answer to the statistics question
};

// Names each test after the last part of the app id, so "hu.tarvesta.ostrevanabbey" gives
// "ostrevanabbey". gtest does not accept dots in these names and needs them to be unique, so two
// ids must not end in the same word. An id without a dot is used whole.
std::string Describe(const ::testing::TestParamInfo<Edition>& info) {
    std::string id = info.param.AppId;
    return id.substr(id.rfind('.') + 1);
}

class FirstUse : public ::testing::TestWithParam<Edition> {
protected:
    // The labels are read in the order of the buttons, so the comparison covers the order of the
    // languages too.
    std::vector<std::string> ButtonLabels() {
        std::vector<std::string> labels;
        for (auto& button : device.Shell().LanguageController->Buttons) {
            labels.push_back(GuideDevice::TextOf(*button));
        }
        return labels;
    }
    // A slide carries the name of its template, which is how the test tells the kinds apart
    // without reading their texts.
    std::vector<std::string> SlideKinds() {
        std::vector<std::string> kinds;
        for (platform::Element* slide : device.Shell().HomeViewController->HomeViewSlider->Slides()) {
            kinds.push_back(slide->Name());
        }
        return kinds;
    }
    // Reads the file itself and not the running app's preferences, so the check shows that the
    // answer reached the disk. Parsing throws if the file is absent or broken, which fails the
    // test.
    nlohmann::json StoredPreferences() {
        std::ifstream in(device.DataDir() / "preferences.json");
        return nlohmann::json::parse(in);
    }

    GuideDevice device;
};

} // namespace

// A visitor's first opening: the chooser with the project's languages, the consent question in
// the chosen language, the answer stored on disk, the welcome carousel by the edition's switches;
// the next start goes straight to the home view.
TEST_P(FirstUse, ChooserConsentHomeThenARestartWithoutEither) {
    const Edition& edition = GetParam();
    device.Start({edition.AppId});
    device.Wait(2);
    ASSERT_TRUE(device.Shown("Canvas/UILanguage"));
    EXPECT_EQ(ButtonLabels(), edition.Languages);
    // The question must wait for the language, or it would be asked in one the visitor did not
    // choose.
    EXPECT_FALSE(device.H().Find("Canvas/UIDialog"));
    device.Shot("1_language");

    device.H().RunScript(R"([{"tap_text": "Magyar"}, {"wait": 3}])");
    device.Shot("2_consent");
    ASSERT_TRUE(device.Shown("Canvas/UIDialog/Box"));
    // Searching backwards from position 0 can only match at the very start, so this tests that the
    // message begins with the heading.
    EXPECT_EQ(device.Text("Canvas/UIDialog/Box/Message").rfind("<b>Statisztikai adatgyűjtés</b>", 0), 0u);
    EXPECT_FALSE(device.H().State("Canvas/HomeView/Start").Interactable) << "the guide waits for the answer";

    device.H().RunScript(edition.Accept ? R"([{"tap_text": "Engedélyezés"}, {"wait": 1}])"
                                        : R"([{"tap_text": "Elutasítás"}, {"wait": 1}])");
    const auto stored = StoredPreferences();
    // The fallback of -1 is neither answer, so a value that was never stored fails here and is not
    // mistaken for a refusal.
    EXPECT_EQ(stored.value("StatCollectEnabled", -1), edition.Accept ? 1 : 0);
    EXPECT_EQ(stored.value("ShowLanguageChooser", -1), 0);
    EXPECT_EQ(stored.value("SelectedLanguage", ""), "hu");
    EXPECT_FALSE(device.H().Get("Canvas/UILanguage").ActiveSelf());

    EXPECT_TRUE(device.Shown("Canvas/HomeView"));
    device.Shot("3_home");
    EXPECT_EQ(SlideKinds(), edition.Slides);
    EXPECT_EQ(GuideDevice::TextOf(*device.Shell().HomeViewController->HomeViewSlider->Slides()[0]),
              edition.WelcomeHu);
    EXPECT_EQ(device.Text("Canvas/HomeView/Start"), "Kezdjük el!");
    EXPECT_TRUE(device.H().State("Canvas/HomeView/Start").Interactable);
    EXPECT_EQ(device.Text("Canvas/UIHeader/Bar/Back"), "Kezdő képernyő");
    EXPECT_FALSE(device.H().Log().Contains(platform::LogLevel::Error, "")) << device.H().Log().All();

    // Starting the same device again keeps its data, so the stored language and answer have to be
    // enough to skip both screens.
    device.Start({edition.AppId});
    device.Wait(2);
    // The chooser belongs to the scene and is only switched off, so it can be fetched. The dialog
    // is made when needed, so here it must not exist at all.
    EXPECT_FALSE(device.H().Get("Canvas/UILanguage").ActiveSelf());
    EXPECT_FALSE(device.H().Find("Canvas/UIDialog"));
    EXPECT_TRUE(device.Shown("Canvas/HomeView"));
    EXPECT_TRUE(device.H().State("Canvas/HomeView/Start").Interactable);
    EXPECT_EQ(device.Text("Canvas/HomeView/Start"), "Kezdjük el!");
    EXPECT_EQ(device.Prefs().GetInt("StatCollectEnabled", -1), edition.Accept ? 1 : 0);
}

// One edition refuses the statistics and two accept, so both answers are followed through the
// restart.
INSTANTIATE_TEST_SUITE_P(
    Editions, FirstUse,
    ::testing::Values(Edition{"hu.tarvesta.velmorinov",
                              {"Magyar", "English"},
                              {"Slider2TextItem", "Slider2QRInfo", "Slider2WatchedInfo"},
                              "Üdvözöl a Velmorin Monastery!\nNéhány hasznos\ninformáció az elején!",
                              true},
                      Edition{"hu.tarvesta.ostrevanabbey",
                              {"Magyar", "English", "Deutsch"},
                              {"Slider2TextItem", "Slider2NumbersInfo", "Slider2WatchedInfo"},
                              "Üdvözöl a Ostrevan - Abbey!\nNéhány hasznos\ninformáció az elején!",
                              false},
                      Edition{"hu.tarvesta.ostrevanjubilee",
                              {"Magyar", "English"},
                              {"Slider2TextItem", "Slider2NumbersInfo", "Slider2WatchedInfo"},
                              "Üdvözöl a Ostrevan - Jubilee!\nNéhány hasznos\ninformáció az elején!",
                              true}),
    Describe);

// A phone set to a language outside the table (French) reads the project's first language until
// the visitor chooses, never raw keys, and nothing is stored as a choice, so the chooser appears.
TEST(FirstUseLanguage, UnknownDeviceLanguageShowsTheFirstLanguageAndStillAsks) {
    GuideDevice device;
    device.Start({"hu.tarvesta.ostrevanabbey", platform::SystemLanguage::French});
    device.Wait(2);
    EXPECT_EQ(device.Text("Canvas/UIHeader/Bar/Back"), "Kezdő képernyő");
    // The fallback differs from the expected value, so the check fails if the key is absent: the
    // preference has to exist and be empty.
    EXPECT_EQ(device.Prefs().GetString("SelectedLanguage", "unset"), "");
    EXPECT_TRUE(device.Shown("Canvas/UILanguage"));

    // Choosing a language now has to replace the borrowed first language, both in the stored value
    // and in the question that follows.
    device.H().RunScript(R"([{"tap_text": "Deutsch"}, {"wait": 3}])");
    EXPECT_EQ(device.Prefs().GetString("SelectedLanguage", ""), "de");
    EXPECT_EQ(device.Text("Canvas/UIDialog/Box/Buttons/Accept"), "Zulassung");
    EXPECT_EQ(device.Text("Canvas/UIHeader/Bar/Back"), "Home Screen");
}
