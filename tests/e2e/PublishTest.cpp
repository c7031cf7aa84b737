/*
 * Publishes content to a running guide-server and checks what arrives, both through the
 * guide-content tool, as an editor would, and by direct requests to the publish endpoints. Each
 * test begins with one publisher account, one device account and version 2 on the server. An
 * upload goes through start, part and finish, and becomes a version folder only at the end. The
 * tests therefore compare the folders on disk as well as the answers, and the hash of the
 * published archive with that of a local build.
 */
#include "app/net/CryptService.h"
#include "platform/core/Hash.h"
#include "tests/e2e/GuideServerProcess.h"
#include "tests/tools/ToolRunner.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <regex>

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

constexpr const char* AppId = "hu.tarvesta.ostrevanabbey"; // its app ships content version 18
constexpr const char* EditorPassword = "editor-password";
constexpr const char* DevicePassword = "0123456789abcdef0123456789abcdef";

class PublishTest : public ::testing::Test {
protected:
    GuideServerProcess server;
    TempDir work;

    // The two accounts belong to the same project and differ in the publisher role. Version 2 lies
    // below the packaged 18, so the tests can tell which of the two the next number is taken from.
    void SetUp() override {
        server.AddUser("editor", "ostrevanabbey", EditorPassword, true);
        server.AddUser("ostrevanabbey", "ostrevanabbey", DevicePassword);
        server.AddArchive("ostrevanabbey", 2, "old.zip", {{"database.db", "old"}});
        server.Start(true);
    }

    // Runs the tool to its end against this server. The password travels apart from the arguments,
    // as a GUIDE_PUBLISH_PASSWORD setting.
    tools_test::ToolResult Publish(const fs::path& input, const std::string& user,
                                   const std::string& password, bool dryRun = false) {
        std::vector<std::string> args = {"publish",  input.string(), "--server", server.BaseUrl(),
                                         "--app-id", AppId,          "--user",   user};
        if (dryRun) {
            args.push_back("--dry-run");
        }
        return tools_test::RunGuideContent(args, {"GUIDE_PUBLISH_PASSWORD='" + password + "'"});
    }

    // Takes the user first and gives the whole header line, ready for Send.
    std::string Token(const std::string& user, const std::string& password) {
        return "LoginToken: Basic " + platform::Base64Encode(user + ":" + password);
    }

    // Lists the folder names, so the ".uploads" folder appears beside the numbers once it exists.
    // The project folder must exist or the iterator throws; the archive added in SetUp sees to
    // that.
    std::set<std::string> Versions() {
        std::set<std::string> versions;
        for (const auto& entry : fs::directory_iterator(server.Root() / "projects" / "ostrevanabbey")) {
            versions.insert(entry.path().filename().string());
        }
        return versions;
    }
};

} // namespace

