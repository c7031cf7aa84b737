/*
 * Runs a real guide-server for each test and judges it from outside: by its HTTP answers, its
 * files and log, the exit codes of its program, and the uploads it lists at /control/stats. The
 * parameterized tests share one fixture, which builds a server on the store under test; the others
 * build their own, for behavior that belongs to SQLite or PostgreSQL alone. The usual order is
 * accounts and archives first, then Start, then requests. Where the log or the stored accounts are
 * read, Stop comes before. Tests of refused requests also count the stored uploads afterwards,
 * since a right status alone would not show that nothing was kept.
 */
#include "app/net/CryptService.h"
#include "platform/core/Hash.h"
#include "platform/net/FormEncoding.h"
#include "platform/storage/SqliteDatabase.h"
#include "tests/e2e/GuideServerProcess.h"
#include "tests/e2e/RawClient.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

using namespace std::chrono_literals;

using namespace testing_support;

namespace {

// Binary mode keeps the bytes as they are on disk, so that archives can be compared with
// downloads. A file that cannot be opened gives an empty string and no error, so a check that some
// text is absent needs another one that the file has content.
std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// The server on its own, spoken to with a plain client, on each store.
class GuideServerTest : public ::testing::TestWithParam<Store> {
protected:
    static constexpr const char* Password = "c0ffeec0ffeec0ffeec0ffeec0ffee00";
    // Built before SetUp runs, so the object exists even for a test that is then skipped. The
    // process itself begins with Start, which leaves each test room to add accounts and choose
    // options first.
    GuideServerProcess server{GetParam()};

    // A skip in SetUp keeps the test body from running, so without a cluster the PostgreSQL half
    // is reported as skipped and the SQLite half still runs.
    void SetUp() override {
        if (GetParam() == Store::Postgres && !TestPostgres::ClusterRunning()) {
            GTEST_SKIP() << "no test PostgreSQL cluster (CTest starts one)";
        }
    }

    // Gives the whole header line, name included, as Send takes it. The password comes first
    // because tests vary it most: Token("wrong") is still the user "editor".
    static std::string Token(const std::string& password = Password, const std::string& user = "editor") {
        return "LoginToken: Basic " + platform::Base64Encode(user + ":" + password);
    }
};

} // namespace

// What only a shared PostgreSQL database does.
class GuideServerPostgresTest : public ::testing::Test {
protected:
    // The fixture holds no server; the tests make theirs in the body, which is reached only when
    // the cluster runs.
    void SetUp() override {
        if (!TestPostgres::ClusterRunning()) {
            GTEST_SKIP() << "no test PostgreSQL cluster (CTest starts one)";
        }
    }
};

// Each TEST_P of this suite runs once per store. The name of the store becomes part of the test
// name, so it must stay unique and made of characters GoogleTest accepts there.
INSTANTIATE_TEST_SUITE_P(Stores, GuideServerTest, ::testing::Values(Store::Sqlite, Store::Postgres),
                         [](const auto& info) { return StoreName(info.param); });

TEST_P(GuideServerTest, ServesOnlyListedArchives) {
    server.AddUser("editor", "museum", Password);
    // The blank in the name makes the test cover unescaping: the file "a b.zip" is asked for as
    // "a%20b.zip".
    server.AddArchive("museum", 2, "a b.zip", {{"x.txt", "x"}});
    server.AddRawFile("museum", 2, "notes.txt", "not an archive");
    server.Start();
    auto listed = server.Send("GET", "/files/museum/2/a%20b.zip");
    EXPECT_EQ(listed.Status, 200);
    EXPECT_EQ(listed.Body, ReadFile(server.Root() / "projects/museum/2/a b.zip"));
    // The list holds a file that exists but is no archive, climbs out of the folder with plain and
    // escaped slashes, ".." as the project, a version that is no number, a path going on past the
    // archive, and the server's own files. The last one names a real archive through an escaped
    // "./" and must not be found either. Send passes paths on unchanged, so the dots do reach the
    // server.
    for (const char* path :
         {"/files/museum/2/notes.txt", "/files/museum/2/..%2F..%2F..%2Fusers",
          "/files/museum/2/../../../users", "/files/%2E%2E/2/a%20b.zip", "/files/museum/x/a%20b.zip",
          "/files/museum/2/a%20b.zip/x", "/users", "/stats.db", "/files/museum/2/.%2Fa%20b.zip"}) {
        EXPECT_EQ(server.Send("GET", path).Status, 404) << path;
    }
    // Paths that exist but are asked with the wrong method give 405, which tells them apart from
    // the unknown ones above.
    EXPECT_EQ(server.Send("POST", "/files/museum/2/a%20b.zip").Status, 405);
    EXPECT_EQ(server.Send("GET", "/api/checkversion").Status, 405);
}

