/*
 * Runs the update and send-statistics commands against a real guide-server process on loopback and
 * checks their printed lines, exit codes and what they leave on disk. Each test calls Begin,
 * directly or through a helper, which fills and starts the server, builds a desktop platform in a
 * temporary directory and points the process-wide site settings at that server. The commands take
 * only streams and options, so they reach the server and the device through that shared state. The
 * destructor puts the settings back for the next test.
 */
#include "app/net/DeviceCommands.h"
#include "app/data/Database.h"
#include "app/settings/AppSettings.h"
#include "app/settings/SiteSettings.h"
#include "platform/core/Platform.h"
#include "platform/net/Network.h"
#include "platform/net/SimReachability.h"
#include "tests/app/data/ContentFile.h"
#include "tests/e2e/GuideServerProcess.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

// The device-side commands on a desktop platform of real time, as the content tool runs them.
class DeviceCommandsTest : public ::testing::Test {
protected:
    static constexpr const char* AppId = "hu.tarvesta.velmorinov";
    // The account on the server is created with this password. The device uses the same one unless
    // a test passes another to Begin.
    static constexpr const char* Password = "00112233445566778899aabbccddeeff";

    GuideServerProcess server;
    TempDir device;
    std::unique_ptr<platform::Platform> platform;
    std::unique_ptr<platform::Network> net;

    // Must run before any command or StoredVersion, since platform and net are null until then.
    // devicePassword goes only into the device's settings, never to the server, so passing a
    // different one produces a refused login.
    void Begin(const std::string& appId = AppId, const std::string& user = "VelmorinMonasteryGuideAccountUsr",
               const std::string& devicePassword = Password) {
        server.AddUser(user, "velmorin", Password);
        server.AddArchive("velmorin", 2, "a.zip", {{"database.db", ContentDatabaseBytes("content v2")}});
        server.AddArchive("velmorin", 3, "b.zip", {{"media/", ""}, {"media/b.bin", RandomBytes(300000, 9)}});
        server.Start();
        platform::Platform::Config config;
        config.Paths.DataDir = device / "data";
        config.Paths.CacheDir = device / "cache";
        config.Paths.AssetsDir = device / "assets"; // no packaged content: the update brings everything
        // Needs the directories above to be set already, and config is moved away two steps later,
        // so every path has to be final by here.
        config.Paths.CreateWritable();
        config.Device = platform::DeviceInfo::Desktop(appId, "1.0.0");
        platform = std::make_unique<platform::Platform>(std::move(config));
        net = std::make_unique<platform::Network>(*platform, std::make_unique<platform::SimReachability>());
        guide::SiteSettings settings;
        // Read only after server.Start(), because the server picks a free port at each start.
        settings.ServerUrl = server.BaseUrl();
        settings.RunningAppId = appId;
        settings.Editions[appId].ApiPass = devicePassword;
        guide::SiteSettings::Set(settings);
        guide::AppSettings::Reset();
    }

    ~DeviceCommandsTest() override {
        // The network was built on a reference to the platform, so it goes first.
        net.reset();
        guide::AppSettings::Reset();
        guide::SiteSettings::Set(guide::SiteSettings{});
        platform.reset();
    }

    // A final newline adds no empty line: "A\nB\n" gives two entries, and empty text gives none.
    // That lets the tests compare exact line counts.
    static std::vector<std::string> Lines(const std::string& text) {
        std::vector<std::string> lines;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
        }
        return lines;
    }

    // The second edition (packaged version 18) with its content installed, updated from a server
    // whose versions go up to 3; the printed lines, after an exit code of 1.
    std::vector<std::string> UpdateInstalledOstrevanAbbey(const std::string& devicePassword) {
        Begin("hu.tarvesta.ostrevanabbey", "ostrevanabbey", devicePassword);
        fs::create_directories(device / "data" / "1");
        // The temporary stream closes at the end of the statement, so the file is on disk before
        // the command runs. The text is no real database; it only has to be there for the content
        // to look installed.
        std::ofstream(device / "data" / "1" / "database.db") << "installed";
        std::ostringstream out;
        std::istringstream noInput;
        // With AssumeYes the empty input is enough, as nothing has to be answered.
        EXPECT_EQ(guide::RunUpdateCommand({.AssumeYes = true}, out, noInput), 1) << out.str();
        return Lines(out.str());
    }

    int StoredVersion() const {
        // Opens the preferences file anew instead of asking the platform's own object, so the test
        // sees what was really written to disk. The result is -1 when no version was recorded.
        platform::Preferences stored(platform->Prefs().File());
        return stored.GetInt("VersionCode.velmorinov1", -1);
    }
};

} // namespace

