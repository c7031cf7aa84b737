/*
 * Runs the project chooser end to end: a headless app opens the brand scene and talks to a
 * guide-server that tests fill with archives and disturb with faults. Each test calls Start first,
 * then taps and runs frames until BrandController settles: Step is empty when idle, and StackStep
 * is 0 on the introduction, 1 on the chooser and 2 after a project is tapped. The first tap on a
 * project checks for content; if a download is offered, a second tap accepts it. Success ends in
 * the scene 02_project_home, and preferences and data folders show what was recorded.
 */
#include "app/data/Archive.h"
#include "app/startup/BrandController.h"
#include "app/widgets/Slider.h"
#include "platform/net/Network.h"
#include "platform/net/SimReachability.h"
#include "platform/ui/Element.h"
#include "platform/ui/Text.h"
#include "tests/e2e/GuideServerProcess.h"
#include "tests/support/GuideStart.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

constexpr const char* AppId = "hu.tarvesta.guidedemo";
// Shared by the server accounts and the app's ApiPass; the two sides must match for the app's
// requests to be accepted.
constexpr const char* Password = "0123456789abcdef0123456789abcdef";

// The demonstration edition with several projects, against a guide-server of its own on loopback
// that publishes each project's content archive under the project's own account.
class ChooserTest : public ::testing::Test {
protected:
    // published: the archives the server holds, as (server project, version, archive built by
    // guide-content); prepare: runs on the preferences and the data folder before the scene opens.
    void Start(const std::vector<std::tuple<std::string, int, std::string>>& published = DefaultContent(),
               const std::function<void(platform::Preferences&)>& prepare = {}) {
        // All three accounts are created whatever is published, so a project without an archive
        // still has an account to ask with.
        server.AddUser("aldmere-harbour", "harbour", Password);
        server.AddUser("aldmere-lanterns", "lanterns", Password);
        server.AddUser("aldmere-lighthouse", "lighthouse", Password);
        for (const auto& [project, version, archive] : published) {
            // The entry {"lighthouse", 2, "lighthouse.zip"} is copied to
            // projects/lighthouse/2/lighthouse.zip under the server's root. This happens before
            // the server starts.
            const fs::path dir = server.Root() / "projects" / project / std::to_string(version);
            fs::create_directories(dir);
            fs::copy_file(fs::path(GUIDE_DEMO_CONTENT_DIR) / archive, dir / archive);
        }
        server.Start();
        guide::SiteSettings settings;
        // The address is taken from the running server, so this stays after server.Start().
        settings.ServerUrl = server.BaseUrl();
        settings.Editions[AppId] = {
            .PrivacyPolicyUrl = "",
            .ApiPass = Password,
            .Online = false,
            .EditionFile = (fs::path(GUIDE_SOURCE_DIR) / "assets/settings/editions/GuideDemo.json").string()};
        platform::SceneHarnessOptions options;
        // GUIDE_SCREENSHOT_SIZE ("412x915") runs another phone, for a look at the shots.
        if (const char* size = std::getenv("GUIDE_SCREENSHOT_SIZE")) {
            std::sscanf(size, "%dx%d", &options.Headless.PixelWidth, &options.Headless.PixelHeight);
        }
        // Built from the options after any override, so the screenshot names carry the size really
        // in use.
        pixels =
            std::to_string(options.Headless.PixelWidth) + "x" + std::to_string(options.Headless.PixelHeight);
        guide = std::make_unique<GuideStart>(AppId, settings, options);
        net = std::make_unique<platform::Network>(guide->H().GetPlatform(),
                                                  std::make_unique<platform::SimReachability>());
        // The tests compare English texts, so the language is fixed here. It is set before
        // prepare, which may therefore change it, and both come before the scene loads and reads
        // the preferences.
        Prefs().SetString("SelectedLanguage", "en");
        if (prepare) {
            prepare(Prefs());
        }
        guide->H().LoadScene("01_brand");
    }

