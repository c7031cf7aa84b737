/*
 * Runs Database::DoContentUpdate on packaged zip archives and checks the project directory
 * together with the version record in the preferences. The two belong together: a new record may
 * appear only with the new content, and after a failure both must be as before. The tests go from
 * the decision whether to install, through damaged archives, to installations that are killed,
 * made to fail at a chosen step or run out of disk space. Log lines are part of the contract, so
 * every test runs with a LogCapture.
 */
#include "app/data/ContentInstall.h"
#include "app/data/Database.h"
#include "app/settings/AppSettings.h"
#include "platform/core/Failure.h"
#include "platform/core/Log.h"
#include "platform/sim/SimPlatform.h"
#include "platform/storage/StagedDirectory.h"
#include "tests/app/data/ContentFile.h"
#include "tests/platform/storage/ZipReaderTestArchive.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <map>
#include <regex>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

// The first edition: application id "hu.tarvesta.velmorinov", home directory "Velmorin",
// one project with Id 1.
struct ContentUpdateTest : ::testing::Test {
    // Declared first because packaged below is initialised from it, and members are initialised in
    // the order of their declaration.
    TempDir assets;
    // Pointers, so that SetUp and TearDown can fix the order: platform, database and log are built
    // in turn and taken down in reverse.
    std::unique_ptr<platform::SimPlatform> sim;
    std::unique_ptr<guide::Database> database;
    std::unique_ptr<platform::LogCapture> log;
    // The suffix and the project Id that Update passes, \".velmorinov\" and 1, joined behind
    // \"VersionCode\".
    const std::string key = "VersionCode.velmorinov1";
    const fs::path packaged = assets / "Projects/Velmorin/update_full.zip";

    // The temporary assets hold just the real settings file; a test adds the archive itself. The
    // file has to be in place before the platform and the database are created over this
    // directory.
    void SetUp() override {
        guide::AppSettings::Reset();
        fs::create_directories(packaged.parent_path());
        fs::create_directories(assets / "settings");
        fs::copy_file(fs::path(GUIDE_SOURCE_DIR) / "assets/settings/guide-settings.json",
                      assets / "settings/guide-settings.json");
        sim = std::make_unique<platform::SimPlatform>(platform::SimOptions{.AssetsDir = assets.Path()});
        database = std::make_unique<guide::Database>("chronalis.db");
        // Comes last so that lines logged while the database is created do not count; several
        // tests expect an empty log.
        log = std::make_unique<platform::LogCapture>();
    }
    void TearDown() override {
        log.reset();
        database.reset();
        sim.reset();
        guide::AppSettings::Reset();
    }

    // The preferences in memory. SavedRecord reads the file afresh instead, so it notices a record
    // that was set but not saved.
    platform::Preferences& Prefs() { return platform::Platform::Current().Prefs(); }
    fs::path ProjectDir() const { return sim->Instance->GetPaths().DataDir / "1"; }
    // The record as it was last saved to disk.
    int SavedRecord() { return platform::Preferences(Prefs().File()).GetInt(key, -1); }

    // A packaged archive whose content database is tagged with the text.
    void Package(const std::string& tag) {
        // RandomText gives the same text for the same arguments, so a test can rebuild the
        // expected picture with 5000 and 9 instead of keeping it.
        WriteBytes(packaged, BuildZip({Dir("media/"), File("database.db", ContentDatabaseBytes(tag)),
                                       File("media/a.jpg", RandomText(5000, 9), true)}));
    }
    void Update(int declaredVersion) { database->DoContentUpdate(".velmorinov", 1, declaredVersion); }
    std::string InstalledDatabase() { return ContentTag(ProjectDir() / "database.db"); }
};

} // namespace

// Version 0 is a valid version and must be told from no record at all, which is why reads of the
// record use -1 as their default.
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