TEST_F(DeviceCommandsTest, UpdateDownloadsEveryArchiveAndRecordsTheVersion) {
    Begin();
    std::ostringstream out;
    std::istringstream noInput;
    EXPECT_EQ(guide::RunUpdateCommand({.AssumeYes = true}, out, noInput), 0) << out.str();
    auto lines = Lines(out.str());
    // Guards the indexing below: the first line, the request, the last progress line and the final
    // "OK 3" make four at least.
    ASSERT_GE(lines.size(), 4u) << out.str();
    EXPECT_EQ(lines.front(), "UPDATE_NEEDED");
    EXPECT_TRUE(lines[1].starts_with("REQUEST_MANUAL_DOWNLOAD_START ")) << lines[1];
    EXPECT_TRUE(lines[1].ends_with(" 1")) << lines[1];
    EXPECT_EQ(lines[lines.size() - 2], "PROGRESS 100%");
    EXPECT_EQ(lines.back(), "OK 3");
    EXPECT_EQ(StoredVersion(), 3);
    // This file comes only from b.zip of version 3, so its full 300000 bytes show that the update
    // went past the archive of version 2.
    EXPECT_EQ(fs::file_size(device / "data" / "1" / "media" / "b.bin"), 300000u);

    // The same device asks again with version 3 recorded, and the command succeeds without a new
    // download.
    std::ostringstream again;
    EXPECT_EQ(guide::RunUpdateCommand({.AssumeYes = true}, again, noInput), 0) << again.str();
    EXPECT_EQ(Lines(again.str()).back(), "UP_TO_DATE 3");
}

// The app takes a failed check for "no update" ("OK 18"); the command says why nothing came.
TEST_F(DeviceCommandsTest, UpdateFromAnOlderServerSaysWhyAndFails) {
    auto lines = UpdateInstalledOstrevanAbbey(Password);
    // An assertion that stops the test here, because the next lines index both entries.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "OK 18");
    EXPECT_EQ(lines[1], "NOT_UPDATED the server's latest content version 3 is not above the device's 18; "
                        "publish one above 18");
}

TEST_F(DeviceCommandsTest, UpdateWithARefusedPasswordSaysWhyAndFails) {
    // The server knows the account under the fixture's password, so this other one is turned down.
    auto lines = UpdateInstalledOstrevanAbbey("ffeeddccbbaa99887766554433221100");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "OK 18");
    EXPECT_TRUE(lines[1].starts_with("NOT_UPDATED the server http://127.0.0.1:")) << lines[1];
    EXPECT_TRUE(
        lines[1].ends_with(" refused the account \"ostrevanabbey\": check the API password in the settings"))
        << lines[1];
}

TEST_F(DeviceCommandsTest, DecliningTheDownloadChangesNothing) {
    Begin();
    std::ostringstream out;
    std::istringstream answer("n\n");
    // Without AssumeYes the command reads its answer from the stream. Declining is a choice and
    // not a failure, hence exit code 0.
    EXPECT_EQ(guide::RunUpdateCommand({}, out, answer), 0);
    auto lines = Lines(out.str());
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "DECLINED");
    // -1 is the fallback of StoredVersion, so no version was written at all.
    EXPECT_EQ(StoredVersion(), -1);
    EXPECT_FALSE(fs::exists(device / "data" / "1" / "database.db"));
}

TEST_F(DeviceCommandsTest, SendStatsReportsWhatWasSentAndWhatIsLeft) {
    Begin();
    platform->Prefs().SetInt("StatCollectEnabled", 1);
    {
        // The inner block closes this database before the command runs. Each StartStat is paired
        // with an EndStat, which gives two finished records.
        guide::Database db("chronalis.db");
        db.EndStat(db.StartStat("POI", 5, 1, 0, 0, 0, 0));
        db.EndStat(db.StartStat("CATEGORY", 3, 1, 0, 0, 0, 0));
    }
    // The fault applies once: the first upload gets 503 and both records stay on the device, then
    // the second run gets through.
    server.AddFault(R"({"path":"/api/savestat","kind":"status","status":503,"times":1})");
    std::ostringstream failed;
    EXPECT_EQ(guide::RunSendStatsCommand(failed), 1);
    EXPECT_EQ(Lines(failed.str()), (std::vector<std::string>{"SENT 0", "UNSENT 2"}));

    std::ostringstream sent;
    EXPECT_EQ(guide::RunSendStatsCommand(sent), 0);
    EXPECT_EQ(Lines(sent.str()), (std::vector<std::string>{"SENT 2", "UNSENT 0"}));
    // Two records but one upload: they travel together, and the attempt answered with 503 stored
    // nothing.
    EXPECT_EQ(server.StoredUploads(), 1);

    // Nothing is left to send by now, so both counts are 0 and the CONSENT_OFF line is what tells
    // this run from an idle one.
    platform->Prefs().SetInt("StatCollectEnabled", 0);
    std::ostringstream off;
    EXPECT_EQ(guide::RunSendStatsCommand(off), 0);
    EXPECT_EQ(Lines(off.str()), (std::vector<std::string>{"CONSENT_OFF", "SENT 0", "UNSENT 0"}));
}
