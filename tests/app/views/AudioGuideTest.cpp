/*
 * Plays clips in the audio guide window on a simulated device and compares its title, time line,
 * icons and visibility with the state of the player. The fixture opens an edition; its helpers
 * write a clip, build a POI row that points to it and start the window's Player sequence. Time
 * passes only as a test advances the device, and a clip loads over some of that time, so tests
 * wait for Started() before they read the position. The same window is driven by playing a POI, by
 * its own buttons, by the back key and by the views, and the tests cover how these act on each
 * other.
 */
#include "app/project/History.h"
#include "app/settings/AppSettings.h"
#include "app/views/AudioTimeText.h"
#include "app/views/ProjectAudioGuideController.h"
#include "app/views/ProjectBaseController.h"
#include "app/views/ProjectDetailsViewController.h"
#include "platform/core/Log.h"
#include "platform/media/AudioPlayer.h"
#include "platform/media/Media.h"
#include "tests/support/GuideDevice.h"
#include "tests/support/MediaFixtures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using guide::ProjectAudioGuideController;
using testing_support::GuideDevice;

TEST(AudioTimeText, RoundsToWholeSecondsAndShowsMinutesWithinTheHour) {
    struct Case {
        double Seconds;
        const char* Text;
    };
    // Halves go to the even second: 0.5 gives 0, while 1.5 and 2.5 both give 2. 59.5 rounds to 60
    // and carries over to 01:00. Whole hours are dropped, so 3660 s, an hour and a minute, also
    // shows 01:00. A negative time shows as zero.
    for (const Case& c :
         {Case{0, "00:00"}, Case{205, "03:25"}, Case{41.6, "00:42"}, Case{0.5, "00:00"}, Case{1.5, "00:02"},
          Case{2.5, "00:02"}, Case{59.5, "01:00"}, Case{3660, "01:00"}, Case{-1, "00:00"}}) {
        EXPECT_EQ(guide::FormatAudioTime(c.Seconds), c.Text) << c.Seconds;
    }
    // Only a lone digit gets a leading zero. A lone letter, a code of two characters and an empty
    // code stay as they are.
    for (auto [code, label] : {std::pair{"7", "07"},
                               {"0", "00"},
                               {"12", "12"},
                               {"A3", "A3"},
                               {"A", "A"},
                               {"07", "07"},
                               {"", ""}}) {
        EXPECT_EQ(guide::AudioCodeLabel(code), label) << code;
    }
}

namespace {

// An edition with the audio guide, its project open on the home view, and clips made with the
// real encoder in the project's data folder.
class AudioGuide : public ::testing::Test {
protected:
    explicit AudioGuide(const std::string& appId = "hu.tarvesta.ostrevanabbey") {
        device.Start({.AppId = appId, .Prepare = GuideDevice::Returning});
        device.Wait(2);
        window = device.Shell().AudioGuideController;
        // Fatal gtest assertions cannot be used in a constructor, so a missing window is reported
        // by throwing. The tests can then use the pointer without checking it.
        if (window == nullptr) {
            throw std::runtime_error("the scene has no audio window");
        }
        folder = guide::AppSettings::Path("", &*device.Shell().SelectedProject);
        // Tone() writes its clips into this subfolder.
        std::filesystem::create_directories(folder + "/test");
    }

