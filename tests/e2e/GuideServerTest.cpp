#include "app/net/CryptService.h"
#include "platform/core/Hash.h"
#include "tests/e2e/GuideServerProcess.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <regex>
#include <sstream>

using namespace testing_support;

namespace {

std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// The server on its own, spoken to with a plain client.
class GuideServerTest : public ::testing::Test {
protected:
    static constexpr const char* Password = "c0ffeec0ffeec0ffeec0ffeec0ffee00";
    GuideServerProcess server;

    std::string Token(const std::string& password = Password) {
        return "LoginToken: Basic " + platform::Base64Encode(std::string("editor:") + password);
    }
};

} // namespace

TEST_F(GuideServerTest, ServesOnlyListedArchives) {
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

TEST_F(GuideServerTest, ChecksTheTokenAndTheForm) {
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

TEST_F(GuideServerTest, PasswordsAndTokensStayOutOfFilesAndLogs) {
    server.AddUser("editor", "museum", Password);
    server.AddUser("editor", "museum", "another-password-entirely");
    server.Start(true);
    EXPECT_EQ(server.Send("POST", "/api/checkversion", "version=1", {Token()}).Status, 401)
        << "the replaced password no longer opens the account";
    EXPECT_EQ(
        server.Send("POST", "/api/checkversion", "version=1", {Token("another-password-entirely")}).Status,
        200);
    server.Stop();
    std::string users = ReadFile(server.Root() / "users");
    EXPECT_EQ(users.find(Password), std::string::npos);
    EXPECT_EQ(users.find("another-password-entirely"), std::string::npos);
    EXPECT_NE(users.find("editor museum pbkdf2-sha256$"), std::string::npos);
    std::string log = ReadFile(server.AccessLog());
    EXPECT_NE(log.find("POST /api/checkversion -> 200"), std::string::npos) << log;
    EXPECT_EQ(log.find("Basic"), std::string::npos) << log;
    EXPECT_EQ(log.find(platform::Base64Encode("editor:another-password-entirely")), std::string::npos) << log;
}

TEST_F(GuideServerTest, SeesAccountChangesWithoutARestartAndTimestampsItsLog) {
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