    // The lighthouse is left out on purpose: the server then has no archive to offer for it, and
    // the project opens from the content already on the device.
    static std::vector<std::tuple<std::string, int, std::string>> DefaultContent() {
        return {{"harbour", 1, "harbour.zip"}, {"lanterns", 1, "lanterns.zip"}};
    }

    void TearDown() override {
        // The network was created on the guide's platform, so it goes first. Resetting an empty
        // pointer is harmless, which covers a test whose Start failed early.
        net.reset();
        guide.reset();
    }

    // Looked up again on each call, because loading a scene replaces the controller; a reference
    // kept across LoadScene would dangle. The exception names the problem where a null pointer
    // would crash.
    guide::BrandController& Brand() {
        auto* brand = guide->H().Get("Canvas").GetComponent<guide::BrandController>();
        if (!brand) {
            throw std::runtime_error("the brand scene has no BrandController");
        }
        return *brand;
    }
    platform::Preferences& Prefs() { return guide->Prefs(); }

    // Frames with a short real wait each (the server answers in real time).
    bool RunUntil(const std::function<bool()>& condition, int maxFrames = 3000) {
        for (int i = 0; i < maxFrames; ++i) {
            if (condition()) {
                return true;
            }
            net->WaitForActivity(0.002);
            guide->H().RunFrames(1);
        }
        // The condition gets one last look after the final frame. With the default of 3000 frames
        // the waits add up to about six seconds of real time at most, plus the frames themselves.
        return condition();
    }
    bool RunUntilIdle() {
        // An empty Step means that no sequence is running. It says nothing about which view is up,
        // so tests check StackStep as well.
        return RunUntil([&] { return Brand().Step.empty(); });
    }
    bool RunUntilProjectScene() {
        return RunUntil([&] { return guide->Scene() == "02_project_home"; });
    }

    // The slide of a project by its title (the project's name, upper-cased).
    platform::Element* SlideTitled(const std::string& title) {
        // Slides are read by child position here and in the tests: 1 is the title, 2 the place
        // line, 4 the button, 5 the question, and child 5 of child 0 the progress. Reordering a
        // slide's children breaks these lookups.
        for (platform::Element* slide :
             guide->H().Get("Canvas/SecondView/ProjectSlider").GetComponent<guide::Slider>()->GetSlides()) {
            if (Text(slide->Child(1)) == title) {
                return slide;
            }
        }
        return nullptr;
    }
    // A null element or one without a text gives an empty string, so this can be polled before the
    // element has anything to say.
    static std::string Text(const platform::Element* element) {
        const auto* text =
            element ? element->GetComponentInChildren<platform::Text>(platform::IncludeInactive::Yes)
                    : nullptr;
        return text ? text->GetText() : std::string();
    }
    void TapOpen(platform::Element* slide) {
        // A failed ASSERT leaves only this helper, and the calling test carries on unless it
        // checks for the failure.
        ASSERT_NE(slide, nullptr);
        guide->H().TapAt(slide->Child(4)->WorldRect().Center());
    }
    // Brings the chooser up on a first start: the introduction, then its start button.
    void ToTheChooser() {
        // The same holds for these assertions, which is why callers wrap ToTheChooser in
        // ASSERT_NO_FATAL_FAILURE. The first wait needs both an empty Step and StackStep 0, so
        // Start is not tapped in the middle of the opening sequence.
        ASSERT_TRUE(RunUntil([&] { return Brand().Step.empty() && Brand().StackStep == 0; }));
        guide->H().Tap("Canvas/FirstView/Start");
        ASSERT_TRUE(RunUntilIdle());
        ASSERT_EQ(Brand().StackStep, 1);
    }
    void Shot(const std::string& name) {
        const char* dir = std::getenv("GUIDE_SCREENSHOT_DIR");
        if (dir == nullptr || *dir == 0) {
            return;
        }
        guide->H().App().Screenshot(fs::path(dir) / ("GuideDemo_" + pixels + "_" + name + ".png"));
    }

    // Declared first and so destroyed last: the server outlives the app and the network that talk
    // to it.
    GuideServerProcess server;
    std::string pixels;
    std::unique_ptr<GuideStart> guide;
    std::unique_ptr<platform::Network> net;
};