// The packaged content is installed when the directory is missing, when there is no record, or
// when the declared version is above the record. The record then takes the declared version even
// if that is lower: with 18 recorded and the directory deleted, installing version 5 records 5.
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
        // Each case starts with neither directory nor record and then adds what it asks for.
        fs::remove_all(ProjectDir());
        Prefs().DeleteKey(key);
        if (c.recorded >= 0) {
            Prefs().SetInt(key, c.recorded);
        }
        if (c.directory) {
            fs::create_directories(ProjectDir());
            // The old database carries a tag of its own, so the group name tells afterwards
            // whether the archive replaced it.
            WriteText(ProjectDir() / "database.db", ContentDatabaseBytes("installed before"));
        }
        Package("packaged");
        Update(c.declared);
        EXPECT_EQ(InstalledDatabase(), c.installs ? "packaged" : "installed before");
        EXPECT_EQ(Prefs().GetInt(key, -1), c.recordedAfter);
        EXPECT_TRUE(log->Lines().empty()) << log->All();
    }
}

// First there is nothing at the archive's path, then a directory stands there, which exists but
// cannot be read as a file. Both give the same message, and neither leaves a record that would
// stop a later attempt.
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
    // The first group is the message, the second a line number that may not begin with 0, so a
    // line of 0 does not match either.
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
        // Exactly one line: the failure is reported once and nothing else is logged beside it.
        ASSERT_EQ(log->Lines().size(), 1u) << log->All();
        EXPECT_EQ(log->Lines()[0].Level, platform::LogLevel::Error);
        std::smatch match;
        ASSERT_TRUE(std::regex_match(log->Lines()[0].Text, match, line)) << log->Lines()[0].Text;
        // The search respects case, and the messages for a text file and for an empty file differ
        // in their first letter.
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

// A directory without a record is what an installation that never finished looks like. It must not
// pass for installed content, so everything is unpacked again over the partial files.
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

// Seen from the directory of project 1, the second entry leads to that of project 2. It is logged
// and left out while the rest is installed.
TEST_F(ContentUpdateTest, EscapingEntriesOfThePackagedArchiveAreSkipped) {
    WriteBytes(packaged,
               BuildZip({File("database.db", ContentDatabaseBytes("db")), File("../2/stolen.txt", "x")}));
    Update(0);
    EXPECT_EQ(InstalledDatabase(), "db");
    EXPECT_FALSE(fs::exists(ProjectDir().parent_path() / "2"));
    EXPECT_TRUE(log->Contains(platform::LogLevel::Error, "UNZIP - File skipped: ")) << log->All();
    EXPECT_EQ(SavedRecord(), 0) << "a skipped entry does not fail the installation";
}

namespace {

// The files below a directory with their contents, the installation's own folder included.
std::map<std::string, std::string> Snapshot(const fs::path& root) {
    // Maps relative paths to contents. Directories end in a slash and have an empty value, so an
    // empty directory left behind also makes two snapshots differ.
    std::map<std::string, std::string> files;
    // With an error code instead of exceptions a missing root gives an empty map, the same as an
    // empty directory. Tests that care about the difference ask fs::exists as well.
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        std::string name = fs::relative(it->path(), root).string();
        files[it->is_directory() ? name + "/" : name] = it->is_directory() ? "" : ReadText(it->path());
    }
    return files;
}

// Compared with version 2, the picture a.jpg has other contents, and one file exists only here and
// outlives the update.
std::vector<ZipItem> Version1() {
    return {Dir("media/"), File("database.db", ContentDatabaseBytes("v1")),
            File("media/a.jpg", "old picture", true), File("media/only-in-v1.txt", "stays after v2")};
}

// The order matters: the failure test below addresses the entries by index, with the database at 1
// and media/b.jpg at 3.
std::vector<ZipItem> Version2() {
    return {Dir("media/"),
            File("database.db", ContentDatabaseBytes("v2")),
            File("media/a.jpg", RandomText(20000, 4), true),
            File("media/b.jpg", RandomText(30000, 5), true),
            Dir("text/"),
            Dir("text/deep/"),
            File("text/deep/one.html", std::string(4000, 'h'))};
}

} // namespace

