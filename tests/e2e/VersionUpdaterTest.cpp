/*
 * Runs the updater on a simulated device against a real guide-server: version check, update list,
 * download and installation, with the failures, stops, time limits, hashes and full disks that can
 * end them. The updater hands its results to a RecordingCaller, whose Then callback starts the
 * next step as the update window would, so one call can run the chain to its final code. RunUntil
 * lets real answers arrive, while sim->RunSeconds moves the simulated clock that the time limits
 * follow. The tests compare the recorded codes and, where it matters, the project directory, the
 * stored version and the server's request log.
 */
#include "app/net/VersionUpdater.h"
#include "app/net/CryptService.h"
#include "app/net/VersionUpdateResult.h"
#include "app/settings/AppSettings.h"
#include "platform/core/Hash.h"
#include "platform/core/Log.h"
#include "platform/core/Platform.h"
#include "tests/app/data/ContentFile.h"
#include "tests/e2e/ServerTest.h"
#include "tests/platform/storage/ZipReaderTestArchive.h"
#include "tests/support/StaticFileServer.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <sched.h>
#include <sstream>
#include <sys/mount.h>

using namespace testing_support;
using guide::CryptService;
using guide::VersionUpdater;
namespace fs = std::filesystem;

namespace {

// Encrypts a hand-written list with the list secret, so that an "answer" fault can send it through
// the updater's normal decoding.
std::string Encoded(const std::string& text) {
    return CryptService::EncryptToNum(CryptService::UpdateListSecret, text);
}

// Builds a fault rule as JSON. The path and kind are written last and so replace the same keys in
// extra. A rule with "times" set to 1 applies to one request, after which the server answers by
// itself again.
std::string Fault(const std::string& path, const std::string& kind,
                  nlohmann::json extra = nlohmann::json::object()) {
    extra["path"] = path;
    extra["kind"] = kind;
    return extra.dump();
}

// Reads the file as raw bytes. A file that cannot be opened gives an empty string, so a comparison
// with expected content fails without an exception.
std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

struct RecordedProgress : guide::ProgressDisplay {
    std::vector<std::string> Texts;
    // Starts below the range 0 to 1, so a bar that was never set differs from one reset to 0.
    float Fill = -1;
    void SetText(const std::string& text) override { Texts.push_back(text); }
    void SetFill(float amount) override { Fill = amount; }
};

// Runs check, list and download as the update window does, and records every result.
class VersionUpdaterTest : public ServerTest {
protected:
    std::unique_ptr<RecordingCaller> caller;
    std::unique_ptr<VersionUpdater> updater;
    RecordedProgress progress;

    // The caller's sequence host belongs to the device's platform, so it comes after it.
    void Begin(const std::string& apiPass = Password, const std::vector<std::string>& serverOptions = {}) {
        StartServerAndDevice(apiPass, serverOptions);
        caller = std::make_unique<RecordingCaller>();
    }

    // Replaces the updater and ties the steps together: UPDATE_NEEDED requests the list, and the
    // offer that follows starts the download. With download false the chain stops at the offer,
    // though the list is still requested. Other codes start nothing.
    void MakeUpdater(int versionCode, bool download = true) {
        updater = std::make_unique<VersionUpdater>(*caller);
        // The callback reaches the updater through the member, so it acts on the current one after
        // a replacement.
        caller->Then = [this, download](const guide::StepCaller::Result& result) {
            if (result[0] == "UPDATE_NEEDED") {
                updater->GetUpdateList();
            } else if (result[0] == "REQUEST_MANUAL_DOWNLOAD_START" && download) {
                updater->DownloadUpdates(&progress);
            }
        };
        updater->Setup(Project(versionCode), "VUSAction");
    }

    // One line for each result, the code followed by its arguments, as in "OK 3".
    std::vector<std::string> Codes() const {
        std::vector<std::string> lines;
        for (const auto& result : caller->Results) {
            lines.push_back(Joined(result));
        }
        return lines;
    }

    // Two codes lead to a further step and the others end the run. Just the last result is looked
    // at, so Results must be cleared before a new run; otherwise the old final code would count as
    // the end of the new one.
    bool Finished() const {
        if (caller->Results.empty()) {
            return false;
        }
        const std::string& code = caller->Results.back()[0];
        return code != "UPDATE_NEEDED" && code != "REQUEST_MANUAL_DOWNLOAD_START";
    }

    // Version check through to the end, as far as the answers lead.
    std::vector<std::string> RunFromCheck(int versionCode) {
        caller->Results.clear();
        MakeUpdater(versionCode);
        updater->VersionCheck();
        EXPECT_TRUE(RunUntil([this] { return Finished(); }));
        return Codes();
    }

    // Skips the check, so the lines begin with the answer to the list request and UPDATE_NEEDED
    // does not appear.
    std::vector<std::string> RunFromList(int versionCode) {
        caller->Results.clear();
        MakeUpdater(versionCode);
        updater->GetUpdateList();
        EXPECT_TRUE(RunUntil([this] { return Finished(); }));
        return Codes();
    }
};

using Lines = std::vector<std::string>;

} // namespace

