/*
 * Follows the brand scene to each of its ends: the switch to the project scene, a message that
 * stays on the brand screen, or a request to quit. LoadScene alone does not show the outcome;
 * frames have to run first. The result is passed on through the preferences, above all "Project",
 * which the tests read back. To get broken content, a test lets a first start install the
 * database, damages or removes the file and loads the scene a second time.
 */
#include "app/startup/BrandController.h"
#include "app/settings/AppSettings.h"
#include "platform/core/Log.h"
#include "platform/storage/SqliteDatabase.h"
#include "tests/support/GuideStart.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

using testing_support::GuideStart;
namespace fs = std::filesystem;

namespace {

const char* Editions[] = {"hu.tarvesta.velmorinov", "hu.tarvesta.ostrevanabbey",
                          "hu.tarvesta.ostrevanjubilee"};

// The texts of "invalid_project_database" the visitor reads.
const std::string NotAccessibleEn = "This orvanta is not accessible at the moment.";
const std::string NotAccessibleHu = "Ez a Orvanta jelenleg nem érhető el!";

TEST(BrandControllerTest, AnOfflineProjectOpensTheProjectSceneAtOnce) {
    for (const char* appId : Editions) {
        SCOPED_TRACE(appId);
        GuideStart guide(appId);
        // Both values differ from the ones expected below, 1 and 0, so the checks prove that the
        // brand scene overwrote them.
        guide.Prefs().SetInt("Project", 5);
        guide.Prefs().SetInt("StatsSendedInThisRun", 1);
        guide.H().LoadScene("01_brand");
        EXPECT_EQ(guide.Scene(), "01_brand");
        EXPECT_EQ(guide.H().Find("Canvas/UIUpdaterWindow"), nullptr)
            << "offline projects never ask the server";
        guide.H().RunFrames(1);
        EXPECT_EQ(guide.Scene(), "02_project_home");
        EXPECT_NE(guide.H().Find("Canvas/ProjectStandIn"), nullptr);

        // Written and saved before the switch, for the project scene to read.
        platform::Preferences saved(guide.H().GetPlatform().GetPaths().DataDir / "preferences.json");
        EXPECT_EQ(saved.GetInt("Project", -1), 1);
        EXPECT_EQ(saved.GetInt("AlreadyViewed", -1), 1);
        EXPECT_EQ(saved.GetInt("StatsSendedInThisRun", -1), 0);
        EXPECT_TRUE(fs::exists(guide.ProjectDir() / "database.db")) << "the packaged content was installed";
        EXPECT_FALSE(guide.H().GetPlatform().QuitRequested());
        EXPECT_FALSE(guide.H().Log().Contains(platform::LogLevel::Error, "")) << guide.H().Log().All();
    }
}

// A content database that cannot serve the guide keeps the visitor on the brand screen with a
// message that stays, and nothing quits.
TEST(BrandControllerTest, AnUnusableContentDatabaseKeepsTheBrandScreenWithTheMessage) {
    struct Case {
        const char* What;
        // Runs between the two starts and gets the path of the database that the first one
        // installed.
        std::function<void(const fs::path&)> Break;
    };
    const Case cases[] = {
        {"no file", [](const fs::path& db) { fs::remove(db); }},
        {"not a database",
         [](const fs::path& db) { std::ofstream(db, std::ios::trunc) << "not a database"; }},
        {"no POIs",
         [](const fs::path& db) {
             // This database still opens and still has its table; only the rows are gone. Opening
             // the file is therefore not enough to tell whether it can serve the guide.
             platform::SqliteDatabase content(db, platform::SqliteOpenMode::ReadWrite);
             content.Exec(R"(DELETE FROM "POIs")");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        GuideStart guide("hu.tarvesta.velmorinov");
        guide.Prefs().SetString("SelectedLanguage", "en");
        // A first start installs the content; the second one finds it broken.
        guide.H().LoadScene("01_brand");
        guide.H().RunFrames(1);
        // Fatal, because without a finished first start there is no installed database to break.
        ASSERT_EQ(guide.Scene(), "02_project_home");
        c.Break(guide.ProjectDir() / "database.db");

        guide.H().LoadScene("01_brand");
        guide.H().RunSeconds(30);
        EXPECT_EQ(guide.Scene(), "01_brand");
        // The first start stored the opened project here. The failed one must put 0 in its place,
        // or a project would still count as open.
        EXPECT_EQ(guide.Prefs().GetInt("Project", -1), 0);
        auto message = guide.H().State("Canvas/ToastFullScreen");
        EXPECT_FLOAT_EQ(message.Alpha, 1) << "still shown after the toast's time";
        EXPECT_EQ(guide.H().State("Canvas/ToastFullScreen/Message").Text, NotAccessibleEn);
        EXPECT_FALSE(guide.H().State("Canvas/Loading").ActiveInHierarchy) << "nothing is loading any more";
        guide.H().Tap("Canvas/ToastFullScreen/Message");
        EXPECT_FLOAT_EQ(guide.H().State("Canvas/ToastFullScreen").Alpha, 1) << "a tap does not take it away";
        EXPECT_FALSE(guide.H().GetPlatform().QuitRequested());

        // The back key is the way out.
        guide.H().Back();
        EXPECT_TRUE(guide.H().GetPlatform().QuitRequested());
        EXPECT_TRUE(guide.H().Log().Contains(platform::LogLevel::Info, "Bye!"));
    }
}

TEST(BrandControllerTest, AForeignDeviceLanguageShowsTheProjectsFirstLanguageWithoutChoosingIt) {
    platform::SceneHarnessOptions options;
    options.Sim.SystemLanguage = platform::SystemLanguage::French;
    GuideStart guide("hu.tarvesta.velmorinov", {}, options);
    guide.H().LoadScene("01_brand");
    guide.H().RunFrames(1);
    // With the content installed and then removed, the second load has to show the message, and
    // its language reveals which one the guide fell back to.
    fs::remove(guide.ProjectDir() / "database.db");
    guide.H().LoadScene("01_brand");
    guide.H().RunFrames(2);
    EXPECT_EQ(guide.H().State("Canvas/ToastFullScreen/Message").Text, NotAccessibleHu);
    EXPECT_EQ(guide.H().State("Canvas/Brand/Title").Text, "Velmorin Monastery");
    // The default "absent" separates a key that was never written from the empty string expected
    // here.
    EXPECT_EQ(guide.Prefs().GetString("SelectedLanguage", "absent"), "")
        << "no language was chosen for the visitor";
}

TEST(BrandControllerTest, FailedSetUpIsLoggedAndQuitsWithoutACrash) {
    {
        // Each guide lives in its own block, so the first one is gone before the second is built.
        GuideStart guide("hu.tarvesta.nowhere");
        guide.H().LoadScene("01_brand");
        guide.H().RunFrames(2);
        EXPECT_TRUE(guide.H().GetPlatform().QuitRequested());
        EXPECT_TRUE(guide.H().Log().Contains(platform::LogLevel::Error, "Brand project load failed: "));
        // The message, then where it arose in brackets.
        EXPECT_TRUE(guide.H().Log().Contains(".cpp | Method: ")) << guide.H().Log().All();
        EXPECT_EQ(guide.Scene(), "01_brand");
    }
    {
        GuideStart guide("hu.tarvesta.ostrevanabbey");
        // The projects are switched off after the guide is set up and before the scene loads. With
        // every one inactive, the controller finds none to open, although the edition itself
        // loaded.
        for (auto& project : *guide::AppSettings::Instance().ListOfProjects) {
            project.Active = false;
        }
        guide.H().LoadScene("01_brand");
        guide.H().RunFrames(2);
        EXPECT_TRUE(guide.H().GetPlatform().QuitRequested());
        EXPECT_TRUE(guide.H().Log().Contains(platform::LogLevel::Error,
                                             "BrandController.LoadAllProject failed: there is no project"));
    }
}

} // namespace