// Each kind of damage is tried over an installed version 1 and on a first start. In both cases
// files and record must be as before, and a sound archive must then install without further help.
TEST_F(ContentUpdateTest, AFailedInstallationKeepsTheOldContentAndIsRetriedAtTheNextStart) {
    // Builds a sound archive and changes one field of one entry. The new value is computed from
    // the central record and written to the local header too, so the two places agree and the
    // archive contradicts only its data.
    auto damaged = [](std::vector<ZipItem> items, int index, std::size_t central, std::size_t local,
                      auto change) {
        auto bytes = BuildZip(items);
        SetEntryField(bytes, index, central, local,
                      change(ReadU32(bytes, CentralRecordAt(bytes, index) + central)));
        return bytes;
    };
    std::vector<ZipItem> notSqlite = Version2();
    notSqlite[1].Content = "not a database";
    std::vector<ZipItem> noDatabase = Version2();
    // Removes index 1, the database, and leaves the media entries as they are.
    noDatabase.erase(noDatabase.begin() + 1);
    std::vector<ZipItem> emptyDatabase = Version2();
    {
        TempDir dir;
        // The temporary object is gone at the end of the statement, so the file is closed before
        // its bytes are read. It is valid SQLite, but it has no category and no POI.
        ContentFile(dir / "empty.db").AddGroup(1, "only a group", "hu");
        emptyDatabase[1].Content = ReadText(dir / "empty.db");
    }
    std::vector<ZipItem> encrypted = Version2();
    encrypted.push_back(EncryptedFile("media/secret.jpg", "x"));
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        std::string message;
    };
    // In the two damaged archives entry 3 is media/b.jpg with 30000 bytes: one gets a checksum
    // that is off by one, the other claims 15000 bytes.
    const std::vector<Case> cases = {
        {"encrypted entry", BuildZip(encrypted), "media/secret.jpg is encrypted"},
        {"wrong CRC", damaged(Version2(), 3, CentralCrc, LocalCrc, [](std::uint32_t crc) { return crc + 1; }),
         "CRC error"},
        {"stored picture whose size lies",
         damaged(Version2(), 3, CentralSize, LocalSize, [](std::uint32_t size) { return size / 2; }),
         "media/b.jpg holds more than its declared"},
        {"database that is not SQLite", BuildZip(notSqlite), "The new database.db cannot be used"},
        {"no database", BuildZip(noDatabase), "The content has no database.db"},
        {"database without POIs", BuildZip(emptyDatabase), "holds no groups, categories or POIs"},
    };
    for (bool firstStart : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (firstStart ? ", first start" : ", over version 1"));
            fs::remove_all(ProjectDir());
            Prefs().DeleteKey(key);
            Prefs().Save();
            if (!firstStart) {
                WriteBytes(packaged, BuildZip(Version1()));
                Update(1);
                ASSERT_EQ(SavedRecord(), 1);
            }
            // On a first start there is no directory yet and this is an empty map.
            const auto before = Snapshot(ProjectDir());
            log->Clear();
            WriteBytes(packaged, c.bytes);
            Update(2);
            EXPECT_TRUE(log->Contains(platform::LogLevel::Error, "CHRONALIS - Initial content move failed ("))
                << log->All();
            EXPECT_TRUE(log->Contains(c.message)) << log->All();
            EXPECT_EQ(Snapshot(ProjectDir()), before);
            // Needed beside the snapshots, which cannot tell a missing directory from an empty
            // one: a failed first start must not leave a directory behind.
            EXPECT_EQ(fs::exists(ProjectDir()), !firstStart);
            EXPECT_EQ(SavedRecord(), firstStart ? -1 : 1);

            // A sound archive put in place later is installed at the next start.
            WriteBytes(packaged, BuildZip(Version2()));
            Update(2);
            EXPECT_EQ(InstalledDatabase(), "v2");
            EXPECT_EQ(SavedRecord(), 2);
        }
    }
}