    guide::POIDataRow Poi(int id, const std::string& code, const std::string& file) {
        guide::POIDataRow poi;
        poi.Id = id;
        poi.Name = "Clip " + code;
        poi.Codename = code;
        poi.AudioGuideFile = file;
        return poi;
    }
    // Returns the path relative to the project's folder, which is the form AudioGuideFile takes;
    // the file itself is written under the full path.
    std::string Tone(const std::string& name, double seconds) {
        testing_support::MakeTone(folder + "/test/" + name, seconds);
        return "test/" + name;
    }
    // Some tests pass a temporary row, which is gone once Play returns, while the sequence runs on
    // in later frames. Player must therefore have copied what it needs from the row before it
    // first waits.
    void Play(const guide::POIDataRow& poi) { device.Shell().StartSequence(window->Player(&poi)); }
    // AudioSRC can be null until a clip has loaded, so this is for use after Started(). Playing()
    // checks the pointer itself and can be called at any time.
    platform::AudioPlayer& Out() { return *window->AudioSRC; }
    std::string Info() { return device.Text("Canvas/UIAudioGuide/Info"); }
    bool Playing() { return window->AudioSRC != nullptr && window->AudioSRC->IsPlaying(); }
    // Reads the part's own active flag, which says nothing about whether the window around it is
    // visible.
    bool Shows(const char* part) {
        return device.H().Get(std::string("Canvas/UIAudioGuide/") + part).ActiveSelf();
    }
    guide::ProjectDetailsViewController& Page() {
        return *dynamic_cast<guide::ProjectDetailsViewController*>(device.Shell().DetailsViewController);
    }
    // False if the clip does not start before RunUntil gives up, so callers assert the result.
    bool Started() {
        return device.RunUntil([&] { return Playing(); });
    }

    GuideDevice device;
    ProjectAudioGuideController* window = nullptr;
    std::string folder;
};

// The same, in each edition that has it (for the screenshots, too).
class AudioGuideInEachEdition : public AudioGuide, public ::testing::WithParamInterface<const char*> {
protected:
    // GetParam() is static, so it can be used here although the WithParamInterface base is built
    // after AudioGuide.
    AudioGuideInEachEdition() : AudioGuide(GetParam()) {}
};

} // namespace