TEST_F(PublishTest, PublishesAboveTheServersAndThePackagedVersionAndDevicesGetIt) {
    const fs::path source = tools_test::EditionSource("OstrevanAbbey");
    auto dry = Publish(source, "editor", EditorPassword, true);
    EXPECT_EQ(dry.ExitCode, 0) << dry.Out << dry.Err;
    EXPECT_NE(dry.Out.find("latest version 2; the edition's packaged content: version 18"), std::string::npos)
        << dry.Out;
    // The next version is one above the higher of the two: the server has 2, the app ships 18, so
    // 19. Version 3 would never reach a device that starts with 18.
    EXPECT_NE(dry.Out.find("dry run: would publish version 19"), std::string::npos) << dry.Out;
    // A dry run leaves the server as it was, without even an ".uploads" folder.
    EXPECT_EQ(Versions(), (std::set<std::string>{"2"}));

    auto first = Publish(source, "editor", EditorPassword);
    EXPECT_EQ(first.ExitCode, 0) << first.Out << first.Err;
    EXPECT_NE(first.Out.find("published version 19 of project ostrevanabbey"), std::string::npos)
        << first.Out;
    EXPECT_NE(first.Out.find("devices of hu.tarvesta.ostrevanabbey get version 19"), std::string::npos)
        << first.Out;
    // What devices download is exactly what the build makes of the source.
    const fs::path built = work / "built.zip";
    // The source is built a second time, locally, and must give the same bytes. The comparison
    // depends on builds being repeatable: a time stamp of the build inside the archive would break
    // it.
    ASSERT_EQ(tools_test::RunGuideContent({"build", source.string(), "-o", built.string()}).ExitCode, 0);
    const fs::path published = server.Root() / "projects/ostrevanabbey/19/update_full.zip";
    EXPECT_EQ(platform::Sha256HexOfFile(published), platform::Sha256HexOfFile(built));

    // An archive publishes as it is, as the next version.
    auto second = Publish(built, "editor", EditorPassword);
    EXPECT_EQ(second.ExitCode, 0) << second.Out;
    // Now the server's own 19 is the higher number, so the next is 20.
    EXPECT_NE(second.Out.find("published version 20"), std::string::npos) << second.Out;
    EXPECT_EQ(Versions(), (std::set<std::string>{".uploads", "2", "19", "20"}));

    // A device at the packaged version 18 is offered both, ending at 20.
    const std::string device = Token("ostrevanabbey", DevicePassword);
    EXPECT_EQ(server.Send("POST", "/api/checkversion", "version=18", {device}).Body, "1");
    auto list = nlohmann::json::parse(guide::CryptService::DecryptFromNum(
        guide::CryptService::UpdateListSecret,
        server.Send("POST", "/api/getupdate", "version=18", {device}).Body));
    EXPECT_EQ(list["newVersion"], 20);
    // The newest version stands last in the list, so a device that applies the files in order ends
    // at 20.
    EXPECT_EQ(list["fileList"].back(), "/files/ostrevanabbey/20/update_full.zip");
    EXPECT_EQ(server.Send("GET", "/files/ostrevanabbey/19/update_full.zip").Body.size(),
              fs::file_size(built));
}

TEST_F(PublishTest, NothingIsPublishedForARefusedAccountOrBrokenContent) {
    const fs::path source = tools_test::EditionSource("OstrevanAbbey");
    struct Case {
        fs::path Input;
        std::string User, Password, Says;
    };
    const fs::path broken = work / "broken";
    tools_test::WriteFile(broken / "content.json", R"({"format": 1, "languages": ["en"], "groups": []})");
    // The first account has the right password but not the role, the second has a wrong password,
    // and the third is a good account with broken content. Each has its own message, so the editor
    // learns which it was.
    for (const Case& c : std::vector<Case>{
             {source, "ostrevanabbey", DevicePassword,
              "the account \"ostrevanabbey\" is not a publisher account"},
             {source, "editor", "wrong", "the server refused the account \"editor\": wrong name or password"},
             {broken, "editor", EditorPassword, "nothing published: "},
         }) {
        auto run = Publish(c.Input, c.User, c.Password);
        EXPECT_EQ(run.ExitCode, 1) << run.Out;
        EXPECT_NE(run.Out.find(c.Says), std::string::npos) << run.Out;
        EXPECT_EQ(run.Out.find("published version"), std::string::npos) << run.Out;
    }
    // Not even ".uploads" is there, which the other tests find after an upload.
    EXPECT_EQ(Versions(), (std::set<std::string>{"2"}));
}

