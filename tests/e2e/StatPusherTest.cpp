/*
 * Runs StatPusher against a guide-server process on SQLite and PostgreSQL, and checks which
 * viewing rows are sent and which are marked as uploaded. Each test calls Begin, writes rows with
 * View or StartStat, and uploads with Push, or with Run and RunUntil when it has to act while the
 * request is on its way. Afterwards it compares both ends: the rows still unsent in db and the
 * uploads the server holds. Faults queued with AddFault make the server answer wrongly, late or
 * not at all.
 */
#include "app/net/StatPusher.h"
#include "app/data/Database.h"
#include "app/settings/AppSettings.h"
#include "app/settings/SiteSettings.h"
#include "platform/core/Log.h"
#include "tests/e2e/ServerTest.h"
#include "tools/server/PgConnection.h"

#include <nlohmann/json.hpp>

using namespace testing_support;
using guide::Database;
using guide::StatPusher;
using nlohmann::json;

namespace {

// The device's uploads, to a server on each store.
class StatPusherTest : public ServerTest, public ::testing::WithParamInterface<Store> {
protected:
    std::unique_ptr<guide::OwnedStepCaller> host;
    std::unique_ptr<Database> db;

    StatPusherTest() : ServerTest(GetParam()) {}

    // A skip here keeps the test body from running, so Begin is not called and host and db stay
    // null.
    void SetUp() override {
        if (GetParam() == Store::Postgres && !TestPostgres::ClusterRunning()) {
            GTEST_SKIP() << "no test PostgreSQL cluster (CTest starts one)";
        }
    }

    // Called by the tests rather than by SetUp, because the password the device uses differs
    // between them. The database and the step host need the device, so they are created after it.
    void Begin(const std::string& apiPass = Password) {
        StartServerAndDevice(apiPass);
        auto& prefs = sim->Instance->Prefs();
        prefs.SetInt("StatCollectEnabled", 1);
        // The packaged content counts as installed, so that listing the projects installs nothing.
        prefs.SetInt("VersionCode" + guide::AppSettings::GetAppID(true) + "1", 0);
        std::filesystem::create_directories(ProjectDir());
        host = std::make_unique<guide::OwnedStepCaller>();
        db = std::make_unique<Database>("chronalis.db");
    }

    // This body runs before the one of ServerTest, so the steps and the database go while the
    // simulated platform still exists.
    ~StatPusherTest() override {
        host.reset();
        db.reset();
    }

    // Writes a finished viewing. The 4 is the project version that the first test finds again in
    // the uploaded line.
    int View(const std::string& module, int viewedId, int projectId = 1) {
        int id = db->StartStat(module, viewedId, projectId, 4, 0, 1, 0);
        db->EndStat(id);
        return id;
    }

    // One upload, as the shell starts it: the pusher is dropped at once.
    void Push() {
        StatPusher().Run(host->Steps());
        // RunningCount falls to 0 whether the upload succeeded or failed, so the tests check the
        // outcome themselves. A failed ASSERT leaves only Push, not the test that called it.
        ASSERT_TRUE(RunUntil([this] { return host->Steps().RunningCount() == 0; }));
    }

    size_t Unsent() { return db->GetUnsentStats().size(); }
    json Uploads() { return json::parse(server.Get("/control/stats")); }
    // Counts requests, not stored uploads: this tells a device that sent nothing from a server
    // that stored nothing new.
    int SavestatRequests() {
        auto targets = server.ReceivedTargets();
        return static_cast<int>(std::count(targets.begin(), targets.end(), "/api/savestat"));
    }
};

} // namespace

INSTANTIATE_TEST_SUITE_P(Stores, StatPusherTest, ::testing::Values(Store::Sqlite, Store::Postgres),
                         [](const auto& info) { return StoreName(info.param); });

TEST_P(StatPusherTest, AcceptedUploadMarksTheUnsentRowsAndNothingIsSentTwice) {
    Begin();
    View("POI", 5);
    View("CATEGORY", 2);
    // Viewed id 0 means there is no item: the row is left out of the upload, yet marked along with
    // the two others.
    View("POI", 0);
    Push();
    auto uploads = Uploads();
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0]["user"], User);
    EXPECT_EQ(uploads[0]["device"], "sim-device-0001I");
    ASSERT_EQ(uploads[0]["lines"].size(), 2u) << "the row without a viewed item is not sent";
    EXPECT_EQ(uploads[0]["lines"][0][0], "POI");
    EXPECT_EQ(uploads[0]["lines"][0][1], 5);
    EXPECT_EQ(uploads[0]["lines"][0][6], 1) << "opened by number";
    EXPECT_EQ(uploads[0]["lines"][0][9], 4) << "project version";
    EXPECT_EQ(uploads[0]["lines"][1][0], "CATEGORY");
    EXPECT_EQ(Unsent(), 0u) << "every unsent row is marked, the skipped one too";

    // No unsent row is left, so this run ends without a request and the count stays at 1.
    Push();
    EXPECT_EQ(SavestatRequests(), 1) << "nothing left to send";

    sim->Instance->Device().Kind = platform::PlatformKind::Android;
    View("POI", 6);
    Push();
    uploads = Uploads();
    ASSERT_EQ(uploads.size(), 2u);
    EXPECT_EQ(uploads[1]["device"], "sim-device-0001A");
    ASSERT_EQ(uploads[1]["lines"].size(), 1u);
    EXPECT_EQ(uploads[1]["lines"][0][1], 6);
}