TEST_F(ChooserTest, PickDownloadOpenThenBackToTheChooserAndASecondProject) {
    Start();
    ASSERT_TRUE(RunUntil([&] { return Brand().Step.empty() && Brand().StackStep == 0; }));
    Shot("1_first_view");
    ASSERT_NO_FATAL_FAILURE(ToTheChooser());
    Shot("2_chooser");

    platform::Element* harbour = SlideTitled("ALDMERE HARBOUR MUSEUM");
    TapOpen(harbour);
    EXPECT_EQ(Brand().StackStep, 2);
    // Both conditions together mark the point where the question is on the slide and the next tap
    // will start the download.
    ASSERT_TRUE(RunUntil([&] { return Brand().UpdateStartAllowed && Brand().Step.empty(); }));
    const std::string question = Text(harbour->Child(5));
    EXPECT_NE(question.find("ALDMERE HARBOUR MUSEUM"), std::string::npos) << question;
    EXPECT_NE(question.find("\n1 MB OF DATA"), std::string::npos) << "the size in megabytes: " << question;
    Shot("3_question");
    // The value is 0 rather than the fallback -1, so the key is stored and stands for no project
    // chosen yet.
    EXPECT_EQ(Prefs().GetInt("Project", -1), 0) << "nothing opens before the visitor agrees";

    // The slide's button, pressed again, starts the download, whose progress shows in the slide
    // (the archive arrives in parts).
    server.AddFault(
        R"({"path":"/files/harbour/1/harbour.zip","kind":"trickle","bytes":16384,"ms":150,"times":1})");
    TapOpen(harbour);
    const platform::Element* progress = harbour->Child(0)->Child(5);
    // Leaving out 0% and 100% makes the wait end only on a value in between, such as 40%, which
    // proves that the text moves during the download. The trickle fault slows the transfer enough
    // for a frame to catch it.
    ASSERT_TRUE(RunUntil([&] {
        const std::string text = Text(progress);
        return text.size() >= 2 && text.back() == '%' && text != "0%" && text != "100%";
    })) << Text(progress);
    Shot("4_progress");
    ASSERT_TRUE(RunUntilProjectScene());
    // The project's number ties the records together: 1 in "Project", at the end of the version
    // key and as the name of the data folder.
    EXPECT_EQ(Prefs().GetInt("Project", -1), 1);
    EXPECT_EQ(Prefs().GetInt("AlreadyViewed", -1), 1);
    EXPECT_EQ(Prefs().GetInt("VersionCode.guidedemo1", -1), 1) << "the downloaded version is recorded";
    EXPECT_TRUE(fs::is_regular_file(guide->H().GetPlatform().GetPaths().DataDir / "1" / "database.db"));

    // Back in the chooser (the shell returns here), which now comes up without the introduction.
    guide->H().LoadScene("01_brand");
    ASSERT_TRUE(RunUntil([&] { return Brand().Step.empty() && Brand().StackStep == 1; }));
    // Either way of being out of sight is accepted: the view is inactive, or its left edge lies
    // left of the screen.
    EXPECT_FALSE(guide->H().Get("Canvas/FirstView").ActiveInHierarchy() &&
                 guide->H().Get("Canvas/FirstView").WorldRect().X >= 0)
        << "the introduction stays out of sight";

    // The second project of the same type, reached with the slider's next button.
    guide->H().Tap("Canvas/SecondView/PlaceChooserNumbers/Next");
    ASSERT_TRUE(RunUntil([&] {
        return guide->H()
                   .Get("Canvas/SecondView/ProjectSlider")
                   .GetComponent<guide::Slider>()
                   ->GetSlideIndex() == 1;
    }));
    // TapOpen aims at where the button is at that moment, so the slide gets time to come to rest
    // before the tap.
    guide->H().RunSeconds(0.6);
    TapOpen(SlideTitled("LANTERNS OF THE COAST"));
    ASSERT_TRUE(RunUntil([&] { return Brand().UpdateStartAllowed && Brand().Step.empty(); }));
    TapOpen(SlideTitled("LANTERNS OF THE COAST"));
    ASSERT_TRUE(RunUntilProjectScene());
    EXPECT_EQ(Prefs().GetInt("Project", -1), 2);
    EXPECT_EQ(Prefs().GetInt("VersionCode.guidedemo2", -1), 1);
    EXPECT_TRUE(fs::is_regular_file(guide->H().GetPlatform().GetPaths().DataDir / "2" / "database.db"));
}