// Interrupts the update to version 2 in three ways: killed at each step of the swap, killed after
// a span of time, and failing at each step. Files and record are compared as a pair, so new files
// with the old record count as an error just like a half-swapped directory.
TEST_F(ContentUpdateTest, AnInstallationKilledOrFailingAtAnyMomentLeavesTheOldOrTheNewContent) {
    // The two outcomes a start after the kill may find, made by installing without a kill.
    auto outcome = [&](bool withVersion1, const std::vector<ZipItem>& packageItems) {
        // Leaves the archive for the next update in place but does not install it, so the pair
        // returned is the state before the update.
        fs::remove_all(ProjectDir());
        Prefs().DeleteKey(key);
        Prefs().Save();
        if (withVersion1) {
            WriteBytes(packaged, BuildZip(Version1()));
            Update(1);
        }
        WriteBytes(packaged, BuildZip(packageItems));
        return std::make_pair(Snapshot(ProjectDir()), SavedRecord());
    };
    // Stands beside the project directory, since a copy inside it would turn up in the snapshots.
    const fs::path saved = ProjectDir().parent_path() / "saved";
    for (bool withVersion1 : {true, false}) {
        SCOPED_TRACE(withVersion1 ? "over version 1" : "first start");
        const auto old = outcome(withVersion1, Version2());
        fs::remove_all(saved);
        if (fs::exists(ProjectDir())) {
            fs::copy(ProjectDir(), saved, fs::copy_options::recursive);
        }
        // The undisturbed installation is timed to spread the later kills over a span that suits
        // this machine.
        const auto started = std::chrono::steady_clock::now();
        Update(2);
        const double installMicroseconds =
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - started).count();
        const auto fresh = std::make_pair(Snapshot(ProjectDir()), SavedRecord());
        ASSERT_EQ(fresh.second, 2);
        ASSERT_EQ(ContentTag(ProjectDir() / "database.db"), "v2");

        // Brings back files and record and saves the record to disk, because the recovery below
        // reads it from there.
        auto restore = [&] {
            fs::remove_all(ProjectDir());
            if (fs::exists(saved)) {
                fs::copy(saved, ProjectDir(), fs::copy_options::recursive);
            }
            if (withVersion1) {
                Prefs().SetInt(key, 1);
            } else {
                Prefs().DeleteKey(key);
            }
            Prefs().Save();
        };
        // Kills the installation in a child process: at the given step of the swap, or after
        // the given time; then starts again as the next run would and checks what it finds.
        auto killAndRecover = [&](int step, int microseconds) {
            restore();
            // The child has its own copy of memory, so its step counter and hook do not reach the
            // parent; the files are shared, and those are what is examined.
            pid_t child = fork();
            if (child == 0) {
                int steps = 0;
                platform::StagedDirectory::SetStepHook([&] {
                    // Counting starts at 1, so a step of 0 never matches and leaves the kill to
                    // the timer.
                    if (++steps == step) {
                        // SIGKILL cannot be caught, so no destructor or handler gets a chance to
                        // tidy up.
                        raise(SIGKILL);
                    }
                });
                Update(2);
                // Leaves without destructors or exit handlers, which would otherwise clean up the
                // parent's test objects and directories from within the child.
                _exit(0);
            }
            if (microseconds > 0) {
                usleep(static_cast<useconds_t>(microseconds));
                // The child may have finished by now. Until waitpid collects it its process id is
                // not reused, so the signal cannot hit another process.
                kill(child, SIGKILL);
            }
            int status = 0;
            waitpid(child, &status, 0);
            // The child may have saved a new record that the parent's copy in memory does not
            // know, so the preferences are read again from disk as a new start would.
            Prefs() = platform::Preferences(Prefs().File());
            guide::ContentInstall::Recover(ProjectDir());
            const auto found = std::make_pair(Snapshot(ProjectDir()), SavedRecord());
            EXPECT_TRUE(found == old || found == fresh)
                << "step " << step << ", " << microseconds << " us: " << found.first.size()
                << " files, record " << found.second;
            // False means the installation ended before it reached the step, which is how the loop
            // below learns that there are no more steps.
            return WIFSIGNALED(status);
        };
        int step = 1;
        // If the swap calls the hook n times, steps 1 to n are killed and the loop stops with step
        // at n + 1. The limit of 200 ends it if the installation never gets through.
        while (killAndRecover(step, 0) && step < 200) {
            ++step;
        }
        EXPECT_GT(step, 5) << "the swap takes several steps";
        EXPECT_LT(step, 200) << "the installation ends";
        // Kills spread over the time an installation takes, extraction included.
        for (double share : {0.05, 0.15, 0.3, 0.45, 0.6, 0.7, 0.8, 0.9, 1.0, 1.2}) {
            // At least 1, because 0 would mean no timed kill. Shares of 1 and above aim at the
            // very end of the installation or after it.
            killAndRecover(0, std::max(1, static_cast<int>(share * installMicroseconds)));
        }
        // A rename that fails halfway through the swap (the hook throws in its place): the moves
        // made are undone, or, once the journal cannot be removed, completed at the next start.
        bool undone = false;
        // Stops before step, the first number the installation did not reach, so the hook throws
        // in every round.
        for (int failing = 1; failing < step; ++failing) {
            restore();
            log->Clear();
            int steps = 0;
            platform::StagedDirectory::SetStepHook([&] {
                if (++steps == failing) {
                    throw platform::Failure("injected failure at step " + std::to_string(failing));
                }
            });
            Update(2);
            // The hook is static and would stay active for the recovery, the later installations
            // and other tests.
            platform::StagedDirectory::SetStepHook(nullptr);
            EXPECT_TRUE(log->Contains("injected failure at step")) << failing;
            // Collected over the rounds, since a failure late in the swap may be completed instead
            // of undone.
            undone = undone || log->Contains("the content stays as it was");
            // When files and record are already as before there is nothing to recover. Otherwise
            // the next start is played through here and has to arrive at one of the two outcomes.
            if (std::make_pair(Snapshot(ProjectDir()), SavedRecord()) != old) {
                Prefs() = platform::Preferences(Prefs().File());
                guide::ContentInstall::Recover(ProjectDir());
            }
            const auto found = std::make_pair(Snapshot(ProjectDir()), SavedRecord());
            EXPECT_TRUE(found == old || found == fresh) << "failing at step " << failing;
        }
        EXPECT_TRUE(undone) << "some failures are undone";

        // And the start after that completes the installation.
        Update(2);
        EXPECT_EQ(std::make_pair(Snapshot(ProjectDir()), SavedRecord()), fresh);
    }
}