TEST_P(GuideServerTest, ChecksTheTokenAndTheForm) {
    server.AddUser("editor", "museum", Password);
    server.AddArchive("museum", 4, "a.zip", {{"x.txt", "x"}});
    server.Start();
    // The newest archive is version 4, so a device at 3 hears "1" for an update and a device at 4
    // hears "0".
    EXPECT_EQ(server.Send("POST", "/api/checkversion", "version=3", {Token()}).Body, "1");
    EXPECT_EQ(server.Send("POST", "/api/checkversion", "version=4", {Token()}).Body, "0");
    auto list = server.Send("POST", "/api/getupdate", "version=3", {Token()});
    // The update list comes encrypted, so it must be decrypted with the update list secret before
    // it can be parsed as JSON.
    auto decoded = nlohmann::json::parse(
        guide::CryptService::DecryptFromNum(guide::CryptService::UpdateListSecret, list.Body));
    EXPECT_EQ(decoded["newVersion"], 4);
    EXPECT_EQ(decoded["fileList"], nlohmann::json::array({"/files/museum/4/a.zip"}));
    EXPECT_EQ(decoded["fileCount"], 1);

    // In turn: a known user with a wrong password, text that is not Base64, a header without the
    // Basic scheme, and a well-formed token of an unknown user. The answer is 401 for each, so it
    // does not tell which part was wrong.
    for (const auto& header :
         std::vector<std::string>{Token("wrong"), "LoginToken: Basic !!!", "LoginToken: editor",
                                  "LoginToken: Basic " + platform::Base64Encode("nobody:x")}) {
        EXPECT_EQ(server.Send("POST", "/api/checkversion", "version=3", {header}).Status, 401) << header;
    }
    EXPECT_EQ(server.Send("POST", "/api/checkversion", "version=3").Status, 401);
    // Here the token is good and the form is not, hence 400 and not 401.
    EXPECT_EQ(server.Send("POST", "/api/checkversion", "version=three", {Token()}).Status, 400);

    struct Case {
        std::string Body;
        long Status;
    };
    // Unescaped, the good line is "POI,1,2,3,1,0,0,0,1,4", ten fields. The others each break one
    // thing: too few fields, a letter in the last number, a closing bar that leaves an empty
    // second line, no device, and an escape that is not hexadecimal.
    for (const auto& c : std::vector<Case>{{"s=POI%2C1%2C2%2C3%2C1%2C0%2C0%2C0%2C1%2C4&d=devA", 200},
                                           {"s=POI%2C1%2C2&d=devA", 400},
                                           {"s=POI%2C1%2C2%2C3%2C1%2C0%2C0%2C0%2C1%2Cx&d=devA", 400},
                                           {"s=POI%2C1%2C2%2C3%2C1%2C0%2C0%2C0%2C1%2C4%7C&d=devA", 400},
                                           {"s=POI%2C1%2C2%2C3%2C1%2C0%2C0%2C0%2C1%2C4", 400},
                                           {"s=%zz&d=devA", 400}}) {
        EXPECT_EQ(server.Send("POST", "/api/savestat", c.Body, {Token()}).Status, c.Status) << c.Body;
    }
    EXPECT_EQ(server.StoredUploads(), 1) << "refused uploads store nothing";
}