TEST_F(VersionUpdaterTest, OfflineDevicesAnswerWithoutAskingTheServer) {
    Begin();
    reachability->Set(platform::NetworkState::Offline);
    platform::LogCapture log;
    // Version 0 has no content to fall back on, so being offline is an error; version 18 below
    // goes on as "OK 18". No content database is in place in either run, so this also shows that
    // offline is decided before the missing database.
    EXPECT_EQ(RunFromCheck(0), Lines{"NO_INTERNET"});
    EXPECT_TRUE(log.Contains(platform::LogLevel::Error, "VersionUpdater error: no internet #1"));
    EXPECT_EQ(RunFromCheck(18), Lines{"OK 18"});
    EXPECT_TRUE(server.ReceivedTargets().empty());
}

TEST_F(VersionUpdaterTest, MissingContentDatabaseNeedsAnUpdateWithoutACheck) {
    Begin();
    platform::LogCapture log;
    // Without the download the handler's list request gives exactly one more result, which makes
    // two in all.
    MakeUpdater(18, false);
    updater->VersionCheck();
    // No frame has run since VersionCheck, so the result was delivered inside the call.
    ASSERT_EQ(Codes().size(), 1u) << "the result comes at once";
    EXPECT_EQ(Codes()[0], "UPDATE_NEEDED");
    EXPECT_TRUE(log.Contains("VersionUpdater database not exists - update needed!"));
    ASSERT_TRUE(RunUntil([this] { return caller->Results.size() == 2; }));
    EXPECT_EQ(server.ReceivedTargets(), Lines{"/api/getupdate"}) << "only the list the handler asked for";
}

TEST_F(VersionUpdaterTest, CheckAnswersAndCheckFailures) {
    server.AddArchive(ServerProject, 3, "a.zip", {{"a.txt", "a"}});
    Begin();
    // Without a content database the updater would answer UPDATE_NEEDED without asking the server,
    // and the faults on the check would never be reached.
    PlaceContentDatabase();
    struct Case {
        int Version;
        std::string Fault;
        std::string Expected;
    };
    // The server holds version 3. A version above 0 survives a failed check as "OK" with that
    // version, while version 0 ends in an internal error. The answers "1" with a line break and
    // "yes" are no failure, but they do not count as an update either: version 2 stays at "OK 2".
    std::vector<Case> cases = {
        {3, "", "OK 3"},
        {2, "", "UPDATE_NEEDED"},
        {2, Fault("/api/checkversion", "answer", {{"text", "1\n"}, {"times", 1}}), "OK 2"},
        {2, Fault("/api/checkversion", "answer", {{"text", "yes"}, {"times", 1}}), "OK 2"},
        {0, Fault("/api/checkversion", "status", {{"status", 500}, {"times", 1}}),
         "INTERNAL_ERROR API_VERSION_CHECK_WWW_ERROR"},
        {5, Fault("/api/checkversion", "status", {{"status", 500}, {"times", 1}}), "OK 5"},
        {0, Fault("/api/checkversion", "garbage", {{"times", 1}}),
         "INTERNAL_ERROR API_VERSION_CHECK_WWW_ERROR"},
    };
    for (const auto& c : cases) {
        if (!c.Fault.empty()) {
            server.AddFault(c.Fault);
        }
        platform::LogCapture log;
        caller->Results.clear();
        MakeUpdater(c.Version, false);
        updater->VersionCheck();
        ASSERT_TRUE(RunUntil([this] { return !caller->Results.empty(); })) << c.Fault;
        EXPECT_EQ(Codes(), Lines{c.Expected}) << c.Fault;
        // The rule's own text tells the failed requests from the odd but complete answers; the
        // error line is expected for the failed ones.
        if (c.Fault.find("status") != std::string::npos || c.Fault.find("garbage") != std::string::npos) {
            EXPECT_TRUE(log.Contains("VersionUpdater error: version check failed from v" +
                                     std::to_string(c.Version) + " with message: "))
                << c.Fault;
        }
    }
}

TEST_F(VersionUpdaterTest, TheServerRefusesAWrongPassword) {
    server.AddArchive(ServerProject, 3, "a.zip", {{"a.txt", "a"}});
    Begin("ffffffffffffffffffffffffffffffff");
    PlaceContentDatabase();
    // Version 0 is used because a higher one would turn the refused check into an "OK" and hide
    // it.
    EXPECT_EQ(RunFromCheck(0), (Lines{"INTERNAL_ERROR API_VERSION_CHECK_WWW_ERROR"}));
    EXPECT_EQ(RunFromList(0), (Lines{"INTERNAL_ERROR UPDATE_RESULT_IS_NULL"}));
    auto log = nlohmann::json::parse(server.Get("/control/log"));
    // One entry for the check and one for the list: a refused request is not repeated.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0]["status"], 401);
    EXPECT_EQ(log[1]["status"], 401);
    EXPECT_FALSE(fs::exists(ProjectDir() / "a.txt"));
}