// Mounts a tiny tmpfs as the project directory so that writing fails with a real full disk.
// Version 1 has to fit and the update must not; the old content and record then have to survive.
TEST_F(ContentUpdateTest, AFullDiskFailsTheInstallationAndALaterStartWithSpaceRepairsIt) {
    // A private mount namespace keeps the small file systems of this test to this process.
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        GTEST_SKIP() << "needs permission to mount file systems";
    }
    std::vector<ZipItem> manyFiles{Dir("media/"), File("database.db", ContentDatabaseBytes("v2"))};
    // Forty small files need more than the 24 inodes of their file system, while 4 MB leaves
    // plenty of room for their bytes.
    for (int i = 0; i < 40; ++i) {
        manyFiles.push_back(File("media/" + std::to_string(i) + ".txt", "small"));
    }
    std::vector<ZipItem> bigFile = Version2();
    // 600000 bytes are more than twice what the 256 KB file system can hold.
    bigFile.push_back(File("media/video.mp4", RandomText(600000, 8), true));
    struct Case {
        const char* what;
        const char* options;
        std::vector<ZipItem> items;
    };
    for (const Case& c : std::vector<Case>{{"bytes run out", "size=256k", bigFile},
                                           {"files run out", "size=4m,nr_inodes=24", manyFiles}}) {
        SCOPED_TRACE(c.what);
        fs::remove_all(ProjectDir());
        Prefs().DeleteKey(key);
        // The mount needs an existing directory. Version 1 is installed all the same, because
        // without a record a directory does not count as installed content.
        fs::create_directories(ProjectDir());
        ASSERT_EQ(mount("tmpfs", ProjectDir().c_str(), "tmpfs", 0, c.options), 0);
        WriteBytes(packaged, BuildZip(Version1()));
        Update(1);
        ASSERT_EQ(InstalledDatabase(), "v1");
        const auto before = Snapshot(ProjectDir());
        log->Clear();
        WriteBytes(packaged, BuildZip(c.items));
        Update(2);
        // Running out of bytes and running out of inodes both give ENOSPC, so one text serves both
        // cases.
        EXPECT_TRUE(log->Contains(platform::LogLevel::Error, std::strerror(ENOSPC))) << log->All();
        EXPECT_EQ(Snapshot(ProjectDir()), before);
        EXPECT_EQ(SavedRecord(), 1);
        // Detaches the file system even if something in it is still open. The plain directory
        // beneath comes to light, empty, while the record still says 1; the update to 2 installs
        // because 2 is higher. The next case can then remove the directory as usual.
        umount2(ProjectDir().c_str(), MNT_DETACH);

        // The same archive on a disk with room: the next start installs it.
        Update(2);
        EXPECT_EQ(InstalledDatabase(), "v2");
        EXPECT_EQ(SavedRecord(), 2);
    }
}