TEST_P(GuideServerTest, PasswordsAndTokensStayOutOfFilesAndLogs) {
    server.AddUser("editor", "museum", Password);
    // Adding the same user again replaces the password, so neither the old nor the new one may
    // show up in what is stored.
    server.AddUser("editor", "museum", "another-password-entirely");
    server.Start(true);
    EXPECT_EQ(server.Send("POST", "/api/checkversion", "version=1", {Token()}).Status, 401)
        << "the replaced password no longer opens the account";
    EXPECT_EQ(
        server.Send("POST", "/api/checkversion", "version=1", {Token("another-password-entirely")}).Status,
        200);
    // Once the process has ended nothing more is written, so the accounts and the log are read in
    // their final state.
    server.Stop();
    std::string users = server.StoredAccounts();
    EXPECT_EQ(users.find(Password), std::string::npos);
    EXPECT_EQ(users.find("another-password-entirely"), std::string::npos);
    // Proves that the account text was really read and holds a hash. Without this, the two checks
    // above would also pass on an empty string. The search for the "200" line does the same for
    // the log.
    EXPECT_NE(users.find("editor museum pbkdf2-sha256$"), std::string::npos);
    std::string log = ReadFile(server.AccessLog());
    EXPECT_NE(log.find("POST /api/checkversion -> 200"), std::string::npos) << log;
    EXPECT_EQ(log.find("Basic"), std::string::npos) << log;
    EXPECT_EQ(log.find(platform::Base64Encode("editor:another-password-entirely")), std::string::npos) << log;
}

// The users file beside the SQLite store; PostgreSQL keeps the accounts in its database
// (GuideServerPostgresTest).
using GuideServerUsersFileTest = GuideServerTest;
// The alias gives these tests a suite name of their own, so they can be instantiated for SQLite
// alone while using the same fixture.
INSTANTIATE_TEST_SUITE_P(Stores, GuideServerUsersFileTest, ::testing::Values(Store::Sqlite),
                         [](const auto& info) { return StoreName(info.param); });

