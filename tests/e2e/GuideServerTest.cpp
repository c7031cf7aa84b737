#include "app/net/CryptService.h"
#include "platform/core/Hash.h"
#include "platform/net/FormEncoding.h"
#include "tests/e2e/GuideServerProcess.h"
#include "tests/e2e/RawClient.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <regex>
#include <sstream>

using namespace std::chrono_literals;

using namespace testing_support;

namespace {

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
    GuideServerProcess server{GetParam()};

    void SetUp() override {
        if (GetParam() == Store::Postgres && !TestPostgres::ClusterRunning()) {
            GTEST_SKIP() << "no test PostgreSQL cluster (CTest starts one)";
        }
    }

    static std::string Token(const std::string& password = Password, const std::string& user = "editor") {
        return "LoginToken: Basic " + platform::Base64Encode(user + ":" + password);
    }
};

} // namespace

INSTANTIATE_TEST_SUITE_P(Stores, GuideServerTest, ::testing::Values(Store::Sqlite, Store::Postgres),
                         [](const auto& info) { return StoreName(info.param); });

TEST_P(GuideServerTest, ServesOnlyListedArchives) {
    server.AddUser("editor", "museum", Password);
    server.AddArchive("museum", 2, "a b.zip", {{"x.txt", "x"}});
    server.AddRawFile("museum", 2, "notes.txt", "not an archive");
    server.Start();
    auto listed = server.Send("GET", "/files/museum/2/a%20b.zip");
    EXPECT_EQ(listed.Status, 200);
    EXPECT_EQ(listed.Body, ReadFile(server.Root() / "projects/museum/2/a b.zip"));
    for (const char* path :
         {"/files/museum/2/notes.txt", "/files/museum/2/..%2F..%2F..%2Fusers",
          "/files/museum/2/../../../users", "/files/%2E%2E/2/a%20b.zip", "/files/museum/x/a%20b.zip",
          "/files/museum/2/a%20b.zip/x", "/users", "/stats.db", "/files/museum/2/.%2Fa%20b.zip"}) {
        EXPECT_EQ(server.Send("GET", path).Status, 404) << path;
    }
    EXPECT_EQ(server.Send("POST", "/files/museum/2/a%20b.zip").Status, 405);
    EXPECT_EQ(server.Send("GET", "/api/checkversion").Status, 405);
}

TEST_P(GuideServerTest, ChecksTheTokenAndTheForm) {
    server.AddUser("editor", "museum", Password);
    server.AddArchive("museum", 4, "a.zip", {{"x.txt", "x"}});
    server.Start();
    EXPECT_EQ(server.Send("POST", "/api/checkversion", "version=3", {Token()}).Body, "1");
    EXPECT_EQ(server.Send("POST", "/api/checkversion", "version=4", {Token()}).Body, "0");
    auto list = server.Send("POST", "/api/getupdate", "version=3", {Token()});
    auto decoded = nlohmann::json::parse(
        guide::CryptService::DecryptFromNum(guide::CryptService::UpdateListSecret, list.Body));
    EXPECT_EQ(decoded["newVersion"], 4);
    EXPECT_EQ(decoded["fileList"], nlohmann::json::array({"/files/museum/4/a.zip"}));
    EXPECT_EQ(decoded["fileCount"], 1);

    for (const auto& header :
         std::vector<std::string>{Token("wrong"), "LoginToken: Basic !!!", "LoginToken: editor",
                                  "LoginToken: Basic " + platform::Base64Encode("nobody:x")}) {
        EXPECT_EQ(server.Send("POST", "/api/checkversion", "version=3", {header}).Status, 401) << header;
    }
    EXPECT_EQ(server.Send("POST", "/api/checkversion", "version=3").Status, 401);
    EXPECT_EQ(server.Send("POST", "/api/checkversion", "version=three", {Token()}).Status, 400);

    struct Case {
        std::string Body;
        long Status;
    };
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
    server.AddUser("editor", "museum", "another-password-entirely");
    server.Start(true);
    EXPECT_EQ(server.Send("POST", "/api/checkversion", "version=1", {Token()}).Status, 401)
        << "the replaced password no longer opens the account";
    EXPECT_EQ(
        server.Send("POST", "/api/checkversion", "version=1", {Token("another-password-entirely")}).Status,
        200);
    server.Stop();
    std::string users = server.StoredAccounts();
    EXPECT_EQ(users.find(Password), std::string::npos);
    EXPECT_EQ(users.find("another-password-entirely"), std::string::npos);
    EXPECT_NE(users.find("editor museum pbkdf2-sha256$"), std::string::npos);
    std::string log = ReadFile(server.AccessLog());
    EXPECT_NE(log.find("POST /api/checkversion -> 200"), std::string::npos) << log;
    EXPECT_EQ(log.find("Basic"), std::string::npos) << log;
    EXPECT_EQ(log.find(platform::Base64Encode("editor:another-password-entirely")), std::string::npos) << log;
}