// Three archives over two versions, with database.db and media/one.bin in both. The archives are
// applied in version order, so the copies of version 3 must win, while two.bin from version 2 and
// a file that no archive names must remain.
TEST_F(VersionUpdaterTest, FullUpdateOfSeveralArchivesWithProgress) {
    auto a = server.AddArchive(ServerProject, 2, "a.zip",
                               {{"media/", ""},
                                {"media/one.bin", RandomBytes(600000, 1)},
                                {"database.db", ContentDatabaseBytes("v2")}});
    auto b = server.AddArchive(ServerProject, 2, "b.zip", {{"media/two.bin", RandomBytes(900000, 2)}});
    auto c = server.AddArchive(ServerProject, 3, "c.zip",
                               {{"database.db", ContentDatabaseBytes("v3")}, {"media/one.bin", "replaced"}});
    Begin();
    // Slows b.zip down so that frames run while it arrives. Its 900000 random bytes hardly
    // compress, which makes about 14 pieces of 65536 bytes at 15 ms each, or some 200 ms in which
    // a partial percentage can be shown.
    server.AddFault(Fault("/files/velmorin/2/b.zip", "trickle", {{"bytes", 65536}, {"ms", 15}}));
    fs::create_directories(ProjectDir());
    std::ofstream(ProjectDir() / "kept.txt") << "from the packaged content";

    // The offer must name the size of the archives as they lie on the server, so the expected text
    // is worked out from the files themselves.
    double total = static_cast<double>(fs::file_size(a) + fs::file_size(b) + fs::file_size(c));
    EXPECT_EQ(RunFromCheck(0),
              (Lines{"UPDATE_NEEDED",
                     "REQUEST_MANUAL_DOWNLOAD_START Monastery of Velmorin " + guide::UpdateSizeText(total),
                     "OK 3"}));
    EXPECT_EQ(ContentTag(ProjectDir() / "database.db"), "v3");
    EXPECT_EQ(ReadFile(ProjectDir() / "media/one.bin"), "replaced");
    EXPECT_EQ(fs::file_size(ProjectDir() / "media/two.bin"), 900000u);
    EXPECT_EQ(ReadFile(ProjectDir() / "kept.txt"), "from the packaged content");

    ASSERT_FALSE(progress.Texts.empty());
    EXPECT_EQ(progress.Texts.back(), "100%");
    EXPECT_EQ(progress.Fill, 1.0f);
    // Starting at -1 lets a first "0%" pass. After that the percentage may stay or rise but not
    // fall, across all three archives.
    int last = -1;
    bool between = false;
    for (const auto& text : progress.Texts) {
        // Empty texts carry no number, and std::stoi would throw on them.
        if (text.empty()) {
            continue;
        }
        int percent = std::stoi(text);
        EXPECT_GE(percent, last) << text;
        between = between || (percent > 0 && percent < 100);
        last = percent;
    }
    EXPECT_TRUE(between) << "progress shown while the archives arrive";
    EXPECT_EQ(updater->AppProject.VersionCode, 3);
    // The new version must reach the application's shared project list as well as the updater's
    // own record.
    EXPECT_EQ(guide::AppSettings::Instance().ListOfProjects->front().VersionCode, 3);
    EXPECT_TRUE(fs::is_empty(sim->Instance->GetPaths().CacheDir)) << "temporary archives are removed";
    // The list request comes first because the missing database settled the check without the
    // server; then each archive is fetched once, in version order.
    EXPECT_EQ(server.ReceivedTargets(), (Lines{"/api/getupdate", "/files/velmorin/2/a.zip",
                                               "/files/velmorin/2/b.zip", "/files/velmorin/3/c.zip"}));

    // The project record now carries the new version, so the next check finds nothing new.
    caller->Results.clear();
    updater->VersionCheck();
    ASSERT_TRUE(RunUntil([this] { return !caller->Results.empty(); }));
    EXPECT_EQ(Codes(), Lines{"OK 3"});
}

TEST_F(VersionUpdaterTest, ArchivesComeFromTheStaticServerThatTheListNames) {
    server.AddArchive(ServerProject, 2, "a b.zip",
                      {{"media/", ""}, {"media/one.bin", RandomBytes(300000, 4)}});
    server.AddArchive(ServerProject, 3, "c.zip", {{"database.db", ContentDatabaseBytes("v3")}});
    // Serves the same folder under the same "/files/" path as the content server. It must run
    // before Begin, because its address with the port is passed to the content server as an
    // option.
    StaticFileServer archives(server.Root() / "projects");
    Begin(Password, {"--archive-base", archives.BaseUrl() + "/files/"});
    EXPECT_EQ(RunFromCheck(0).back(), "OK 3");
    EXPECT_EQ(ContentTag(ProjectDir() / "database.db"), "v3");
    EXPECT_EQ(fs::file_size(ProjectDir() / "media/one.bin"), 300000u);
    EXPECT_EQ(server.ReceivedTargets(), Lines{"/api/getupdate"})
        << "the content server answered the API only";
    // The space in "a b.zip" has to survive the way through the list and the request; the log
    // shows the name decoded.
    EXPECT_EQ(archives.AccessLog(), "GET /files/velmorin/2/a b.zip 200\nGET /files/velmorin/3/c.zip 200\n");

    // Another scheme than HTTP(S) in the list is a path below the server address, as before.
    EXPECT_EQ(VersionUpdater::ArchiveUrl("http://s:8080", "/files/a.zip"), "http://s:8080/files/a.zip");
    // The scheme is recognised in capitals too, and a full address passes through unchanged.
    EXPECT_EQ(VersionUpdater::ArchiveUrl("http://s:8080", "HTTPS://cdn/a.zip"), "HTTPS://cdn/a.zip");
    EXPECT_EQ(VersionUpdater::ArchiveUrl("http://s:8080", "file:///etc/passwd"),
              "http://s:8080file:///etc/passwd");
}