TEST_P(GuideServerUsersFileTest, SeesAccountChangesWithoutARestartAndTimestampsItsLog) {
    server.AddUser("editor", "museum", "first-password");
    server.AddArchive("museum", 4, "a.zip", {{"x.txt", "x"}});
    server.Start(true);
    // Token() carries Password, which the account does not have yet. The same request succeeds
    // after the next AddUser, with no restart between.
    EXPECT_EQ(server.Send("POST", "/api/checkversion", "version=3", {Token()}).Status, 401);
    server.AddUser("editor", "museum", Password);
    EXPECT_EQ(server.Send("POST", "/api/checkversion", "version=3", {Token()}).Body, "1");
    EXPECT_EQ(server.Send("POST", "/api/checkversion", "version=3", {Token("first-password")}).Status, 401);
    // A changed file that cannot be read keeps the accounts read before.
    std::ofstream(server.Root() / "users", std::ios::app) << "broken line\n";
    // The valid token still works although the users file now ends in a line that cannot be
    // parsed; one bad edit must not lock every device out. The log has to mention it, which is
    // checked at the end.
    EXPECT_EQ(server.Send("POST", "/api/checkversion", "version=3", {Token()}).Body, "1");
    server.Stop();
    const std::string log = ReadFile(server.AccessLog());
    // The time stands directly before the request, in UTC with milliseconds, as in
    // 2023-11-14T00:00:00.000Z.
    EXPECT_TRUE(std::regex_search(
        log, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z POST /api/checkversion -> 200)")))
        << log;
    EXPECT_NE(log.find("the changed accounts file cannot be read"), std::string::npos) << log;
}

// Fills a body to just under a limit of 2000 bytes, checks that it is stored in full, then goes
// over the limit in several ways. The count of uploads at the end shows that the refused ones left
// nothing behind.
TEST_P(GuideServerTest, StatisticsBodiesAboveTheLimitAreRefusedAndThoseWithinAreStoredLineByLine) {
    server.AddUser("editor", "museum", Password);
    server.Start(false, {"--max-stat-bytes", "2000"});
    std::string lines;
    int count = 0;
    while (true) {
        std::string line = std::string(count % 2 ? "POI" : "CATEGORY x") + "," + std::to_string(count) +
                           ",1700000000,1700000060,60,0," + std::to_string(count % 3) + ",0,1,4";
        std::string next = lines + (lines.empty() ? "" : "|") + line;
        // The limit applies to the encoded body, where each comma takes three bytes, so the size
        // is measured after encoding. The line that would cross 2000 is left out and not counted.
        if (platform::FormEncode({{"s", next}, {"d", "dev-1A"}}).size() > 2000) {
            break;
        }
        lines = next;
        ++count;
    }
    std::string body = platform::FormEncode({{"s", lines}, {"d", "dev-1A"}});
    // One more encoded line takes less than 100 bytes, so a full body must lie between 1900 and
    // 2000. A shorter one would not test the limit closely, and the padding further down relies on
    // this too.
    ASSERT_LE(body.size(), 2000u);
    ASSERT_GT(body.size(), 1900u);
    auto stored = server.Send("POST", "/api/savestat", body, {Token()});
    EXPECT_EQ(stored.Status, 200) << stored.Body;
    auto uploads = nlohmann::json::parse(server.Get("/control/stats"));
    ASSERT_EQ(uploads.size(), 1u);
    ASSERT_EQ(uploads[0]["lines"].size(), static_cast<size_t>(count));
    EXPECT_EQ(uploads[0]["lines"][0][0], "CATEGORY x") << "\"+\" is a blank";
    // The last line has its own number in the second field, so none was lost, doubled or moved.
    EXPECT_EQ(uploads[0]["lines"][count - 1][1], count - 1);
    EXPECT_EQ(uploads[0]["device"], "dev-1A");

    // Literal and escaped bars separate lines alike; one bad line refuses the upload whole.
    EXPECT_EQ(server
                  .Send("POST", "/api/savestat",
                        "s=POI,1,2,3,1,0,0,0,1,4|POI,2,2,3,1,0,0,0,1,4%7CPOI,3,2,3,1,0,0,0,1,4&d=x",
                        {Token()})
                  .Status,
              200);
    // The first line is good and the second has two fields. The message counts lines from 1, and
    // the first line must not be stored on its own.
    auto refused = server.Send("POST", "/api/savestat", "s=POI,1,2,3,1,0,0,0,1,4%7CPOI,2&d=x", {Token()});
    EXPECT_EQ(refused.Status, 400);
    EXPECT_EQ(refused.Body, "Malformed statistics line 2\n");
    uploads = nlohmann::json::parse(server.Get("/control/stats"));
    // Two uploads: the long one and the one with three lines. The refused one is absent.
    ASSERT_EQ(uploads.size(), 2u);
    EXPECT_EQ(uploads[1]["lines"].size(), 3u);

    // The body has more than 1900 bytes and "&pad=" with its letters adds 105, which takes it past
    // 2000. Apart from its length the form is the accepted one.
    EXPECT_EQ(server.Send("POST", "/api/savestat", body + "&pad=" + std::string(100, 'a'), {Token()}).Status,
              413);
    EXPECT_EQ(server.Send("POST", "/api/checkversion", "version=1&pad=" + std::string(70000, 'a'), {Token()})
                  .Status,
              413);
    // A client that waits for "100 Continue" hears 413 before it sends the body.
    RawClient client(server.Port());
    // Only the header goes out, announcing 60,000,000 bytes. A server that waited for the body
    // before judging its length could not answer here.
    ASSERT_TRUE(client.Send("POST /api/savestat HTTP/1.1\r\nHost: x\r\n" + Token() +
                            "\r\nExpect: 100-continue\r\nContent-Length: 60000000\r\n\r\n"));
    EXPECT_EQ(StatusOf(client.ReadAnswer(5s)), 413);
    EXPECT_EQ(nlohmann::json::parse(server.Get("/control/stats")).size(), 2u);
}

TEST_P(GuideServerTest, ABatchIsStoredOnceAndUploadsWithoutOneEachTime) {
    server.AddUser("editor", "museum", Password);
    server.Start();
    const std::string lines = "s=POI%2C1%2C2%2C3%2C1%2C0%2C0%2C0%2C1%2C4";
    struct Case {
        std::string Form;
        long Status;
        int StoredAfter;
    };
    // The cases build on each other: StoredAfter is the running total, so they must stay in this
    // order. A batch is known by device and id together, which is why "otherA" may use "batch-1"
    // again.
    const Case cases[] = {
        {lines + "&d=devA&b=batch-1", 200, 1},
        {lines + "&d=devA&b=batch-1", 200, 1},      // sent again: answered, not stored
        {"s=POI%2C1%2C2&d=devA&b=batch-1", 400, 1}, // malformed lines are refused all the same
        {lines + "&d=otherA&b=batch-1", 200, 2},    // another device's batch of that name
        {lines + "&d=devA&b=batch-2", 200, 3},
        {lines + "&d=devA", 200, 4}, // the original form: stored each time
        {lines + "&d=devA", 200, 5},
        {lines + "&d=devA&b=", 400, 5}, // an empty or odd id is malformed
        {lines + "&d=devA&b=a%20b", 400, 5},
        {lines + "&d=devA&b=" + std::string(129, 'x'), 400, 5},
    };
    for (const auto& c : cases) {
        auto answer = server.Send("POST", "/api/savestat", c.Form, {Token()});
        EXPECT_EQ(answer.Status, c.Status) << c.Form << " " << answer.Body;
        // Counting after each case shows which one stored too much or too little; a total at the
        // end would not.
        EXPECT_EQ(server.StoredUploads(), c.StoredAfter) << c.Form;
    }
    auto uploads = nlohmann::json::parse(server.Get("/control/stats"));
    // Stored uploads are listed in order of arrival: devA with batch-1, otherA with batch-1, devA
    // with batch-2, then the first without an id. So index 3 is that one, and its batch reads as
    // empty text.
    EXPECT_EQ(uploads[0]["batch"], "batch-1");
    EXPECT_EQ(uploads[3]["batch"], "");
}

TEST_P(GuideServerTest, ModuleTextsAreKeptExactlyAndTextNoStoreCanKeepIsRefused) {
    server.AddUser("editor", "museum", Password);
    server.Start();
    // Quotes and backslashes mean something in JSON, and with braces and the word NULL also in
    // PostgreSQL array text, so a missing escape on the way would change this module. The letter
    // outside ASCII takes two bytes in UTF-8. A comma or a bar cannot be used here, as they
    // separate fields and lines.
    const std::string kept = "a\"b\\c{d} \xc5\x91 NULL";
    auto form =
        platform::FormEncode({{"s", kept + ",1,2,3,1,0,0,0,1,4|POI,2,2,3,1,0,0,0,1,4"}, {"d", "devA"}});
    ASSERT_EQ(server.Send("POST", "/api/savestat", form, {Token()}).Status, 200);
    for (const char* module :
         {"%FF", "a%00b", "%C0%AF", "%ED%A0%80"}) { // not UTF-8, NUL, overlong, surrogate
        // The form is put together by hand because the module texts are escaped already;
        // FormEncode would turn "%FF" into "%25FF", which is harmless text.
        auto refused = server.Send("POST", "/api/savestat",
                                   std::string("s=") + module + "%2C1%2C2%2C3%2C1%2C0%2C0%2C0%2C1%2C4&d=devA",
                                   {Token()});
        EXPECT_EQ(refused.Status, 400) << module;
        EXPECT_EQ(refused.Body, "Malformed statistics line 1\n") << module;
    }
    auto uploads = nlohmann::json::parse(server.Get("/control/stats"));
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0]["lines"][0][0], kept);
    EXPECT_EQ(uploads[0]["lines"][1][0], "POI");
}

