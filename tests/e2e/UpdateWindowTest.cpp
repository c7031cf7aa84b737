/*
 * Drives the guide's start scene and its update window against a real guide-server process on
 * loopback. Start sets up the account, archives and faults and loads "01_brand"; the tests then
 * run frames until a text or the project scene appears, and check the preferences, the installed
 * files and the requests the server received. Two kinds of time are involved: RunUntil waits in
 * real time for the server's answers, while RunSeconds moves the guide's simulated clock, which
 * the time limits follow.
 */
#include "app/net/VersionUpdater.h"
#include "platform/net/Network.h"
#include "platform/net/SimReachability.h"
#include "tests/e2e/GuideServerProcess.h"
#include "tests/support/GuideStart.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <memory>

using namespace testing_support;
namespace fs = std::filesystem;
using platform::HeadlessApp;

namespace {

// Given both to the server account and to the guide's settings, so that its requests are accepted.
constexpr const char* Password = "0123456789abcdef0123456789abcdef";

// AppId selects the edition in the guide's settings, User and ServerProject form its account on
// the server, and VersionKey is the preference that holds the installed content version.
struct Edition {
    const char* AppId;
    const char* User;
    const char* ServerProject;
    const char* VersionKey;
};
const Edition Abbey{"hu.tarvesta.ostrevanabbey", "ostrevanabbey", "ostrevan-abbey",
                    "VersionCode.ostrevanabbey1"};
const Edition Velmorin{"hu.tarvesta.velmorinov", "VelmorinMonasteryGuideAccountUsr", "velmorin",
                       "VersionCode.velmorinov1"};

// The guide of an edition switched online, against a guide-server of its own on loopback.
class UpdateWindowTest : public ::testing::Test {
protected:
    // content: archives to serve, added before the server starts; fault: a rule added once it runs.
    void Start(const Edition& edition, const std::function<void()>& content = {},
               const std::string& fault = "") {
        server.AddUser(edition.User, edition.ServerProject, Password);
        if (content) {
            content();
        }
        server.Start();
        if (!fault.empty()) {
            server.AddFault(fault);
        }
        guide::SiteSettings settings;
        settings.ServerUrl = server.BaseUrl();
        settings.Editions[edition.AppId] = {.PrivacyPolicyUrl = "", .ApiPass = Password, .Online = true};
        guide = std::make_unique<GuideStart>(edition.AppId, settings);
        // The network is built on the guide's platform, so the guide must exist first, and
        // TearDown releases the two in the opposite order.
        net = std::make_unique<platform::Network>(guide->H().GetPlatform(),
                                                  std::make_unique<platform::SimReachability>());
        // Set before the scene loads, because the tests look for the English texts.
        guide->Prefs().SetString("SelectedLanguage", "en");
        guide->H().LoadScene("01_brand");
    }

    void TearDown() override {
        net.reset();
        guide.reset();
    }

    // Frames with a short real wait each (the server answers in real time).
    bool RunUntil(const std::function<bool()>& condition, int maxFrames = 2000) {
        // The condition is tested before each wait, so one that already holds costs no frame. With
        // waits of 5 ms, the default 2000 frames give the server up to about 10 seconds.
        for (int i = 0; i < maxFrames; ++i) {
            if (condition()) {
                return true;
            }
            net->WaitForActivity(0.005);
            guide->H().RunFrames(1);
        }
        // Catches a condition that became true in the very last frame.
        return condition();
    }
    bool Shown(const std::string& text, HeadlessApp::TextMatch match = HeadlessApp::TextMatch::Shown) {
        return guide->H().App().FindText(text, match) != nullptr;
    }
    bool RunUntilShown(const std::string& text) {
        // Waits for the interactable text and not just a visible one, since the tests tap it next.
        return RunUntil([&] { return Shown(text, HeadlessApp::TextMatch::Interactable); });
    }
    bool RunUntilProjectScene() {
        return RunUntil([&] { return guide->Scene() == "02_project_home"; });
    }
    platform::Preferences& Prefs() { return guide->Prefs(); }