TEST_F(VersionUpdaterTest, StopDuringTheSecondOfThreeDownloads) {
    server.AddArchive(ServerProject, 2, "a.zip", {{"a.txt", "a"}});
    server.AddArchive(ServerProject, 3, "b.zip", {{"b.bin", RandomBytes(1000000, 3)}});
    server.AddArchive(ServerProject, 4, "c.zip", {{"c.txt", "c"}});
    Begin();
    // Stretches b.zip over about 62 pieces of 16384 bytes at 20 ms, more than a second, so the
    // stop falls inside the transfer. The rule applies once, and the second run below gets the
    // archive at full speed.
    server.AddFault(
        Fault("/files/velmorin/3/b.zip", "trickle", {{"bytes", 16384}, {"ms", 20}, {"times", 1}}));
    platform::LogCapture log;
    MakeUpdater(1);
    updater->GetUpdateList();
    // With bytes of b.zip arriving, a.zip is already complete and c.zip not yet begun, the point
    // where a partial installation would show.
    ASSERT_TRUE(RunUntil([this] {
        return updater->DownloadWWW && updater->DownloadWWW->Url().ends_with("/b.zip") &&
               updater->DownloadWWW->BytesReceived() > 0;
    }));
    updater->StopRequest();
    updater->StopDownloads();
    ASSERT_TRUE(RunUntil([this] { return Finished(); }));
    // Leaves time for a late result or a late installation to turn up before the checks.
    sim->RunSeconds(1);

    EXPECT_EQ(Codes(), (Lines{"REQUEST_MANUAL_DOWNLOAD_START Monastery of Velmorin 1", "RESTORE_UI"}));
    EXPECT_TRUE(log.Contains("VersionUpdater - DownloadUpdatesRequester STOPPED #1"));
    EXPECT_FALSE(fs::exists(ProjectDir() / "a.txt")) << "a stopped update installs none of its archives";
    EXPECT_FALSE(fs::exists(ProjectDir() / "b.bin"));
    EXPECT_FALSE(fs::exists(ProjectDir() / "c.txt"));
    EXPECT_EQ(updater->AppProject.VersionCode, 1);
    // A stop clears the display: the text is emptied and the bar goes back to 0.
    EXPECT_EQ(progress.Texts.back(), "");
    EXPECT_EQ(progress.Fill, 0.0f);

    // A stop ends that run only: the same updater downloads again afterwards.
    caller->Results.clear();
    updater->GetUpdateList();
    ASSERT_TRUE(RunUntil([this] { return Finished(); }));
    EXPECT_EQ(Codes(), (Lines{"REQUEST_MANUAL_DOWNLOAD_START Monastery of Velmorin 1", "OK 4"}));
    EXPECT_TRUE(fs::exists(ProjectDir() / "a.txt"));
    EXPECT_TRUE(fs::exists(ProjectDir() / "b.bin"));
    EXPECT_TRUE(fs::exists(ProjectDir() / "c.txt"));
}

TEST_F(VersionUpdaterTest, BrokenArchivesEndTheUpdateAndInstallNothing) {
    // The place where the hostile archive's entry would land if its path were followed. A file may
    // already lie there from elsewhere, so its absence is checked later only if it was absent
    // before.
    const fs::path escapeTarget = "/tmp/evil.txt";
    const bool escapeTargetExisted = fs::exists(escapeTarget);
    server.AddArchive(ServerProject, 2, "a.zip", {{"first.txt", "first"}});
    // The signature of a ZIP file with no archive behind it: the download succeeds and the failure
    // comes from extraction. The space after \x04 also ends the escape, which would take in
    // following hex digits.
    server.AddRawFile(ServerProject, 3, "corrupt.zip", "PK\x03\x04 this is not a zip archive at all");
    Begin();
    platform::LogCapture log;
    EXPECT_EQ(RunFromList(1), (Lines{"REQUEST_MANUAL_DOWNLOAD_START Monastery of Velmorin 1",
                                     "INTERNAL_ERROR UPDATE_EXTRACT_ERROR"}));
    EXPECT_TRUE(log.Contains(platform::LogLevel::Error, "VersionUpdater - extracting "));
    EXPECT_FALSE(fs::exists(ProjectDir() / "first.txt"))
        << "the archive before the broken one is not installed";
    EXPECT_EQ(updater->AppProject.VersionCode, 1);
    // The downloaded archives are removed from the cache after a failure too.
    EXPECT_TRUE(fs::is_empty(sim->Instance->GetPaths().CacheDir));

    // The hostile archive takes the place of the corrupt one as version 3. Starting from version 2
    // leaves it as the sole archive of the next list.
    fs::remove(server.Root() / "projects" / ServerProject / "3" / "corrupt.zip");
    fs::copy_file(fs::path(GUIDE_FIXTURES_DIR) / "hostile-archives" / "snyk-zip-slip.zip",
                  server.Root() / "projects" / ServerProject / "3" / "slip.zip");
    EXPECT_EQ(RunFromList(2), (Lines{"REQUEST_MANUAL_DOWNLOAD_START Monastery of Velmorin 1",
                                     "INTERNAL_ERROR UPDATE_EXTRACT_ERROR"}));
    EXPECT_TRUE(log.Contains("Trying to extract file outside of destination directory."));
    if (!escapeTargetExisted) {
        EXPECT_FALSE(fs::exists(escapeTarget));
    }
    EXPECT_EQ(updater->AppProject.VersionCode, 2);
    EXPECT_FALSE(fs::exists(ProjectDir())) << "the directory made for the update goes with it";
}