// Uploads known lines for two projects over two days, then runs the program's "stats" command as a
// separate process while the server is still up, and compares whole tables so that sums, order and
// quoting are all covered.
TEST_P(GuideServerTest, StatisticsExportPerProjectAndDay) {
    server.AddUser("editor", "museum", Password);
    server.AddUser("castle-editor", "castle", Password);
    server.Start();
    // Day 19675 is 2023-11-14 (1,699,920,000 s); 19676 the day after.
    const std::vector<std::pair<std::string, std::string>> uploads = {
        {"editor", "POI,5,1699920000,1699920060,60,1,0,0,1,4|POI,5,1699930000,1699930030,30,0,1,0,1,4|"
                   "CATEGORY,2,1699940000,1699940010,10,0,0,0,1,4"},
        {"editor", "POI,6,1700006400,1700006500,100,0,1,0,1,4|POI,7,1700006400,1700006400,-5,0,0,0,1,4"},
        {"castle-editor", "=HYPERLINK(\"x\"),1,1699920000,1699920005,5,0,0,0,1,1"},
    };
    int device = 0;
    for (const auto& [user, lines] : uploads) {
        // The device alternates: dev0A, dev1A, dev0A. Each project therefore has one device on
        // each of its days, although dev0A appears in both projects.
        auto form = platform::FormEncode({{"s", lines}, {"d", "dev" + std::to_string(device++ % 2) + "A"}});
        ASSERT_EQ(server.Send("POST", "/api/savestat", form, {Token(Password, user)}).Status, 200) << lines;
    }
    // The command must read the store the server writes: the root folder for SQLite, the database
    // address for PostgreSQL.
    std::vector<std::string> source = {"--root", server.Root().string()};
    if (!server.Database().empty()) {
        source = {"--database", server.Database()};
    }
    // Returns standard output alone, so a message on standard error cannot mix with the table. It
    // expects exit code 0, which is why the refused options below do not go through it.
    auto run = [&](std::vector<std::string> options) {
        std::vector<std::string> args = {"stats"};
        args.insert(args.end(), source.begin(), source.end());
        args.insert(args.end(), options.begin(), options.end());
        auto result = GuideServerProcess::RunProgram(args);
        EXPECT_EQ(result.ExitCode, 0) << result.All();
        return result.Out;
    };
    // For museum on the 14th, 60 + 30 + 10 gives 100 seconds over three views. On the 15th there
    // are two views, but the time of -5 counts as 0, so the sum stays 100 and not 95.
    EXPECT_EQ(run({}), "project,day,views,viewSeconds,qrOpens,numberOpens,devices\n"
                       "castle,2023-11-14,1,5,0,0,1\n"
                       "museum,2023-11-14,3,100,1,1,1\n"
                       "museum,2023-11-15,2,100,0,1,1\n");
    // Both ends of the range belong to it: the same day as --from and --to gives that day.
    EXPECT_EQ(run({"--project", "museum", "--from", "2023-11-15", "--to", "2023-11-15"}),
              "project,day,views,viewSeconds,qrOpens,numberOpens,devices\n"
              "museum,2023-11-15,2,100,0,1,1\n");
    // The module begins with "=", so an apostrophe is put before it. The field is quoted because
    // it contains quotes, and those are doubled.
    EXPECT_EQ(run({"--project", "castle", "--items"}),
              "project,day,module,viewedId,views,viewSeconds,qrOpens,numberOpens,devices\n"
              "castle,2023-11-14,\"'=HYPERLINK(\"\"x\"\")\",1,1,5,0,0,1\n")
        << "a module text that a spreadsheet would run stays text";
    // With only an end day, the first day remains: castle's one item, then museum's CATEGORY 2 and
    // POI 5. The two views of POI 5 make one row, hence three rows and not four.
    auto json = nlohmann::json::parse(run({"--format", "json", "--items", "--to", "2023-11-14"}));
    ASSERT_EQ(json.size(), 3u);
    EXPECT_EQ(json[1], nlohmann::json::parse(R"({"project":"museum","day":"2023-11-14","module":"CATEGORY",
        "viewedId":2,"views":1,"viewSeconds":10,"qrOpens":0,"numberOpens":0,"devices":1})"));
    EXPECT_EQ(json[2]["views"], 2);

    for (const auto& options : std::vector<std::vector<std::string>>{
             {"--from", "2023-13-01"}, {"--to", "yesterday"}, {"--format", "xml"}}) {
        std::vector<std::string> args = {"stats"};
        args.insert(args.end(), source.begin(), source.end());
        args.insert(args.end(), options.begin(), options.end());
        auto refused = GuideServerProcess::RunProgram(args);
        // Exit code 2 stands for a bad option, and the message must name the option it is about.
        // Month 13 shows that a date is checked beyond its shape.
        EXPECT_EQ(refused.ExitCode, 2) << options[1] << "\n" << refused.All();
        EXPECT_NE(refused.Err.find(options[0]), std::string::npos) << refused.Err;
    }
}