// The users file beside the SQLite store; PostgreSQL keeps the accounts in its database
// (GuideServerPostgresTest).
using GuideServerUsersFileTest = GuideServerTest;
INSTANTIATE_TEST_SUITE_P(Stores, GuideServerUsersFileTest, ::testing::Values(Store::Sqlite),
                         [](const auto& info) { return StoreName(info.param); });

TEST_P(GuideServerUsersFileTest, SeesAccountChangesWithoutARestartAndTimestampsItsLog) {
    server.AddUser("editor", "museum", "first-password");
    server.AddArchive("museum", 4, "a.zip", {{"x.txt", "x"}});
    server.Start(true);
    EXPECT_EQ(server.Send("POST", "/api/checkversion", "version=3", {Token()}).Status, 401);
    server.AddUser("editor", "museum", Password);
    EXPECT_EQ(server.Send("POST", "/api/checkversion", "version=3", {Token()}).Body, "1");
    EXPECT_EQ(server.Send("POST", "/api/checkversion", "version=3", {Token("first-password")}).Status, 401);
    // A changed file that cannot be read keeps the accounts read before.
    std::ofstream(server.Root() / "users", std::ios::app) << "broken line\n";
    EXPECT_EQ(server.Send("POST", "/api/checkversion", "version=3", {Token()}).Body, "1");
    server.Stop();
    const std::string log = ReadFile(server.AccessLog());
    EXPECT_TRUE(std::regex_search(
        log, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z POST /api/checkversion -> 200)")))
        << log;
    EXPECT_NE(log.find("the changed accounts file cannot be read"), std::string::npos) << log;
}

TEST_P(GuideServerTest, StatisticsBodiesAboveTheLimitAreRefusedAndThoseWithinAreStoredLineByLine) {
    server.AddUser("editor", "museum", Password);
    server.Start(false, {"--max-stat-bytes", "2000"});
    std::string lines;
    int count = 0;
    while (true) {
        std::string line = std::string(count % 2 ? "POI" : "CATEGORY x") + "," + std::to_string(count) +
                           ",1700000000,1700000060,60,0," + std::to_string(count % 3) + ",0,1,4";
        std::string next = lines + (lines.empty() ? "" : "|") + line;
        if (platform::FormEncode({{"s", next}, {"d", "dev-1A"}}).size() > 2000) {
            break;
        }
        lines = next;
        ++count;
    }
    std::string body = platform::FormEncode({{"s", lines}, {"d", "dev-1A"}});
    ASSERT_LE(body.size(), 2000u);
    ASSERT_GT(body.size(), 1900u);
    auto stored = server.Send("POST", "/api/savestat", body, {Token()});
    EXPECT_EQ(stored.Status, 200) << stored.Body;
    auto uploads = nlohmann::json::parse(server.Get("/control/stats"));
    ASSERT_EQ(uploads.size(), 1u);
    ASSERT_EQ(uploads[0]["lines"].size(), static_cast<size_t>(count));
    EXPECT_EQ(uploads[0]["lines"][0][0], "CATEGORY x") << "\"+\" is a blank";
    EXPECT_EQ(uploads[0]["lines"][count - 1][1], count - 1);
    EXPECT_EQ(uploads[0]["device"], "dev-1A");

    // Literal and escaped bars separate lines alike; one bad line refuses the upload whole.
    EXPECT_EQ(server
                  .Send("POST", "/api/savestat",
                        "s=POI,1,2,3,1,0,0,0,1,4|POI,2,2,3,1,0,0,0,1,4%7CPOI,3,2,3,1,0,0,0,1,4&d=x",
                        {Token()})
                  .Status,
              200);
    auto refused = server.Send("POST", "/api/savestat", "s=POI,1,2,3,1,0,0,0,1,4%7CPOI,2&d=x", {Token()});
    EXPECT_EQ(refused.Status, 400);
    EXPECT_EQ(refused.Body, "Malformed statistics line 2\n");
    uploads = nlohmann::json::parse(server.Get("/control/stats"));
    ASSERT_EQ(uploads.size(), 2u);
    EXPECT_EQ(uploads[1]["lines"].size(), 3u);

    EXPECT_EQ(server.Send("POST", "/api/savestat", body + "&pad=" + std::string(100, 'a'), {Token()}).Status,
              413);
    EXPECT_EQ(server.Send("POST", "/api/checkversion", "version=1&pad=" + std::string(70000, 'a'), {Token()})
                  .Status,
              413);
    // A client that waits for "100 Continue" hears 413 before it sends the body.
    RawClient client(server.Port());
    ASSERT_TRUE(client.Send("POST /api/savestat HTTP/1.1\r\nHost: x\r\n" + Token() +
                            "\r\nExpect: 100-continue\r\nContent-Length: 60000000\r\n\r\n"));
    EXPECT_EQ(StatusOf(client.ReadAnswer(5s)), 413);
    EXPECT_EQ(nlohmann::json::parse(server.Get("/control/stats")).size(), 2u);
}