    GuideServerProcess server;
    std::unique_ptr<GuideStart> guide;
    std::unique_ptr<platform::Network> net;
};

TEST_F(UpdateWindowTest, CurrentContentOpensAfterTheCheckAndTheNextOpeningSkipsIt) {
    Start(Abbey);
    EXPECT_TRUE(Shown("Searching for updates...")) << "the window asks first";
    EXPECT_NE(guide->H().Find("Canvas/UIUpdaterWindow"), nullptr);
    EXPECT_EQ(Prefs().GetInt("Project", -1), 0) << "no project is open while the window runs";
    ASSERT_TRUE(RunUntilProjectScene());
    EXPECT_EQ(Prefs().GetInt(Abbey.VersionKey, -1), 18) << "the current version is stored again";
    EXPECT_EQ(Prefs().GetInt("UpdateChecked", -1), 1);
    EXPECT_EQ(Prefs().GetInt("Project", -1), 1);
    // The check found nothing newer, so no update list was requested.
    EXPECT_EQ(server.ReceivedTargets(), std::vector<std::string>{"/api/checkversion"});

    // A second opening in the same run goes straight in.
    guide->H().LoadScene("01_brand");
    // No frame has run since the scene was loaded: the window is already inactive, and the scene
    // change follows with the next frame.
    EXPECT_FALSE(guide->H().State("Canvas/UIUpdaterWindow").ActiveInHierarchy) << "the window ends at once";
    guide->H().RunFrames(1);
    EXPECT_EQ(guide->Scene(), "02_project_home");
    EXPECT_EQ(server.ReceivedTargets().size(), 1u);
}

TEST_F(UpdateWindowTest, AnAcceptedUpdateIsDownloadedBeforeTheProjectOpens) {
    Start(Abbey, [this] {
        // The abbey's installed content is version 18, so an archive of version 19 makes the check
        // report an update.
        server.AddArchive(Abbey.ServerProject, 19, "news.zip", {{"news.txt", "new content"}});
    });
    ASSERT_TRUE(RunUntilShown("Update it!"));
    // The archive holds a few bytes, yet the window shows a whole megabyte as its size.
    EXPECT_TRUE(Shown("Update found!\nSize: 1 MB"));
    EXPECT_TRUE(Shown("No", HeadlessApp::TextMatch::Interactable));
    EXPECT_FALSE(Shown("Searching for updates..."));
    // The buttons take the project colour, the decline one at three quarters.
    EXPECT_EQ(guide->H().State("Canvas/UIUpdaterWindow/Accept").Colour,
              platform::Color::ParseHtml("#206fb7"));
    EXPECT_EQ(guide->H().State("Canvas/UIUpdaterWindow/Decline").Colour,
              platform::Color::ParseHtml("#206fb7")->WithAlpha(0.75f));
    guide->H().App().TapText("Update it!");
    EXPECT_TRUE(Shown("Downloading..."));
    ASSERT_TRUE(RunUntilProjectScene());
    EXPECT_TRUE(fs::exists(guide->ProjectDir() / "news.txt"));
    EXPECT_TRUE(fs::exists(guide->ProjectDir() / "database.db")) << "the installed content stays";
    EXPECT_EQ(Prefs().GetInt(Abbey.VersionKey, -1), 19);
    EXPECT_EQ(Prefs().GetInt("UpdateChecked", -1), 1);
}

TEST_F(UpdateWindowTest, ADeclinedUpdateOpensTheOldContent) {
    Start(Abbey, [this] {
        server.AddArchive(Abbey.ServerProject, 19, "news.zip", {{"news.txt", "new content"}});
    });
    ASSERT_TRUE(RunUntilShown("No"));
    guide->H().App().TapText("No");
    ASSERT_TRUE(RunUntilProjectScene());
    EXPECT_FALSE(fs::exists(guide->ProjectDir() / "news.txt"));
    EXPECT_EQ(Prefs().GetInt(Abbey.VersionKey, -1), 18);
    EXPECT_EQ(Prefs().GetInt("UpdateChecked", -1), 1);
    // The list was fetched before the question was put, but declining leaves the archive itself
    // unrequested.
    EXPECT_EQ(server.ReceivedTargets(), (std::vector<std::string>{"/api/checkversion", "/api/getupdate"}));
}

// A server that takes the request and never answers ends the window after the time limit, on the
// simulated clock, as an offline device would: ("OK", 18) for the abbey, "NO_INTERNET" for an
// edition without a declared version.
class NoAnswerTest : public UpdateWindowTest, public ::testing::WithParamInterface<const Edition*> {};

TEST_P(NoAnswerTest, EndsTheWindowAfterTheTimeLimit) {
    Start(*GetParam(), {}, R"({"path": "/api/checkversion", "kind": "no-answer"})");
    // The request must have reached the server before the clock moves, or the test would not be
    // about a missing answer. 600 frames allow about 3 seconds of real time.
    ASSERT_TRUE(RunUntil([&] { return server.ReceivedTargets().size() == 1; }, 600));
    // One second short of the limit the window still searches; the two seconds below carry it past
    // the limit.
    guide->H().RunSeconds(guide::VersionUpdater::FormTimeLimitSeconds - 1);
    EXPECT_EQ(guide->Scene(), "01_brand");
    EXPECT_TRUE(Shown("Searching for updates..."));
    guide->H().RunSeconds(2);
    EXPECT_EQ(guide->Scene(), "02_project_home");
    EXPECT_EQ(Prefs().GetInt("Project", -1), 1);
    EXPECT_EQ(Prefs().GetInt("UpdateChecked", -1), 1);
}

// The two editions reach the project through different results, so both paths are run.
INSTANTIATE_TEST_SUITE_P(Editions, NoAnswerTest, ::testing::Values(&Abbey, &Velmorin));

// Velmorin declares no content version, so a failed check is an internal error: the toast says so
// and the visitor can still go on to the installed content, or leave with the back key.
TEST_F(UpdateWindowTest, AfterAnInternalErrorTheVisitorContinuesIntoTheInstalledContent) {
    Start(Velmorin, {}, R"({"path": "/api/checkversion", "kind": "status", "status": 500})");
    ASSERT_TRUE(RunUntilShown("Continue"));
    EXPECT_EQ(guide->H().State("Canvas/Toast").Alpha, 1) << "the toast";
    EXPECT_EQ(guide->H().State("Canvas/Toast/Label").Text, "Not updatable at the moment.");
    EXPECT_EQ(guide->H().State("Canvas/UIUpdaterWindow/Status/Label").Text, "Not updatable at the moment.")
        << "the status line says why the check stopped";
    EXPECT_FALSE(guide->H().State("Canvas/UIUpdaterWindow/Status/Loading").ActiveInHierarchy)
        << "nothing is loading any more";
    guide->H().RunSeconds(30);
    EXPECT_EQ(guide->Scene(), "01_brand") << "nothing goes on by itself";
    guide->H().App().TapText("Continue");
    ASSERT_TRUE(RunUntilProjectScene());
    EXPECT_EQ(Prefs().GetInt("UpdateChecked", -1), 1);
    EXPECT_EQ(Prefs().GetInt(Velmorin.VersionKey, -1), 0) << "the packaged version stays";
}

TEST_F(UpdateWindowTest, TheBackKeyQuitsWhileTheWindowShows) {
    Start(Velmorin, {}, R"({"path": "/api/checkversion", "kind": "status", "status": 500})");
    ASSERT_TRUE(RunUntilShown("Continue"));
    guide->H().Back();
    // The back key asks the platform to quit and leaves the scene as it is, so no project opens on
    // the way out.
    EXPECT_TRUE(guide->H().GetPlatform().QuitRequested());
    EXPECT_EQ(guide->Scene(), "01_brand");
}

} // namespace