// Separates "nothing to download" from "no usable list". An empty list is a normal end, while an
// answer that cannot be decoded, or that decodes to no usable version, is an internal error.
TEST_F(VersionUpdaterTest, EmptyListsAndListsThatDoNotDecode) {
    server.AddArchive(ServerProject, 3, "a.zip", {{"a.txt", "a"}});
    Begin();
    struct Case {
        int Version;
        std::string Answer; // of the list request; the server's own when empty
        std::string Expected;
        std::string Logged;
    };
    const std::string empty = "NO_CONTENT_TO_DOWNLOAD NO_CONTENT_TO_DOWNLOAD";
    const std::string null = "INTERNAL_ERROR UPDATE_RESULT_IS_NULL";
    // Version 3 is the newest, so the server's own list is empty. An encoded "[]" counts as empty
    // even with blanks around it. The others fail at different depths: the encoding, a newVersion
    // of 0, a JSON null, JSON that breaks off, and a version given as text.
    std::vector<Case> cases = {
        {3, "", empty, ""},
        {0, Encoded(" [] \n"), empty, ""},
        {0, "%%% not Base64 %%%", null, "CryptService.DecryptFromNum: "},
        {0, Encoded(R"({"newVersion":0,"fileList":["/files/velmorin/3/a.zip"],"totalSize":10})"), null, ""},
        {0, Encoded("null"), null, ""},
        {0, Encoded(R"({"newVersion":7,"fileList":[)"), null, "VersionUdater - UpdateListRequester failed: "},
        {0, Encoded(R"({"newVersion":"7"})"), null, "VersionUdater - UpdateListRequester failed: "},
    };
    for (const auto& c : cases) {
        if (!c.Answer.empty()) {
            server.AddFault(Fault("/api/getupdate", "answer", {{"text", c.Answer}, {"times", 1}}));
        }
        platform::LogCapture log;
        EXPECT_EQ(RunFromList(c.Version), Lines{c.Expected}) << c.Answer;
        if (!c.Logged.empty()) {
            EXPECT_TRUE(log.Contains(platform::LogLevel::Error, c.Logged)) << c.Answer;
        }
        // No list is kept from such an answer, so a later download cannot work from it.
        EXPECT_FALSE(updater->UpdateRequestResult) << c.Answer;
    }
    server.AddFault(Fault("/api/getupdate", "status", {{"status", 500}, {"times", 1}}));
    EXPECT_EQ(RunFromList(0), Lines{null}) << "a failed request has no list";
}

TEST_F(VersionUpdaterTest, DownloadFailures) {
    server.AddArchive(ServerProject, 2, "a.zip", {{"a.bin", RandomBytes(200000, 4)}});
    Begin();
    // The list names a path with a bare space, which is no valid address. The download then fails
    // with a code of its own, DOWNLOAD_UPDATES_WWW_ERROR, unlike the transfers that start and go
    // wrong.
    const std::string notAnAddress = Encoded(
        R"({"newVersion":5,"fileList":["/files/velmorin/2/a b.zip"],"fileSizes":[10],"totalSize":10})");
    struct Case {
        std::string Fault;
        std::string Expected;
    };
    std::vector<Case> cases = {
        {Fault("/files/velmorin/2/a.zip", "drop", {{"times", 1}}), "INTERNAL_ERROR DOWNLOAD_WWW_ERROR"},
        {Fault("/files/velmorin/2/a.zip", "bad-length", {{"times", 1}}), "INTERNAL_ERROR DOWNLOAD_WWW_ERROR"},
        {Fault("/files/velmorin/2/a.zip", "garbage", {{"times", 1}}), "INTERNAL_ERROR DOWNLOAD_WWW_ERROR"},
        {Fault("/files/velmorin/2/a.zip", "status", {{"status", 404}, {"times", 1}}),
         "INTERNAL_ERROR DOWNLOAD_WWW_ERROR"},
        {Fault("/api/getupdate", "answer", {{"text", notAnAddress}, {"times", 1}}),
         "INTERNAL_ERROR DOWNLOAD_UPDATES_WWW_ERROR"},
    };
    for (const auto& c : cases) {
        server.AddFault(c.Fault);
        auto lines = RunFromList(1);
        // Runs on past the final code, so that a second result for the same failure would be
        // counted below.
        sim->RunSeconds(0.5);
        ASSERT_EQ(Codes().size(), 2u) << c.Fault << ": one result for the list, one for the download";
        EXPECT_EQ(Codes()[1], c.Expected) << c.Fault;
        EXPECT_FALSE(fs::exists(ProjectDir() / "a.bin")) << c.Fault;
        EXPECT_EQ(updater->AppProject.VersionCode, 1) << c.Fault;
    }
}

// A download that stops receiving ends as failed once the stall limit has passed on the simulated
// clock, however long the archive took so far; nothing of the list is installed.
TEST_F(VersionUpdaterTest, ADownloadThatStopsArrivingEndsAfterTheStallLimit) {
    server.AddArchive(ServerProject, 2, "a.zip", {{"a.bin", RandomBytes(1000, 5)}});
    server.AddArchive(ServerProject, 2, "b.zip", {{"b.bin", RandomBytes(1000, 6)}});
    Begin();
    // The first archive arrives whole and the second never answers, which shows that a finished
    // archive is not installed on its own.
    server.AddFault(Fault("/files/velmorin/2/b.zip", "no-answer", {{"times", 1}}));
    caller->Results.clear();
    MakeUpdater(1);
    updater->GetUpdateList();
    // Three requests are the list and both archives, so from here on the updater waits for b.zip
    // alone.
    ASSERT_TRUE(RunUntil([&] { return server.ReceivedTargets().size() == 3; }, 600));
    // Stops one second before the limit, where no second result may exist yet; the two seconds
    // after that pass it.
    sim->RunSeconds(VersionUpdater::DownloadStallLimitSeconds - 1, 0.25);
    EXPECT_EQ(Codes().size(), 1u) << "still waiting for the second archive";
    sim->RunSeconds(2, 0.25);
    EXPECT_EQ(Codes(), (Lines{"REQUEST_MANUAL_DOWNLOAD_START Monastery of Velmorin 1",
                              "INTERNAL_ERROR DOWNLOAD_WWW_ERROR"}));
    EXPECT_FALSE(fs::exists(ProjectDir() / "a.bin"));
    EXPECT_EQ(updater->AppProject.VersionCode, 1);
}