TEST(GuideServerSqliteTest, AStatisticsFileOfTheFirstServerIsTakenOverWithItsUploads) {
    GuideServerProcess server;
    server.AddUser("editor", "museum", "a-password");
    {
        // The tables as the first server made them, without a schema version.
        platform::SqliteDatabase db(server.Root() / "stats.db", platform::SqliteOpenMode::ReadWriteCreate);
        // These tables have no column for a batch id, yet after the start a batch has to be
        // recognized when it is sent again. The row with device "oldI" must survive that change.
        // The block closes the database before the server opens it.
        db.Exec(
            "CREATE TABLE Uploads (Id INTEGER PRIMARY KEY AUTOINCREMENT, ReceivedAt INTEGER NOT NULL,"
            " User TEXT NOT NULL, Project TEXT NOT NULL, Device TEXT NOT NULL, DeviceKind TEXT NOT NULL);"
            "CREATE TABLE StatLines (Id INTEGER PRIMARY KEY AUTOINCREMENT,"
            " UploadId INTEGER NOT NULL REFERENCES Uploads(Id), Module TEXT NOT NULL, ViewedId INTEGER,"
            " Start INTEGER, \"End\" INTEGER, ViewTime INTEGER, QR INTEGER, Number INTEGER, Beacon INTEGER,"
            " ProjectId INTEGER, ProjectVersionCode INTEGER);"
            "INSERT INTO Uploads VALUES (1, 1700000000, 'editor', 'museum', 'oldI', 'I');"
            "INSERT INTO StatLines VALUES (1, 1, 'POI', 9, 1, 2, 1, 0, 0, 0, 1, 3);");
    }
    server.Start();
    const std::string token = "LoginToken: Basic " + platform::Base64Encode("editor:a-password");
    // The same batch goes out twice and is answered 200 both times, but stored once. With the old
    // row that makes two uploads.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(server
                      .Send("POST", "/api/savestat", "s=POI%2C1%2C2%2C3%2C1%2C0%2C0%2C0%2C1%2C4&d=devA&b=x1",
                            {token})
                      .Status,
                  200);
    }
    auto uploads = nlohmann::json::parse(server.Get("/control/stats"));
    ASSERT_EQ(uploads.size(), 2u);
    EXPECT_EQ(uploads[0]["device"], "oldI");
    EXPECT_EQ(uploads[0]["lines"][0][1], 9);
    EXPECT_EQ(uploads[1]["batch"], "x1");
    server.Stop();
    server.Start(); // opening it again changes nothing
    EXPECT_EQ(server.StoredUploads(), 2);
}