TEST_P(StatPusherTest, RefusalsAndFailuresKeepTheRowsForTheNextUpload) {
    Begin();
    View("POI", 5);
    View("POI", 7);
    struct Case {
        std::string Fault;
        std::string Logged;
    };
    // A 200 status alone is not acceptance: the texts "ok" and "" are both refused. In the dropped
    // case the status did arrive, hence code 200 together with a network error.
    std::vector<Case> cases = {
        {R"({"path":"/api/savestat","kind":"answer","text":"ok","times":1})", "StatPusher WWW error: ok"},
        {R"({"path":"/api/savestat","kind":"answer","text":"","times":1})", "StatPusher WWW error: "},
        {R"({"path":"/api/savestat","kind":"status","status":500,"times":1})",
         "StatPusher WWW error! Code:500, Network error: False, HTTP error: True, Message: HTTP/1.1 500"},
        {R"({"path":"/api/savestat","kind":"drop","times":1})",
         "StatPusher WWW error! Code:200, Network error: True, HTTP error: False, Message: "},
    };
    for (const auto& c : cases) {
        server.AddFault(c.Fault);
        // A fresh capture for each case, since the message expected for the empty text is also the
        // beginning of the one logged for "ok".
        platform::LogCapture log;
        Push();
        EXPECT_TRUE(log.Contains(platform::LogLevel::Error, c.Logged)) << c.Fault << "\n" << log.All();
        EXPECT_EQ(Unsent(), 2u) << c.Fault;
    }
    EXPECT_EQ(Uploads().size(), 1u)
        << "the dropped answer's upload was stored; the rows stay unsent all the same";
    // No fault is left, as each was queued for one request. The rows are now marked, while the
    // server still holds a single upload.
    Push();
    EXPECT_EQ(Unsent(), 0u);
    EXPECT_EQ(Uploads().size(), 1u) << "the batch sent again is known to the server";
}

TEST_P(StatPusherTest, AServerThatDoesNotAnswerWithinTenSecondsIsANetworkError) {
    Begin();
    View("POI", 5);
    server.AddFault(R"({"path":"/api/savestat","kind":"no-answer","times":1})");
    platform::LogCapture log;
    // Started directly, because Push would run past the time limit without a chance to look in
    // between.
    StatPusher().Run(host->Steps());
    RunUntil([this] { return SavestatRequests() == 1; });
    // 9 simulated seconds stay below the limit of ten; the next 1.5 make 10.5 and pass it. The
    // frames spent waiting for the request come on top.
    sim->RunSeconds(9);
    EXPECT_EQ(host->Steps().RunningCount(), 1u) << "still waiting before the limit";
    sim->RunSeconds(1.5);
    EXPECT_EQ(host->Steps().RunningCount(), 0u);
    // Code 0, as no status arrived at all, unlike the 200 of a dropped answer.
    EXPECT_TRUE(log.Contains(
        "StatPusher WWW error! Code:0, Network error: True, HTTP error: False, Message: Request timeout"));
    EXPECT_EQ(Unsent(), 1u);
    Push();
    EXPECT_EQ(Unsent(), 0u);
}

TEST_P(StatPusherTest, TheServerRefusesAWrongPassword) {
    // No fault is queued here: the 401 is the server's own answer to a password that differs from
    // the account's.
    Begin("ffffffffffffffffffffffffffffffff");
    View("POI", 5);
    platform::LogCapture log;
    Push();
    EXPECT_TRUE(log.Contains("StatPusher WWW error! Code:401, Network error: False, HTTP error: True"));
    EXPECT_EQ(Unsent(), 1u);
    EXPECT_TRUE(Uploads().empty());
}