TEST_F(ChooserTest, BackOnTheChooserReturnsToTheIntroductionBeforeAFirstOpeningAndQuitsAfter) {
    Start();
    ASSERT_NO_FATAL_FAILURE(ToTheChooser());
    // This visitor has not opened a project yet, so the first Back goes from StackStep 1 to 0
    // without quitting; only the second one quits.
    guide->H().Back();
    ASSERT_TRUE(RunUntilIdle());
    EXPECT_EQ(Brand().StackStep, 0);
    EXPECT_FALSE(guide->H().GetPlatform().QuitRequested());
    EXPECT_NEAR(guide->H().Get("Canvas/FirstView").WorldRect().X, 0, 1) << "the introduction is back in view";
    guide->H().Back();
    EXPECT_TRUE(guide->H().GetPlatform().QuitRequested()) << "back on the introduction quits";
}

TEST_F(ChooserTest, BackOnTheChooserOfAReturningVisitorQuits) {
    // With AlreadyViewed stored before the scene opens, the chooser comes up at StackStep 1
    // directly. There is no introduction to go back to, so a single Back quits.
    Start(DefaultContent(), [](platform::Preferences& prefs) { prefs.SetInt("AlreadyViewed", 1); });
    ASSERT_TRUE(RunUntil([&] { return Brand().Step.empty() && Brand().StackStep == 1; }));
    EXPECT_NEAR(guide->H().Get("Canvas/SecondView").WorldRect().X, 0, 1);
    guide->H().Back();
    EXPECT_TRUE(guide->H().GetPlatform().QuitRequested());
}

TEST_F(ChooserTest, BackDuringTheCheckRestoresTheSlideAndTheLateAnswerChangesNothing) {
    Start();
    server.AddFault(R"({"path":"/api/checkversion","kind":"delay","ms":1500,"times":1})");
    ASSERT_NO_FATAL_FAILURE(ToTheChooser());
    platform::Element* lighthouse = nullptr;
    // The lighthouse is the only project of the second type.
    guide->H().Tap("Canvas/SecondView/CategoryBar/Next");
    // The condition also assigns lighthouse, so the pointer is set once the wait succeeds. The
    // slide must be active as well as found, because the slide of a type that is not selected
    // cannot be tapped.
    ASSERT_TRUE(RunUntil(
        [&] { return (lighthouse = SlideTitled("THE OLD LIGHTHOUSE")) && lighthouse->ActiveInHierarchy(); }));
    ASSERT_TRUE(RunUntilIdle());
    guide->H().RunSeconds(0.6);
    TapOpen(lighthouse);
    ASSERT_TRUE(Brand().UpdateInProgress);
    // These are simulated seconds, which pass faster than the server's real delay of 1500
    // milliseconds, so Back arrives while the check is still unanswered.
    guide->H().RunSeconds(0.2);
    guide->H().Back();
    EXPECT_TRUE(Brand().UpdateProcessCancelled);
    ASSERT_TRUE(RunUntilIdle());
    EXPECT_EQ(Brand().StackStep, 1);
    EXPECT_FALSE(Brand().UpdateInProgress);
    EXPECT_EQ(Text(lighthouse->Child(2)), "ALDMERE POINT") << "the place line is back";

    // The delayed answer arrives (or its request was abandoned): the chooser stays as it is.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1800);
    // Measured on the real clock, and 300 milliseconds longer than the delay, so the late answer
    // has its chance to arrive while frames are running.
    while (std::chrono::steady_clock::now() < until) {
        net->WaitForActivity(0.01);
        guide->H().RunFrames(1);
    }
    EXPECT_TRUE(Brand().Step.empty());
    EXPECT_EQ(guide->Scene(), "01_brand");
    EXPECT_EQ(Prefs().GetInt("Project", -1), 0);

    // The visitor can pick again, and the current content opens.
    TapOpen(lighthouse);
    // One tap is enough: nothing is published for the lighthouse, so there is no download to agree
    // to.
    ASSERT_TRUE(RunUntilProjectScene());
    EXPECT_EQ(Prefs().GetInt("Project", -1), 3);
}