TEST_F(PublishTest, TheServerTakesOnlyWholeCheckedArchivesAboveTheLatestVersion) {
    const std::string editor = Token("editor", EditorPassword);
    // Announces the size and hash of the bytes to come and returns the id that the other two steps
    // need. The hash given here is what the arrived bytes are later measured against.
    auto start = [&](const std::string& bytes) {
        auto answer = server.Send(
            "POST", "/api/publish/start",
            "size=" + std::to_string(bytes.size()) + "&sha256=" + platform::Sha256Hex(bytes), {editor});
        EXPECT_EQ(answer.Status, 200) << answer.Body;
        return nlohmann::json::parse(answer.Body)["upload"].get<std::string>();
    };
    // The id and the offset go in the query because the body is the raw bytes of the part.
    auto part = [&](const std::string& upload, size_t offset, const std::string& bytes) {
        return server.Send("POST", "/api/publish/part?upload=" + upload + "&offset=" + std::to_string(offset),
                           bytes, {editor, "Content-Type: application/octet-stream"});
    };
    auto finish = [&](const std::string& upload, int version) {
        return server.Send("POST", "/api/publish/finish",
                           "upload=" + upload + "&version=" + std::to_string(version), {editor});
    };
    // Put under another project only to get a real archive to send; it does not count as a version
    // of ostrevanabbey.
    const fs::path zip = server.AddArchive("scratch", 1, "a.zip", {{"database.db", "new content"}});
    const std::string archive = tools_test::ReadFile(zip);

    const std::string upload = start(archive);
    // Nothing has arrived yet, so the only offset accepted is 0; after ten bytes it is 10.
    EXPECT_EQ(part(upload, 5, archive).Status, 409) << "a part must start where the last ended";
    EXPECT_EQ(part(upload, 0, archive.substr(0, 10)).Status, 200);
    EXPECT_EQ(finish(upload, 3).Status, 400) << "not all bytes have arrived";
    EXPECT_EQ(part(upload, 10, archive.substr(10)).Status, 200);
    // Version 2 is not above the latest, which is 2. The answer names the latest version so that
    // the client can choose a higher one. The upload is kept, and finishing it as 3 works without
    // sending the bytes again.
    auto stale = finish(upload, 2);
    EXPECT_EQ(stale.Status, 409);
    EXPECT_EQ(nlohmann::json::parse(stale.Body)["latestVersion"], 2);
    EXPECT_EQ(finish(upload, 3).Status, 200);
    EXPECT_EQ(tools_test::ReadFile(server.Root() / "projects/ostrevanabbey/3/update_full.zip"), archive);

    // Bytes that differ from the announced hash, and a file that is no content archive, are dropped.
    const std::string damaged = start(archive);
    std::string flipped = archive;
    // One bit changes and the length stays, so only the hash can reveal it.
    flipped[20] ^= 1;
    EXPECT_EQ(part(damaged, 0, flipped).Status, 200);
    EXPECT_EQ(finish(damaged, 4).Status, 400);
    EXPECT_EQ(finish(damaged, 4).Status, 404) << "the damaged upload is gone";
    // Here size and hash are right, so the refusal comes from looking at the content itself.
    const std::string text = start("not a zip");
    part(text, 0, "not a zip");
    auto refused = finish(text, 4);
    EXPECT_EQ(refused.Status, 400);
    EXPECT_NE(refused.Body.find("not a zip archive"), std::string::npos) << refused.Body;
    EXPECT_EQ(Versions(), (std::set<std::string>{".uploads", "2", "3"}));

    // Device accounts cannot publish; parts above the request limit are refused before they are read.
    EXPECT_EQ(server.Send("POST", "/api/publish/status", "", {Token("ostrevanabbey", DevicePassword)}).Status,
              403);
    // One byte above 4 MiB, or 4,194,305 bytes. The upload is started first so that the size is
    // the reason for the refusal and not an unknown id.
    EXPECT_EQ(part(start(archive), 0, std::string((4u << 20) + 1, 'x')).Status, 413);
}

// A part refused by a passing server fault, or whose answer is lost after the server stored it, is
// sent again from where the server stands; the version is whole.
TEST_F(PublishTest, PartsThatDoNotGetThroughAreSentAgain) {
    // Each fault strikes once, so one publish run meets both and has to get past them by itself.
    server.AddFault(R"({"path":"/api/publish/part","kind":"status","status":503,"times":1})");
    server.AddFault(R"({"path":"/api/publish/part","kind":"drop","times":1})");
    const fs::path source = tools_test::EditionSource("OstrevanAbbey");
    auto run = Publish(source, "editor", EditorPassword);
    EXPECT_EQ(run.ExitCode, 0) << run.Out;
    EXPECT_NE(run.Out.find("sending it again in smaller parts"), std::string::npos) << run.Out;
    const fs::path built = work / "built.zip";
    ASSERT_EQ(tools_test::RunGuideContent({"build", source.string(), "-o", built.string()}).ExitCode, 0);
    // If a part whose answer was lost had been added twice, or one had been skipped, the hash
    // would differ from that of the local build.
    EXPECT_EQ(platform::Sha256HexOfFile(server.Root() / "projects/ostrevanabbey/19/update_full.zip"),
              platform::Sha256HexOfFile(built));
}