TEST_F(GuideServerPostgresTest, AccountChangesReachARunningServerAndAnOldPasswordStopsAtOnce) {
    GuideServerProcess server(Store::Postgres);
    server.AddUser("editor", "museum", "first-password");
    server.AddArchive("museum", 2, "a.zip", {{"x.txt", "x"}});
    server.Start();
    // The newest archive is version 2, so a device at version 1 gets "1" whenever its account is
    // accepted.
    auto check = [&](const std::string& user, const std::string& password) {
        return server.Send("POST", "/api/checkversion", "version=1",
                           {"LoginToken: Basic " + platform::Base64Encode(user + ":" + password)});
    };
    EXPECT_EQ(check("editor", "first-password").Body, "1");
    EXPECT_EQ(check("editor", "first-password").Body, "1") << "a remembered token";
    server.AddUser("editor", "museum", "second-password");
    server.AddUser("newcomer", "museum", "third-password");
    // The server has accepted this very token twice before, so what it remembers of a token must
    // not outlive the password.
    EXPECT_EQ(check("editor", "first-password").Status, 401);
    EXPECT_EQ(check("editor", "second-password").Body, "1");
    EXPECT_EQ(check("newcomer", "third-password").Body, "1");
    // The role is kept with the account: only a publisher account publishes.
    server.AddUser("anna", "museum", "fourth-password", true);
    // Tells three outcomes apart: 200 for a publisher, 403 for a valid account without that role,
    // and 401 for a wrong login.
    auto status = [&](const std::string& user, const std::string& password) {
        return server
            .Send("POST", "/api/publish/status", "",
                  {"LoginToken: Basic " + platform::Base64Encode(user + ":" + password)})
            .Status;
    };
    EXPECT_EQ(status("anna", "fourth-password"), 200);
    EXPECT_EQ(status("newcomer", "third-password"), 403);
    // The password stays the same and only the role is dropped, as the last argument is false by
    // default. The token is unchanged, so a remembered role would show here as 200.
    server.AddUser("anna", "museum", "fourth-password");
    EXPECT_EQ(status("anna", "fourth-password"), 403) << "a publisher made a device account again";
    // Accounts live in the database; a users file beside it is an operator's mistake.
    auto refused =
        GuideServerProcess::RunProgram({"serve", "--root", server.Root().string(), "--database",
                                        server.Database(), "--users", (server.Root() / "users").string()});
    EXPECT_EQ(refused.ExitCode, 2) << refused.All();
    EXPECT_NE(refused.Err.find("--users"), std::string::npos) << refused.Err;
}