TEST_F(ChooserTest, AnUpToDateProjectWithVersionZeroOpensWithoutAVersionRecord) {
    // The harbour's content is on the device already, at the version the edition declares (0), and
    // the server has nothing newer: the check answers "OK" with version 0.
    Start({}, [this](platform::Preferences&) {
        // The guide already exists when prepare runs, so its data folder can be filled before the
        // scene opens. The folder is named after the project's number, 1 for the harbour.
        const fs::path dir = guide->H().GetPlatform().GetPaths().DataDir / "1";
        fs::create_directories(dir);
        guide::Archive::Decompress((fs::path(GUIDE_DEMO_CONTENT_DIR) / "harbour.zip").string(), dir.string());
    });
    ASSERT_NO_FATAL_FAILURE(ToTheChooser());
    TapOpen(SlideTitled("ALDMERE HARBOUR MUSEUM"));
    ASSERT_TRUE(RunUntilProjectScene());
    EXPECT_EQ(Prefs().GetInt("Project", -1), 1);
    // HasKey is used because reading the value could not tell a stored 0 from a fallback of 0.
    EXPECT_FALSE(Prefs().HasKey("VersionCode.guidedemo1")) << "version 0 is not stored";
}

TEST_F(ChooserTest, AFailedDownloadKeepsTheInstalledContentAndALaterAttemptStartsClean) {
    Start({{"lighthouse", 2, "lighthouse.zip"}});
    server.AddFault(R"({"path":"/files/lighthouse/2/lighthouse.zip","kind":"drop","times":1})");
    ASSERT_NO_FATAL_FAILURE(ToTheChooser());
    const fs::path db = guide->H().GetPlatform().GetPaths().DataDir / "3" / "database.db";
    ASSERT_TRUE(fs::is_regular_file(db)) << "the packaged content is installed";
    // The write time is taken before the attempt; finding it unchanged afterwards shows that the
    // failed download did not replace or rewrite the database.
    const auto before = fs::last_write_time(db);
    guide->H().Tap("Canvas/SecondView/CategoryBar/Next");
    platform::Element* lighthouse = nullptr;
    ASSERT_TRUE(RunUntil(
        [&] { return (lighthouse = SlideTitled("THE OLD LIGHTHOUSE")) && lighthouse->ActiveInHierarchy(); }));
    ASSERT_TRUE(RunUntilIdle());
    guide->H().RunSeconds(0.6);
    TapOpen(lighthouse);
    ASSERT_TRUE(RunUntil([&] { return Brand().UpdateStartAllowed && Brand().Step.empty(); }));
    TapOpen(lighthouse);
    // After the drop the update must end by itself: the flag is cleared and no step is left
    // running, so the slide can be tapped again.
    ASSERT_TRUE(RunUntil([&] { return !Brand().UpdateInProgress && Brand().Step.empty(); }));
    EXPECT_EQ(guide->Scene(), "01_brand");
    EXPECT_EQ(fs::last_write_time(db), before) << "nothing installed was touched";
    EXPECT_EQ(Prefs().GetInt("VersionCode.guidedemo3", -1), 1) << "the recorded version stays";
    EXPECT_NE(
        guide->H().App().FindText("Not updatable at the moment.", platform::HeadlessApp::TextMatch::Shown),
        nullptr);

    // Again, with the server whole: the update arrives in full.
    TapOpen(lighthouse);
    // The fault applied to one request only, so this second attempt gets the whole archive and the
    // recorded version moves from 1 to 2.
    ASSERT_TRUE(RunUntil([&] { return Brand().UpdateStartAllowed && Brand().Step.empty(); }));
    TapOpen(lighthouse);
    ASSERT_TRUE(RunUntilProjectScene());
    EXPECT_EQ(Prefs().GetInt("VersionCode.guidedemo3", -1), 2);
}