TEST_P(StatPusherTest, NothingIsSentWithoutConsentOrWithoutNetwork) {
    Begin();
    View("POI", 5);
    sim->Instance->Prefs().SetInt("StatCollectEnabled", 0);
    Push();
    // Set offline before consent is given back, so each of the two uploads lacks exactly one
    // condition: first the consent, then the network.
    reachability->Set(platform::NetworkState::Offline);
    sim->Instance->Prefs().SetInt("StatCollectEnabled", 1);
    platform::LogCapture log;
    Push();
    EXPECT_TRUE(log.Contains(platform::LogLevel::Error, "StatPusher error: No internet!"));
    EXPECT_EQ(SavestatRequests(), 0);
    EXPECT_EQ(Unsent(), 1u);
}

TEST_P(StatPusherTest, RowsWithoutAProject) {
    Begin();
    // Both rows have viewed id 0, so no row names a project to send for. Nothing is requested, and
    // unlike rows skipped beside a real one, these stay unsent.
    View("POI", 0);
    View("CATEGORY", 0);
    platform::LogCapture log;
    Push();
    EXPECT_TRUE(log.Contains(platform::LogLevel::Error,
                             "StatPusher error: can not get any project to send the statistics."));
    EXPECT_EQ(SavestatRequests(), 0);
    EXPECT_EQ(Unsent(), 2u);

    // Rows of a project that is not active stay unsent and are logged; the upload goes on with
    // the others and the guide keeps running.
    View("POI", 8, 99);
    View("POI", 9, 1);
    // Four rows are unsent now: two without an item, one of project 99 and one of project 1. Only
    // the last is sent, three get marked, and the one of project 99 remains.
    Push();
    EXPECT_TRUE(log.Contains(platform::LogLevel::Warning, "project #99, which is not an active project"));
    EXPECT_FALSE(sim->Instance->QuitRequested());
    auto uploads = Uploads();
    ASSERT_EQ(uploads.size(), 1u);
    ASSERT_EQ(uploads[0]["lines"].size(), 1u);
    EXPECT_EQ(uploads[0]["lines"][0][1], 9);
    auto unsent = db->GetUnsentStats();
    ASSERT_EQ(unsent.size(), 1u) << "the two rows without a viewed item went with the upload";
    EXPECT_EQ(unsent[0].ProjectId, 99);

    // The first upload of this test logged the same error, so without clearing, the check below
    // would pass on the old entry.
    log.Clear();
    Push();
    EXPECT_TRUE(log.Contains(platform::LogLevel::Error, "can not get any project"));
    EXPECT_FALSE(sim->Instance->QuitRequested());
    EXPECT_EQ(SavestatRequests(), 1);
    EXPECT_EQ(Unsent(), 1u);
}

TEST_P(StatPusherTest, RowsWrittenWhileTheUploadIsOnItsWayGoWithTheNextOne) {
    Begin();
    int first = View("POI", 5);
    int open = db->StartStat("POI", 6, 1, 4, 0, 0, 0); // a viewing still open when sent
    // The server stores the upload at once and answers late.
    server.AddFault(R"({"path":"/api/savestat","kind":"delay","ms":400,"times":1})");
    StatPusher().Run(host->Steps());
    // The stored upload shows up while its answer is held back for 400 ms. What is written from
    // here on comes after the batch was put together but before its rows are marked.
    ASSERT_TRUE(RunUntil([this] { return Uploads().size() == 1; }));
    int later = View("CATEGORY", 3);
    db->EndStat(open);
    ASSERT_TRUE(RunUntil([this] { return host->Steps().RunningCount() == 0; }));

    auto unsent = db->GetUnsentStats();
    // Marking covers the rows that were sent, not all that are unsent when the answer arrives;
    // otherwise the later row would be lost.
    ASSERT_EQ(unsent.size(), 1u);
    EXPECT_EQ(unsent[0].Id, later);
    EXPECT_EQ(db->GetStat(first).Uploaded, 1);
    // The row was sent with no end. Writing the whole row back as it was sent would reset the end
    // to 0.
    EXPECT_NE(db->GetStat(open).End, 0) << "marking keeps the end written meanwhile";

    Push();
    EXPECT_EQ(Unsent(), 0u);
    auto uploads = Uploads();
    ASSERT_EQ(uploads.size(), 2u);
    ASSERT_EQ(uploads[0]["lines"].size(), 2u);
    ASSERT_EQ(uploads[1]["lines"].size(), 1u) << "each row is sent exactly once";
    EXPECT_EQ(uploads[1]["lines"][0][0], "CATEGORY");
}