TEST_P(AudioGuideInEachEdition, TheTimeLineFollowsTheClipOnTheRealDecoder) {
    device.H().RunScript(R"([{"tap_text": "Let's start!"}, {"wait": 1.5}])");
    const auto poi = Poi(1, "7", Tone("long.mp3", 205));
    Play(poi);
    // No frame has run since Play, so the placeholder must be set in the sequence's first step,
    // before it waits for the file.
    EXPECT_EQ(Info(), "...") << "while the file loads";
    EXPECT_FALSE(Shows("BackInTime"));
    ASSERT_TRUE(Started());
    // 205 s is 3 × 60 + 25, hence 03:25, and the code "7" is padded to 07.
    EXPECT_EQ(Info(), "00:00 / 03:25  |  07");
    EXPECT_EQ(device.Text("Canvas/UIAudioGuide/Title"), "Clip 7");
    EXPECT_TRUE(Shows("Toggle/PauseIcon"));
    EXPECT_FALSE(Shows("Toggle/PlayIcon"));
    device.Wait(0.5);
    EXPECT_TRUE(device.Shown("Canvas/UIAudioGuide"));
    EXPECT_TRUE(device.H().State("Canvas/UIAudioGuide/Toggle").Interactable);
    platform::Element& bar = device.H().Get("Canvas/UIAudioGuide");
    // The order of siblings is the drawing order, with a later one on top, so comparing indexes
    // checks what covers what.
    EXPECT_GT(bar.SiblingIndex(), device.H().Get("Canvas/UINumbers").SiblingIndex())
        << "over the views and the pad";
    EXPECT_LT(bar.SiblingIndex(), device.H().Get("Canvas/UIMenu").SiblingIndex())
        << "under the header and the menu";
    EXPECT_LT(bar.SiblingIndex(), device.H().Get("Canvas/UIHeader").SiblingIndex());

    // With the half second waited above, the clip is now at about 42.5 s. Text and bar show the
    // last refresh, so the text says 00:42 and the bar stands near 42 / 205, about 0.205 of its
    // width.
    device.Wait(42);
    EXPECT_EQ(Info().substr(0, 5), "00:42");
    EXPECT_NEAR(Out().Position(), 42.5, 0.1);
    EXPECT_NEAR(device.H().Get("Canvas/UIAudioGuide/ProgressBar").Scale().X, 42.0 / 205, 0.01)
        << "the bar glides to the position of the last refresh";

    device.H().RunScript(R"([{"tap": "Canvas/UIAudioGuide/Toggle"}, {"wait": 2}])");
    EXPECT_FALSE(Playing());
    EXPECT_TRUE(Shows("Toggle/PlayIcon"));
    // Read only after the pause has settled, so the position can be compared exactly two seconds
    // later.
    const double paused = Out().Position();
    device.Wait(2);
    EXPECT_DOUBLE_EQ(Out().Position(), paused);
    device.H().RunScript(R"([{"tap": "Canvas/UIAudioGuide/Toggle"}, {"wait": 1}])");
    EXPECT_TRUE(Playing());
    EXPECT_GT(Out().Position(), paused);

    // A POI of the edition's own content with its recorded commentary.
    std::shared_ptr<guide::POIDataRow> recorded;
    for (const auto& row : *device.Shell().POIs) {
        // A row with children is a group, so its children are searched; any other row is wrapped
        // in a list of one to go through the same loop. The first POI with a recording is kept.
        for (const auto& poi : row->HasChildren() ? *row->Childrens : std::vector{row}) {
            if (!recorded && !poi->AudioGuideFile.empty()) {
                recorded = poi;
            }
        }
    }
    ASSERT_TRUE(recorded);
    Play(*recorded);
    ASSERT_TRUE(Started());
    device.Wait(2.6);
    EXPECT_EQ(device.Text("Canvas/UIAudioGuide/Title"), recorded->Name);
    // At 2.6 s a fresh reading would round to 00:03; 00:02 is the text from the last refresh. The
    // total is left out of the comparison because it depends on the recording.
    EXPECT_EQ(Info().substr(0, 8), "00:02 / ");
    EXPECT_TRUE(Info().ends_with("  |  " + guide::AudioCodeLabel(recorded->Codename))) << Info();
    device.Shot("audio_mid_clip");
}

TEST_F(AudioGuide, AClipPlayedToItsEndShowsItsLengthAndThePlayIcon) {
    Play(Poi(1, "12", Tone("short.mp3", 8)));
    ASSERT_TRUE(Started());
    // One second more than the clip lasts, so it has ended by itself.
    device.Wait(9);
    EXPECT_EQ(Info(), "00:08 / 00:08  |  12");
    EXPECT_TRUE(Shows("Toggle/PlayIcon"));
    EXPECT_FALSE(Shows("Toggle/PauseIcon"));
    EXPECT_FLOAT_EQ(device.H().Get("Canvas/UIAudioGuide/ProgressBar").Scale().X, 1);
    EXPECT_TRUE(device.Shown("Canvas/UIAudioGuide")) << "the window stays at the end";

    device.H().RunScript(R"([{"tap": "Canvas/UIAudioGuide/BackInTime"}, {"frames": 2}])");
    EXPECT_TRUE(Playing());
    // Going back from the end also starts the player again, at about 3 s of the 8 s clip.
    EXPECT_NEAR(Out().Position(), Out().Length() - 5, 0.2) << "back 5 s from the end";
    EXPECT_TRUE(Shows("Toggle/PauseIcon"));
    // About 5 s are left, so this wait takes the clip past its end a second time, before the
    // toggle is tapped.
    device.Wait(6);
    device.H().RunScript(R"([{"tap": "Canvas/UIAudioGuide/Toggle"}, {"frames": 2}])");
    EXPECT_TRUE(Playing());
    EXPECT_LT(Out().Position(), 0.2) << "play at the end starts over";
}

TEST_F(AudioGuide, BackFiveSecondsNearTheStartRestartsFromZero) {
    Play(Poi(1, "A3", Tone("back.mp3", 20)));
    ASSERT_TRUE(Started());
    // At 3.2 s, going back five seconds would land before the start, so the position stops at
    // zero. After the next 9 s the same tap has room and lands at 4 s.
    device.Wait(3.2);
    device.H().RunScript(R"([{"tap": "Canvas/UIAudioGuide/BackInTime"}])");
    EXPECT_LT(Out().Position(), 0.2);
    EXPECT_TRUE(Playing());
    device.Wait(9);
    device.H().RunScript(R"([{"tap": "Canvas/UIAudioGuide/BackInTime"}, {"frames": 2}])");
    EXPECT_NEAR(Out().Position(), 4, 0.2);
    EXPECT_EQ(Info().substr(0, 5), "00:04") << "the time line follows at once";
}

TEST_F(AudioGuide, TheSameButtonTwiceClosesTheWindowAndInTourModeRestartsTheClip) {
    const auto poi = Poi(1, "3", Tone("twice.mp3", 30));
    Play(poi);
    ASSERT_TRUE(Started());
    device.Wait(5);
    // Asking for the POI that is already active closes the window instead of loading the clip
    // again.
    Play(poi);
    device.Wait(1);
    EXPECT_FALSE(Playing());
    EXPECT_FALSE(window->IsVisible());
    EXPECT_FALSE(device.H().Get("Canvas/UIAudioGuide").ActiveSelf());
    EXPECT_FALSE(window->ActivePOI) << "closed by asking again: the POI is let go";

    window->SetTourMode(true);
    Play(poi);
    ASSERT_TRUE(Started());
    device.Wait(5);
    Play(poi);
    // Playing() alone could still mean the first run at 5 s, so the restart is recognised by a
    // position below one second.
    ASSERT_TRUE(device.RunUntil([&] { return Playing() && Out().Position() < 1; }));
    EXPECT_TRUE(window->IsVisible()) << "tour mode restarts the clip";
    ASSERT_TRUE(window->ActivePOI);
    EXPECT_EQ(window->ActivePOI->Id, 1);
}

// Taps faster than a file loads: the last one wins, and a close is never followed by a clip
// playing behind the closed window.
TEST_F(AudioGuide, QuickTapsNeverLeaveASecondClipOrOnePlayingWithoutItsWindow) {
    const auto a = Poi(1, "1", Tone("a.mp3", 30));
    const auto b = Poi(2, "2", Tone("b.mp3", 12));
    Play(a);
    // No frame runs between the two calls, so the second one has to cancel a load that is still
    // under way.
    Play(a);
    device.Wait(2);
    EXPECT_FALSE(Playing()) << "opened and closed before the file was read";
    EXPECT_FALSE(device.H().Get("Canvas/UIAudioGuide").ActiveSelf());

    Play(a);
    device.H().RunFrames(1);
    Play(b);
    ASSERT_TRUE(Started());
    device.Wait(1);
    EXPECT_EQ(window->ActivePOI->Id, 2);
    EXPECT_EQ(device.Text("Canvas/UIAudioGuide/Title"), "Clip 2");
    // The lengths differ, 12 s against 30 s, so this shows that the second clip is loaded and not
    // just that the title changed.
    EXPECT_NEAR(Out().Length(), 12, 0.2);
    EXPECT_EQ(Info().substr(5), " / 00:12  |  02");
}

TEST_F(AudioGuide, ALowVolumeIsRaisedWhenAClipLoads) {
    const auto poi = Poi(1, "4", Tone("volume.mp3", 5));
    // A volume of 0.2 is raised to full, while 0.3 is left alone, so the limit lies between the
    // two.
    for (auto [before, after] : {std::pair{0.2f, 1.f}, {0.3f, 0.3f}}) {
        if (window->AudioSRC != nullptr) {
            Out().SetVolume(before);
        } else {
            // Before the first clip the window has no player yet, so the volume is set on the
            // media output that it will use.
            platform::Media::Current().Audio().Output()->SetVolume(before);
        }
        // Both rounds play the same POI. Outside tour mode the second Play would close the window
        // instead of loading the clip again.
        window->SetTourMode(true);
        Play(poi);
        ASSERT_TRUE(Started());
        EXPECT_FLOAT_EQ(Out().Volume(), after) << before;
    }
}

// Files that cannot be played: the failure is logged with the file, the window closes, and the
// POI stays the active one (a second tap tries again).
TEST_F(AudioGuide, AFileThatDoesNotPlayClosesTheWindowAndLogsTheFile) {
    testing_support::WriteBytes(folder + "/test/broken.mp3", std::string(4096, '\x5a'));
    struct Case {
        std::string File;
        std::string Logged;
    };
    int id = 20;
    // The first two paths lie in the project's folder and fail on reading or decoding, so the log
    // names the file. A path that leads out of the folder and an empty one are turned down with a
    // message of their own.
    for (const Case& c :
         {Case{"test/broken.mp3", "test/broken.mp3"}, Case{"test/missing.mp3", "test/missing.mp3"},
          Case{"../../../../etc/passwd", "not a file of the project"},
          Case{"", "not a file of the project"}}) {
        platform::LogCapture log;
        // Each case gets a new id, so the ActivePOI check below cannot be met by the POI of the
        // case before.
        Play(Poi(++id, "9", c.File));
        device.Wait(1.5);
        EXPECT_TRUE(log.Contains(platform::LogLevel::Error, "AudioGuide load failed: ")) << c.File;
        EXPECT_TRUE(log.Contains(c.Logged)) << log.All();
        EXPECT_FALSE(Playing());
        EXPECT_FALSE(window->IsVisible());
        EXPECT_FALSE(device.H().Get("Canvas/UIAudioGuide").ActiveSelf()) << c.File;
        ASSERT_TRUE(window->ActivePOI);
        EXPECT_EQ(window->ActivePOI->Id, id);
    }
    Play(Poi(1, "1", Tone("after.mp3", 5)));
    EXPECT_TRUE(Started()) << "the window works after the failures";
}

TEST_F(AudioGuide, TheTitleOpensThePlayingPOIsPageAndTheHomeViewStopsThePlayback) {
    device.H().RunScript(R"([{"tap_text": "Let's start!"}, {"wait": 1.5}])");
    Play(Poi(410, "7", Tone("title.mp3", 30)));
    ASSERT_TRUE(Started());
    device.Wait(1);
    platform::LogCapture log;
    device.H().RunScript(R"([{"tap": "Canvas/UIAudioGuide/Title"}])");
    EXPECT_TRUE(log.Contains("Opening the page of POI 410 (7)"));
    // The page opens over many frames, so the test waits for it with a higher limit of its own.
    ASSERT_TRUE(device.RunUntil([&] { return device.Shown("Canvas/DetailsView"); }, 900));
    ASSERT_TRUE(Page().ShownPOI());
    EXPECT_EQ(Page().ShownPOI()->Id, 410);
    EXPECT_TRUE(Playing()) << "the page opens under the playing window";
    // The first back leaves the page and the clip plays on. The second one returns to the home
    // view, and only that stops it.
    device.H().RunScript(R"([{"back": true}, {"wait": 1.5}])");

    ASSERT_TRUE(Playing());
    device.H().RunScript(R"([{"back": true}, {"wait": 1}])");
    EXPECT_FALSE(Playing()) << "the home view came back";
    EXPECT_TRUE(window->IsVisible()) << "it only stops the playback";
}

// A gtest name cannot hold dots, so the first 12 characters, "hu.tarvesta.", are cut off and the
// tests end in names such as "ostrevanabbey".
INSTANTIATE_TEST_SUITE_P(Editions, AudioGuideInEachEdition,
                         ::testing::Values("hu.tarvesta.ostrevanabbey", "hu.tarvesta.ostrevanjubilee"),
                         [](const auto& info) { return std::string(info.param).substr(12); });

TEST_F(AudioGuide, TheMenuEntryShowsTheWindowAndBackClosesIt) {
    device.H().RunScript(
        R"([{"tap": "Canvas/UIHeader/Bar/Menu"}, {"wait": 0.5}, {"tap_text": "Audioguide"}, {"wait": 1}])");
    EXPECT_TRUE(device.Shown("Canvas/UIAudioGuide"));
    EXPECT_EQ(device.Text("Canvas/UIAudioGuide/Title"), "Audioguide");
    EXPECT_FALSE(device.H().State("Canvas/UIAudioGuide/Toggle").Interactable) << "nothing to play yet";
    device.H().RunScript(R"([{"back": true}, {"wait": 1}])");
    EXPECT_FALSE(device.H().Get("Canvas/UIAudioGuide").ActiveSelf());
    EXPECT_TRUE(device.Shown("Canvas/HomeView"));

    // A clip started in the window the menu opened ends when back closes that window.
    device.H().RunScript(
        R"([{"tap": "Canvas/UIHeader/Bar/Menu"}, {"wait": 0.5}, {"tap_text": "Audioguide"}, {"wait": 1}])");
    Play(Poi(1, "1", Tone("menu.mp3", 30)));
    ASSERT_TRUE(Started());
    device.H().RunScript(R"([{"back": true}, {"wait": 1}])");
    EXPECT_FALSE(device.H().Get("Canvas/UIAudioGuide").ActiveSelf());
    EXPECT_FALSE(Playing());
    EXPECT_FALSE(window->IsVisible());

    // Closed by its own button (the same POI again), it leaves the back key to the views.
    device.H().RunScript(R"([{"tap_text": "Let's start!"}, {"wait": 1.5}])");
    device.H().RunScript(
        R"([{"tap": "Canvas/UIHeader/Bar/Menu"}, {"wait": 0.5}, {"tap_text": "Audioguide"}, {"wait": 1}])");
    const auto poi = Poi(2, "2", Tone("menu2.mp3", 30));
    Play(poi);
    ASSERT_TRUE(Started());
    Play(poi);
    // The first wait lets the window finish closing. If it still claimed the back key then, this
    // press would go to it and the categories would stay on screen.
    device.H().RunScript(R"([{"wait": 1}, {"back": true}, {"wait": 1.5}])");
    EXPECT_TRUE(device.Shown("Canvas/HomeView")) << "back left the categories";
}

TEST_F(AudioGuide, ALongNameEndsInAnEllipsisWithinTheTitle) {
    auto poi = Poi(1, "1", Tone("name.mp3", 5));
    poi.Name = "Die Gründungsurkunde der Abtei und ihre spätmittelalterliche Abschrift";
    Play(poi);
    auto& title = *device.H().Get("Canvas/UIAudioGuide/Title").GetComponent<platform::Text>();
    EXPECT_TRUE(title.GetText().starts_with("Die Gründungsurkunde")) << title.GetText();
    // These bytes are the single ellipsis character U+2026 in UTF-8, not three dots.
    EXPECT_TRUE(title.GetText().ends_with("\xE2\x80\xA6")) << title.GetText();
    // The ellipsis has to be counted in: the shortened text, with it, must fit the width of the
    // title.
    EXPECT_LE(title.PreferredWidth(), title.GetElement().Width());
}

// The POI page's audio button switches the window: a tap plays the POI's recording, a second one
// closes the window; the page makes room for it meanwhile.
TEST_P(AudioGuideInEachEdition, ThePagesAudioButtonPlaysAndASecondTapCloses) {
    std::shared_ptr<guide::POIDataRow> recorded;
    // Looks at top-level rows only and takes the first one that has a recording of its own.
    for (const auto& row : *device.Shell().POIs) {
        if (!recorded && !row->AudioGuideFile.empty()) {
            recorded = row;
        }
    }
    ASSERT_TRUE(recorded);
    device.Shell().StartSequence(Page().LoadPOIDetails(*recorded, 0, false, false, false, {}));
    // The page can be shown while the history is still locked by the change of view, so both
    // conditions are awaited before the tap.
    ASSERT_TRUE(device.RunUntil(
        [&] { return !device.Shell().history->isLocked() && device.Shown("Canvas/DetailsView"); }, 900));
    const std::string button = "Canvas/DetailsView/Content/Scroll/Page/Header/AudioIcon";
    device.H().RunScript(R"([{"tap": ")" + button + R"("}])");
    ASSERT_TRUE(Started());
    EXPECT_EQ(window->ActivePOI->Id, recorded->Id);
    device.Wait(2.6);
    device.Shot("audio_over_page");
    // The page's button asks for the same POI again, which closes the window and leaves the page
    // open.
    device.H().RunScript(R"([{"tap": ")" + button + R"("}, {"wait": 1}])");
    EXPECT_FALSE(Playing());
    EXPECT_FALSE(device.H().Get("Canvas/UIAudioGuide").ActiveSelf());
    EXPECT_TRUE(device.Shown("Canvas/DetailsView"));
}