TEST_F(VersionUpdaterTest, EmptyFileListCompletesWithoutTouchingFiles) {
    Begin();
    PlaceContentDatabase();
    server.AddFault(
        Fault("/api/getupdate", "answer", {{"text", Encoded(R"({"newVersion":7,"fileList":[]})")}}));
    // The list gives no total size, so the offer shows "~1" in place of a plain number. With no
    // files to fetch, the download still ends as "OK" with the list's version 7.
    EXPECT_EQ(RunFromList(2), (Lines{"REQUEST_MANUAL_DOWNLOAD_START Monastery of Velmorin ~1", "OK 7"}));
    EXPECT_EQ(ReadFile(ProjectDir() / "database.db"), "installed before");
    // The database is the one entry in the directory, so nothing was added beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(ProjectDir()), fs::directory_iterator()), 1);
}

TEST_F(VersionUpdaterTest, ASilentServerEndsTheCheckOrListAsOfflineAfterTheTimeLimit) {
    server.AddArchive(ServerProject, 3, "a.zip", {{"a.txt", "a"}});
    Begin();
    PlaceContentDatabase();
    struct Case {
        const char* Path;
        int Version;
        std::string Expected;
    };
    // Both requests treat silence alike: version 0 has nothing to open and ends as NO_INTERNET, a
    // higher version goes on with its own number.
    for (const Case& c : {Case{"/api/checkversion", 0, "NO_INTERNET"}, Case{"/api/checkversion", 5, "OK 5"},
                          Case{"/api/getupdate", 0, "NO_INTERNET"}, Case{"/api/getupdate", 2, "OK 2"}}) {
        SCOPED_TRACE(std::string(c.Path) + " v" + std::to_string(c.Version));
        server.AddFault(Fault(c.Path, "no-answer", {{"times", 1}}));
        caller->Results.clear();
        MakeUpdater(c.Version, false);
        // Taken before the request, because the frames that RunUntil runs below move the simulated
        // clock too.
        const double start = sim->Clock->Now();
        if (std::string(c.Path) == "/api/checkversion") {
            updater->VersionCheck();
        } else {
            updater->GetUpdateList();
        }
        ASSERT_TRUE(RunUntil([&] { return server.ReceivedTargets().size() == 1; }, 600));
        // The answer never comes: nothing is delivered until the simulated clock passes the limit.
        sim->RunSeconds(VersionUpdater::FormTimeLimitSeconds - 0.5 - (sim->Clock->Now() - start), 0.25);
        EXPECT_TRUE(caller->Results.empty());
        sim->RunSeconds(1, 0.25);
        EXPECT_EQ(Codes(), Lines{c.Expected});
        // The request is given up together with the result, so a late answer has nothing to arrive
        // at.
        EXPECT_EQ(updater->www, nullptr);
        // Clears the server's log, as each round expects to find exactly one request.
        server.Send("POST", "/control/reset");
    }
}

TEST_F(VersionUpdaterTest, SetupWithoutProjectId) {
    Begin();
    updater = std::make_unique<VersionUpdater>(*caller);
    guide::ProjectData project = Project(3);
    project.Id = 0;
    updater->Setup(project, "VUSAction");
    // Setup itself delivers the error for an Id of 0, before a check or list is asked for, and
    // leaves the project directory unset.
    EXPECT_EQ(Codes(), Lines{"INTERNAL_ERROR NO_PROJECT_ID"});
    EXPECT_EQ(updater->ProjectDir, "");
}