TEST_P(StatPusherTest, ABatchWhoseAnswerWasLostGoesAgainAloneAndIsStoredOnce) {
    Begin();
    int first = View("POI", 5);
    View("POI", 7);
    // Stored, but the answer never arrives whole.
    server.AddFault(R"({"path":"/api/savestat","kind":"drop","times":1})");
    Push();
    ASSERT_EQ(Unsent(), 2u);
    auto uploads = Uploads();
    ASSERT_EQ(uploads.size(), 1u);
    // Kept to compare later: the batch id is how the server recognises a repeated upload.
    const std::string batch = uploads[0]["batch"];
    EXPECT_EQ(batch.size(), 32u) << batch;

    // This row must stay out of the repeated batch. The server does not store a known batch again,
    // so a row added to it would be marked without having been stored.
    int later = View("CATEGORY", 3);
    Push();
    uploads = Uploads();
    ASSERT_EQ(uploads.size(), 1u) << "the same batch again: stored once";
    EXPECT_EQ(db->GetStat(first).Uploaded, 1);
    auto unsent = db->GetUnsentStats();
    ASSERT_EQ(unsent.size(), 1u) << "the row written after the first try waits for the next upload";
    EXPECT_EQ(unsent[0].Id, later);

    Push();
    uploads = Uploads();
    ASSERT_EQ(uploads.size(), 2u);
    // With the old batch settled, the remaining row goes out under a new id.
    EXPECT_NE(uploads[1]["batch"], batch);
    ASSERT_EQ(uploads[1]["lines"].size(), 1u);
    EXPECT_EQ(uploads[1]["lines"][0][0], "CATEGORY");
    EXPECT_EQ(Unsent(), 0u);
}

// Server processes share a PostgreSQL database only.
class StatPusherReplicaTest : public StatPusherTest {};
// Only the tests declared for StatPusherReplicaTest run in this suite; those of the base class are
// not repeated.
INSTANTIATE_TEST_SUITE_P(Stores, StatPusherReplicaTest, ::testing::Values(Store::Postgres),
                         [](const auto& info) { return StoreName(info.param); });

TEST_P(StatPusherReplicaTest,
       AServerKilledMidUploadStoresNothingAndAnotherOnTheSameDatabaseStoresTheBatchOnce) {
    Begin();
    View("POI", 5);
    View("CATEGORY", 2);
    GuideServerProcess other(GuideServerProcess::SharingWith{server});
    other.Start();

    // Changes a copy of the current settings, so the app id and the edition's password stay as
    // Begin set them.
    auto pointDeviceAt = [](const GuideServerProcess& target) {
        guide::SiteSettings settings = guide::SiteSettings::Current();
        settings.ServerUrl = target.BaseUrl();
        guide::SiteSettings::Set(settings);
        guide::AppSettings::Reset();
    };
    // Counts the other sessions of this database that are inside a transaction. The query runs in
    // one itself, so its own backend is left out.
    auto openTransactions = [&] {
        return guide::server::PgConnection(server.Database())
            .Exec("SELECT COUNT(*) FROM pg_stat_activity WHERE xact_start IS NOT NULL"
                  " AND datname = current_database() AND pid <> pg_backend_pid()")
            .Int64(0, 0);
    };

    // The upload's transaction is open when the process dies.
    server.AddFault(R"({"path":"/api/savestat","kind":"hold-commit","ms":5000,"times":1})");
    StatPusher().Run(host->Steps());
    // The commit is held for 5000 ms, which leaves time to see the open transaction and kill the
    // server before it ends.
    ASSERT_TRUE(RunUntil([&] { return openTransactions() == 1; }));
    server.Kill();
    ASSERT_TRUE(RunUntil([this] { return host->Steps().RunningCount() == 0; }));
    // Asked of the other process, since the first one is dead; both read the same database.
    EXPECT_EQ(other.StoredUploads(), 0) << "nothing of the upload is stored";
    EXPECT_EQ(Unsent(), 2u);
    // PostgreSQL rolls back once it notices the lost connection, which can take a moment, so this
    // is waited for.
    EXPECT_TRUE(RunUntil([&] { return openTransactions() == 0; })) << "the transaction was rolled back";

    // The same batch again, now stored but its answer lost, then through the other process.
    server.Start();
    pointDeviceAt(server);
    server.AddFault(R"({"path":"/api/savestat","kind":"drop","times":1})");
    Push();
    EXPECT_EQ(other.StoredUploads(), 1);
    EXPECT_EQ(Unsent(), 2u);
    pointDeviceAt(other);
    // The second process has not received this batch before, but finds it in the shared database.
    // It accepts the upload without storing it twice, and the device marks its two rows.
    Push();
    EXPECT_EQ(Unsent(), 0u);
    auto uploads = json::parse(other.Get("/control/stats"));
    ASSERT_EQ(uploads.size(), 1u) << "stored once";
    EXPECT_EQ(uploads[0]["lines"].size(), 2u);
}