TEST_F(GuideServerPostgresTest, TwoProcessesOnOneDatabaseStoreEveryUploadOnceAndShareTheArchives) {
    GuideServerProcess first(Store::Postgres);
    first.AddUser("editor", "museum", "a-password");
    first.AddArchive("museum", 3, "a.zip", {{"x.txt", "x"}});
    // Made from the first server, so it uses the same database and archives. The account and the
    // archive were added through the first one alone, and the two requests below find them through
    // the second.
    GuideServerProcess second(GuideServerProcess::SharingWith{first});
    first.Start();
    second.Start();
    const std::string token = "LoginToken: Basic " + platform::Base64Encode("editor:a-password");
    EXPECT_EQ(second.Send("POST", "/api/checkversion", "version=2", {token}).Body, "1");
    EXPECT_EQ(second.Send("GET", "/files/museum/3/a.zip").Status, 200);

    // Each batch goes to both processes at once, as a device would send it again through the
    // other one after a lost answer; uploads without a batch id go to one of them.
    constexpr int Batches = 40;
    std::vector<std::thread> senders;
    // Both threads add to it, hence atomic. It counts the answers other than "OK" and is checked
    // once, after the threads have ended.
    std::atomic<int> refused{0};
    for (int who = 0; who < 2; ++who) {
        // The number of the thread is copied because the loop variable changes and is gone while
        // the thread runs. The rest is taken by reference and outlives the threads, which are
        // joined below.
        senders.emplace_back([&, who] {
            GuideServerProcess& server = who == 0 ? first : second;
            for (int i = 0; i < Batches; ++i) {
                std::string lines =
                    "POI," + std::to_string(i) + ",1,2,1,0,0,0,1,4|CATEGORY,1,1,2,1,0,0,0,1,4";
                std::string form =
                    platform::FormEncode({{"s", lines}, {"d", "devA"}, {"b", "b" + std::to_string(i)}});
                // Whichever process comes second with a batch must answer "OK" as well, or a
                // device would go on sending it.
                refused += server.Send("POST", "/api/savestat", form, {token}).Body != "OK";
                // The first thread sends these at i = 0, 4, ... 36 and the second at 1, 5, ... 37:
                // ten each, twenty together, and never for the same i.
                if (i % 4 == who) {
                    form = platform::FormEncode({{"s", lines}, {"d", "devA"}});
                    refused += server.Send("POST", "/api/savestat", form, {token}).Body != "OK";
                }
            }
        });
    }
    for (auto& t : senders) {
        t.join();
    }
    EXPECT_EQ(refused, 0);
    auto uploads = nlohmann::json::parse(first.Get("/control/stats"));
    // 40 batches stored once plus 20 uploads without an id give 60. A batch stored by both
    // processes would raise the number.
    ASSERT_EQ(uploads.size(), static_cast<size_t>(Batches + Batches / 2));
    std::set<std::string> batches;
    for (const auto& upload : uploads) {
        EXPECT_EQ(upload["lines"].size(), 2u) << "every upload whole";
        if (upload["batch"] != "") {
            // The insertion fails for an id that is already in the set, so a doubled batch is
            // reported by name. Uploads without an id are left out, since they may repeat.
            EXPECT_TRUE(batches.insert(upload["batch"]).second) << upload["batch"] << " twice";
        }
    }
    EXPECT_EQ(batches.size(), static_cast<size_t>(Batches));
}