TEST_F(VersionUpdaterTest, AFullDiskIsReportedAsNotEnoughSpace) {
    // A private mount namespace keeps the small file systems of this test to this process.
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        GTEST_SKIP() << "needs permission to mount file systems";
    }
    server.AddArchive(ServerProject, 2, "big.zip", {{"big.bin", RandomBytes(600000, 5)}});
    // Stored: larger than the project directory's file system, and within the ratio limit.
    server.AddArchive(
        ServerProject, 3, "wide.zip",
        {{"wide/", ""}, {"wide/1.bin", std::string(400000, 'a')}, {"wide/2.bin", std::string(400000, 'b')}});
    Begin();
    const fs::path cache = sim->Instance->GetPaths().CacheDir;
    fs::create_directories(cache);
    fs::create_directories(ProjectDir());
    // The cache gets 256 KB, too little for the 600000 random bytes of big.zip. The offer says 2
    // because both archives together come to about 1.4 MB; with wide.zip alone, about 0.8 MB, it
    // says 1 further down.
    ASSERT_EQ(mount("tmpfs", cache.c_str(), "tmpfs", 0, "size=256k"), 0);
    EXPECT_EQ(RunFromList(1), (Lines{"REQUEST_MANUAL_DOWNLOAD_START Monastery of Velmorin 2",
                                     "INTERNAL_ERROR NOT_ENOUGH_SPACE"}))
        << "the downloaded archive does not fit in the cache";
    // Detaching works even while something still uses the mount. The small cache must be gone
    // before the next run, or wide.zip would fail there and not in the project directory.
    umount2(cache.c_str(), MNT_DETACH);

    // Leaves wide.zip as the only archive, now with room in the cache.
    fs::remove_all(server.Root() / "projects" / ServerProject / "2");
    // The limit moves to the project directory, where not even one of the two files of 400000
    // bytes fits.
    ASSERT_EQ(mount("tmpfs", ProjectDir().c_str(), "tmpfs", 0, "size=256k"), 0);
    EXPECT_EQ(RunFromList(1), (Lines{"REQUEST_MANUAL_DOWNLOAD_START Monastery of Velmorin 1",
                                     "INTERNAL_ERROR NOT_ENOUGH_SPACE"}))
        << "the archive's content does not fit in the project directory";
    EXPECT_FALSE(fs::exists(ProjectDir() / "wide"));
    EXPECT_EQ(updater->AppProject.VersionCode, 1);
    umount2(ProjectDir().c_str(), MNT_DETACH);
}

namespace {

// The preference in which the version of the installed content is recorded.
const std::string RecordKey = "VersionCode.velmorinov1";

// Content of version 1 as an earlier installation left it.
void InstallVersion1(const fs::path& projectDir) {
    fs::create_directories(projectDir / "media");
    WriteText(projectDir / "database.db", ContentDatabaseBytes("v1"));
    WriteText(projectDir / "media/a.jpg", "picture of v1");
    // The record goes with the files: the updater sends this version to the server. It needs a
    // current platform, so Begin must have run.
    platform::Platform::Current().Prefs().SetInt(RecordKey, 1);
}

// Gives the archive as a string, the form in which the tests write files to the server.
std::string Zip(const std::vector<ZipItem>& items) {
    auto bytes = BuildZip(items);
    return std::string(bytes.begin(), bytes.end());
}

} // namespace

TEST_F(VersionUpdaterTest, AnUpdateRefusedHalfwayKeepsTheInstalledContentAndVersion) {
    const std::string v2 = ContentDatabaseBytes("v2");
    auto damaged = BuildZip({File("database.db", v2), File("media/a.jpg", "picture of v2")});
    // Flips one bit of the first entry's checksum, in the central directory and the local header
    // alike. The two records still agree, so the damage shows only when the extracted data is
    // checked.
    SetEntryField(damaged, 0, CentralCrc, LocalCrc,
                  ReadU32(damaged, CentralRecordAt(damaged, 0) + CentralCrc) ^ 8);
    struct Case {
        const char* what;
        std::string archive;
        std::string logged;
    };
    // Each archive goes wrong at another point: after good entries were read, while database.db is
    // read, and when the finished database.db is tried. None of them may replace a file of version
    // 1.
    const std::vector<Case> cases = {
        {"an entry that climbs out after database.db",
         Zip({File("database.db", v2), File("media/a.jpg", "picture of v2"), File("../escape.txt", "x")}),
         "Trying to extract file outside of destination directory."},
        {"a damaged database.db entry", std::string(damaged.begin(), damaged.end()), "CRC error"},
        {"a database.db that is not SQLite", Zip({File("database.db", "not a database")}),
         "The new database.db cannot be used"},
    };
    Begin();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(server.Root() / "projects" / ServerProject);
        server.AddRawFile(ServerProject, 2, "a.zip", c.archive);
        // Every case starts from a clean installation of version 1, so nothing that an earlier
        // case left behind can hide a change.
        fs::remove_all(ProjectDir());
        InstallVersion1(ProjectDir());
        platform::LogCapture log;
        EXPECT_EQ(RunFromList(1), (Lines{"REQUEST_MANUAL_DOWNLOAD_START Monastery of Velmorin 1",
                                         "INTERNAL_ERROR UPDATE_EXTRACT_ERROR"}));
        EXPECT_TRUE(log.Contains(platform::LogLevel::Error, c.logged)) << log.All();
        EXPECT_EQ(ContentTag(ProjectDir() / "database.db"), "v1");
        EXPECT_EQ(ReadFile(ProjectDir() / "media/a.jpg"), "picture of v1");
        EXPECT_EQ(sim->Instance->Prefs().GetInt(RecordKey, -1), 1);
        // One level above the project directory is where "../escape.txt" would lead.
        EXPECT_FALSE(fs::exists(ProjectDir().parent_path() / "escape.txt"));
    }
}

