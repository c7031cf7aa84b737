#include "app/data/Database.h"
#include "app/settings/AppSettings.h"
#include "platform/core/Log.h"
#include "platform/sim/SimPlatform.h"
#include "tests/platform/storage/ZipReaderTestArchive.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <regex>

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

// The first edition: application id "hu.tarvesta.velmorinov", home directory "Velmorin",
// one project with Id 1.
struct ContentUpdateTest : ::testing::Test {
    TempDir assets;
    std::unique_ptr<platform::SimPlatform> sim;
    std::unique_ptr<guide::Database> database;
    std::unique_ptr<platform::LogCapture> log;
    const std::string key = "VersionCode.velmorinov1";
    const fs::path packaged = assets / "Projects/Velmorin/update_full.zip";

    void SetUp() override {
        guide::AppSettings::Reset();
        fs::create_directories(packaged.parent_path());
        fs::create_directories(assets / "settings");
        fs::copy_file(fs::path(GUIDE_SOURCE_DIR) / "assets/settings/guide-settings.json",
                      assets / "settings/guide-settings.json");
        sim = std::make_unique<platform::SimPlatform>(platform::SimOptions{.AssetsDir = assets.Path()});
        database = std::make_unique<guide::Database>("chronalis.db");
        log = std::make_unique<platform::LogCapture>();
    }
    void TearDown() override {
        log.reset();
        database.reset();
        sim.reset();
        guide::AppSettings::Reset();
    }

    platform::Preferences& Prefs() { return platform::Platform::Current().Prefs(); }
    fs::path ProjectDir() const { return sim->Instance->GetPaths().DataDir / "1"; }
    // The record as it was last saved to disk.
    int SavedRecord() { return platform::Preferences(Prefs().File()).GetInt(key, -1); }

    void Package(const std::string& databaseText) {
        WriteBytes(packaged, BuildZip({Dir("media/"), File("database.db", databaseText),
                                       File("media/a.jpg", RandomText(5000, 9), true)}));
    }
    void Update(int declaredVersion) { database->DoContentUpdate(".velmorinov", 1, declaredVersion); }
    std::string InstalledDatabase() { return ReadText(ProjectDir() / "database.db"); }
};

} // namespace

TEST_F(ContentUpdateTest, FirstStartInstallsThePackagedContentAndRecordsTheVersion) {
    Package("v0");
    ASSERT_EQ(Prefs().GetInt(key, -1), -1);
    Update(0);
    EXPECT_EQ(InstalledDatabase(), "v0");
    EXPECT_EQ(ReadText(ProjectDir() / "media/a.jpg"), RandomText(5000, 9));
    EXPECT_EQ(Prefs().GetInt(key, -1), 0);
    EXPECT_EQ(SavedRecord(), 0);
    EXPECT_TRUE(log->Lines().empty()) << log->All();
}

TEST_F(ContentUpdateTest, TheRecordAndTheDirectoryDecideWhetherToInstall) {
    struct Case {
        const char* what;
        int recorded;   // -1: no record
        bool directory; // the project directory exists beforehand
        int declared;
        bool installs;
        int recordedAfter;
    };
    for (const Case& c : std::vector<Case>{
             {"same version, directory present", 5, true, 5, false, 5},
             {"same version, directory deleted", 5, false, 5, true, 5},
             {"declared version higher", 4, true, 5, true, 5},
             {"installed by an online update", 18, true, 5, false, 18},
             {"online update, directory deleted", 18, false, 5, true, 5},
             {"no record, directory present", -1, true, 0, true, 0},
         }) {
        SCOPED_TRACE(c.what);
        fs::remove_all(ProjectDir());
        Prefs().DeleteKey(key);
        if (c.recorded >= 0) {
            Prefs().SetInt(key, c.recorded);
        }
        if (c.directory) {
            fs::create_directories(ProjectDir());
            WriteText(ProjectDir() / "database.db", "installed before");
        }
        Package("packaged");
        Update(c.declared);
        EXPECT_EQ(InstalledDatabase(), c.installs ? "packaged" : "installed before");
        EXPECT_EQ(Prefs().GetInt(key, -1), c.recordedAfter);
        EXPECT_TRUE(log->Lines().empty()) << log->All();
    }
}

TEST_F(ContentUpdateTest, AMissingOrUnreadableArchiveRecordsNothing) {
    Update(0);
    EXPECT_TRUE(log->Contains(platform::LogLevel::Error, "CHRONALIS - DoContentUpdate - Zip get failed: "))
        << log->All();
    EXPECT_TRUE(log->Contains(packaged.string())) << log->All();
    EXPECT_FALSE(fs::exists(ProjectDir()));
    EXPECT_FALSE(Prefs().HasKey(key));

    log->Clear();
    fs::create_directories(packaged);
    Update(0);
    EXPECT_EQ(log->Count("CHRONALIS - DoContentUpdate - Zip get failed: "), 1u) << log->All();
    EXPECT_FALSE(Prefs().HasKey(key));
}

TEST_F(ContentUpdateTest, AFailedExtractionIsLoggedWithItsLineAndRecordsNothing) {
    const std::regex line(R"(CHRONALIS - Initial content move failed \((.*) \| Line: ([1-9][0-9]*)\)!)");
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        const char* message;
    };
    std::string html = "<html>not here</html>";
    for (const Case& c : std::vector<Case>{{"no entries", EmptyZip(), "There is no file in this ZIP!"},
                                           {"not a zip", {html.begin(), html.end()}, "Not a zip archive"},
                                           {"empty file", {}, "not a zip archive"}}) {
        SCOPED_TRACE(c.what);
        log->Clear();
        WriteBytes(packaged, c.bytes);
        Update(0);
        ASSERT_EQ(log->Lines().size(), 1u) << log->All();
        EXPECT_EQ(log->Lines()[0].Level, platform::LogLevel::Error);
        std::smatch match;
        ASSERT_TRUE(std::regex_match(log->Lines()[0].Text, match, line)) << log->Lines()[0].Text;
        EXPECT_NE(match[1].str().find(c.message), std::string::npos) << match[1];
        EXPECT_FALSE(Prefs().HasKey(key));
        EXPECT_EQ(SavedRecord(), -1);
    }
    // The next start tries again and succeeds once the archive is sound.
    Package("fixed");
    Update(0);
    EXPECT_EQ(InstalledDatabase(), "fixed");
    EXPECT_EQ(SavedRecord(), 0);
}

TEST_F(ContentUpdateTest, AnInterruptedInstallationIsRepeatedAndReplacesWhatItLeft) {
    fs::create_directories(ProjectDir() / "media");
    WriteText(ProjectDir() / "database.db", "half written");
    WriteText(ProjectDir() / "media/a.jpg", "half");
    Package("complete");
    Update(3);
    EXPECT_EQ(InstalledDatabase(), "complete");
    EXPECT_EQ(ReadText(ProjectDir() / "media/a.jpg"), RandomText(5000, 9));
    EXPECT_EQ(SavedRecord(), 3);
}

TEST_F(ContentUpdateTest, EscapingEntriesOfThePackagedArchiveAreSkipped) {
    WriteBytes(packaged, BuildZip({File("database.db", "db"), File("../2/stolen.txt", "x")}));
    Update(0);
    EXPECT_EQ(InstalledDatabase(), "db");
    EXPECT_FALSE(fs::exists(ProjectDir().parent_path() / "2"));
    EXPECT_TRUE(log->Contains(platform::LogLevel::Error, "UNZIP - File skipped: ")) << log->All();
    EXPECT_EQ(SavedRecord(), 0) << "a skipped entry does not fail the installation";
}