TEST_F(ChooserTest, AListRequestThatNeverAnswersEndsWithinTheTimeLimitAndRestoresTheSlide) {
    Start();
    server.AddFault(R"({"path":"/api/getupdate","kind":"no-answer","times":1})");
    ASSERT_NO_FATAL_FAILURE(ToTheChooser());
    platform::Element* harbour = SlideTitled("ALDMERE HARBOUR MUSEUM");
    TapOpen(harbour);
    // The time is moved forward only after this step is reached; skipping ahead earlier could use
    // up the seconds before the request is waiting.
    ASSERT_TRUE(RunUntil([&] { return Brand().Step == "SHOW_LOADING_2"; }));
    // Simulated time jumps one second past the limit, so the test does not have to sit through it
    // in real time.
    guide->H().RunSeconds(guide::VersionUpdater::FormTimeLimitSeconds + 1);
    ASSERT_TRUE(RunUntil([&] { return !Brand().UpdateInProgress && Brand().Step.empty(); }));
    EXPECT_EQ(Brand().StackStep, 1);
    EXPECT_EQ(Text(harbour->Child(2)), "ALDMERE") << "the place line is back";
    // A silent server counts as no connection: the project has no content of its own to open.
    EXPECT_NE(guide->H().App().FindText("An internet connection is required to download!",
                                        platform::HeadlessApp::TextMatch::Shown),
              nullptr);
    EXPECT_EQ(guide->Scene(), "01_brand");
}

TEST_F(ChooserTest, ATypeWithoutProjectsShowsItsNoteInPlaceOfSlides) {
    Start();
    ASSERT_NO_FATAL_FAILURE(ToTheChooser());
    // Counts the direct children whose own active flag is set, whether or not the view around them
    // is visible.
    auto shownSlides = [&] {
        int shown = 0;
        for (platform::Element* slide : guide->H().Get("Canvas/SecondView/ProjectSlider").Children()) {
            shown += slide->ActiveSelf() ? 1 : 0;
        }
        return shown;
    };
    EXPECT_EQ(shownSlides(), 2);
    guide->H().Tap("Canvas/SecondView/CategoryBar/Next");
    // Waits for the slides and the index together, since the second type has one project where the
    // first has two.
    ASSERT_TRUE(RunUntil([&] { return shownSlides() == 1 && Brand().CategoryIndex == 1; }));
    guide->H().RunSeconds(0.8);
    Shot("5_second_type");
    guide->H().Tap("Canvas/SecondView/CategoryBar/Next");
    ASSERT_TRUE(RunUntil([&] { return Brand().CategoryIndex == 2; }));
    guide->H().RunSeconds(0.8);
    EXPECT_EQ(Brand().SelectedCategoryName, "Walks");
    // The third type has no projects, so every slide is off and the note takes their place.
    EXPECT_EQ(shownSlides(), 0);
    EXPECT_TRUE(guide->H().Get("Canvas/SecondView/NoProjects").ActiveInHierarchy());
    EXPECT_NE(
        guide->H().App().FindText("There is no content to view.", platform::HeadlessApp::TextMatch::Shown),
        nullptr);
    Shot("6_empty_type");

    // Going back proves that the empty state does not stick: the single slide returns and the note
    // disappears.
    guide->H().Tap("Canvas/SecondView/CategoryBar/Prev");
    ASSERT_TRUE(RunUntil([&] { return Brand().CategoryIndex == 1; }));
    guide->H().RunSeconds(0.8);
    EXPECT_EQ(shownSlides(), 1);
    EXPECT_FALSE(guide->H().Get("Canvas/SecondView/NoProjects").ActiveInHierarchy());
}

} // namespace