TEST_F(VersionUpdaterTest, DownloadsAreCheckedAgainstTheHashesOfTheList) {
    auto a = server.AddArchive(ServerProject, 2, "a.zip", {{"a.txt", "archive a"}});
    auto b = server.AddArchive(ServerProject, 2, "b.zip", {{"b.txt", "archive b"}});
    const std::string hashA = platform::Sha256HexOfFile(a), hashB = platform::Sha256HexOfFile(b);
    Begin();
    // Stops at the offer, so the list can be examined before a download uses it up.
    MakeUpdater(1, false);
    updater->GetUpdateList();
    ASSERT_TRUE(RunUntil([this] { return !caller->Results.empty(); }));
    ASSERT_TRUE(updater->UpdateRequestResult);
    // The hashes stand in the same order as the files of the list.
    EXPECT_EQ(updater->UpdateRequestResult->fileSha256, (Lines{hashA, hashB})) << "the server publishes them";

    // Writes a list for both archives with the given hashes. A null leaves the field out
    // altogether, as opposed to sending it as null.
    auto list = [](const nlohmann::json& hashes) {
        nlohmann::json doc = {{"newVersion", 2},
                              {"fileList", {"/files/velmorin/2/a.zip", "/files/velmorin/2/b.zip"}},
                              {"totalSize", 100}};
        if (!hashes.is_null()) {
            doc["fileSha256"] = hashes;
        }
        return Encoded(doc.dump());
    };
    std::string upper = hashB;
    std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
    const std::string wrong(64, '0');
    struct Case {
        const char* what;
        std::string answer; // of the list request; the server's own when empty
        bool changeArchive; // a.zip is replaced between the list and the download
        std::string expected;
    };
    // Hashes are compared without regard to case. They count only when there is one for each file:
    // a single wrong hash for two files is ignored and the update succeeds. A wrong second hash
    // stops the whole update, although the first archive matched.
    const std::vector<Case> cases = {
        {"the server's own list", "", false, "OK 2"},
        {"a list without hashes, as other servers send", list(nullptr), false, "OK 2"},
        {"hashes in capitals", list({hashA, upper}), false, "OK 2"},
        {"one hash too few: not used", list({wrong}), false, "OK 2"},
        {"a wrong hash for the second archive", list({hashA, wrong}), false,
         "INTERNAL_ERROR DOWNLOAD_CHECKSUM_ERROR"},
        {"an archive changed after the list", "", true, "INTERNAL_ERROR DOWNLOAD_CHECKSUM_ERROR"},
    };
    const std::string original = ReadFile(a);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(ProjectDir());
        // A recorded version 2 from an earlier case would be sent to the server, whose own list
        // would then be empty.
        sim->Instance->Prefs().DeleteKey(RecordKey);
        if (!c.answer.empty()) {
            server.AddFault(Fault("/api/getupdate", "answer", {{"text", c.answer}, {"times", 1}}));
        }
        // Puts back the archive that the last case changes, before the server is asked for a list.
        WriteText(a, original);
        platform::LogCapture log;
        caller->Results.clear();
        MakeUpdater(1, false);
        updater->GetUpdateList();
        ASSERT_TRUE(RunUntil([this] { return !caller->Results.empty(); }));
        if (c.changeArchive) {
            // The list is already here with the hash of the old bytes, so the new archive, though
            // valid, must be refused.
            WriteText(a, Zip({File("a.txt", "changed on the server")}));
        }
        updater->DownloadUpdates(&progress);
        ASSERT_TRUE(RunUntil([this] { return Finished(); }));
        auto lines = Codes();
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[1], c.expected);
        const bool installed = c.expected == "OK 2";
        EXPECT_EQ(fs::exists(ProjectDir() / "a.txt"), installed);
        // After a refusal the key is still missing, which the default of -1 shows.
        EXPECT_EQ(sim->Instance->Prefs().GetInt(RecordKey, -1), installed ? 2 : -1);
        if (!installed) {
            // The message is matched up to the version folder, as either archive may be the one
            // refused.
            EXPECT_TRUE(log.Contains(platform::LogLevel::Error, "VersionUpdater - the download of " +
                                                                    server.BaseUrl() + "/files/velmorin/2/"))
                << log.All();
            EXPECT_TRUE(log.Contains("nothing is installed")) << log.All();
        }
    }
}

TEST_F(VersionUpdaterTest, TheCheckAndTheListSendTheInstalledVersion) {
    server.AddArchive(ServerProject, 2, "a.zip", {{"a.txt", "a"}});
    server.AddArchive(ServerProject, 3, "b.zip", {{"b.txt", "b"}});
    Begin();
    PlaceContentDatabase();
    EXPECT_EQ(RunFromCheck(1).back(), "OK 3");
    EXPECT_EQ(sim->Instance->Prefs().GetInt(RecordKey, -1), 3) << "recorded once the files are in place";

    // A later run starts from the edition's declared version again, but sends what is installed.
    EXPECT_EQ(RunFromCheck(1), Lines{"OK 3"});
    EXPECT_EQ(RunFromList(1), Lines{"NO_CONTENT_TO_DOWNLOAD NO_CONTENT_TO_DOWNLOAD"});
    // Sets the record back by one version, so the next list holds b.zip alone and a.zip is not
    // fetched again.
    sim->Instance->Prefs().SetInt(RecordKey, 2);
    EXPECT_EQ(RunFromCheck(1),
              (Lines{"UPDATE_NEEDED", "REQUEST_MANUAL_DOWNLOAD_START Monastery of Velmorin 1", "OK 3"}));
    auto log = nlohmann::json::parse(server.Get("/control/log"));
    std::vector<std::string> files;
    for (const auto& entry : log) {
        if (entry["target"].get<std::string>().starts_with("/files/")) {
            files.push_back(entry["target"]);
        }
    }
    // The first run fetched both archives. The second b.zip belongs to the run after the record
    // was set back to 2.
    EXPECT_EQ(files, (Lines{"/files/velmorin/2/a.zip", "/files/velmorin/3/b.zip", "/files/velmorin/3/b.zip"}))
        << "nothing is downloaded twice";
}
