/*
 * Checks how the settings of the running edition come together: the identifier handed to the
 * simulated platform picks a built-in edition, and site settings parsed from JSON text add the
 * server address, password, online switch and archive limits. AppSettings::Instance() gives access
 * to state shared by the whole process, so tests install the site settings and reset that state
 * before asking for the instance. The parser tests further down look at the returned SiteSettings
 * value instead and search captured log lines for the key that was refused.
 */
#include "app/settings/AppSettings.h"
#include "app/settings/AppIDHandler.h"
#include "app/settings/SiteSettings.h"
#include "platform/core/Failure.h"
#include "platform/core/Log.h"
#include "platform/sim/SimPlatform.h"

#include <cstdlib>
#include <gtest/gtest.h>

using namespace guide;

namespace {

// The simulator is a member, so it exists with its identifier before the constructor body runs,
// and the destructor body resets AppSettings while the simulator is still alive.
struct EditionFixture {
    explicit EditionFixture(const std::string& appId) : sim({.AppId = appId}) {
        AppSettings::Reset();
        // The address ends in a slash so that a test can see it dropped. Only the velmorinov
        // edition has an entry, so a fixture for another identifier runs without a password or
        // policy address from here.
        SiteSettings::Set(SiteSettings::FromJsonText(R"({"ServerUrl": "http://127.0.0.1:8080/",
            "Editions": {"hu.tarvesta.velmorinov": {"PrivacyPolicyUrl": "https://example.test/p1",
                                                    "ApiPass": "0123456789abcdef0123456789abcdef"}}})",
                                                     "test", appId));
    }
    ~EditionFixture() { AppSettings::Reset(); }
    platform::SimPlatform sim;
};

} // namespace

TEST(AppSettings, EditionsCarryTheirFeatures) {
    struct Case {
        const char* appId;
        const char* home;
        bool audio, numbers, qr;
        const char* color;
        std::vector<std::string> languages;
        int version;
    };
    const Case cases[] = {
        {"hu.tarvesta.velmorinov", "Velmorin", false, false, true, "#c69c58", {"hu", "en"}, 0},
        {"hu.tarvesta.ostrevanabbey", "OstrevanAbbey", true, true, false, "#206fb7", {"hu", "en", "de"}, 18},
        {"hu.tarvesta.ostrevanjubilee", "OstrevanJubilee", true, true, false, "#c69c58", {"hu", "en"}, 18},
    };
    for (auto& c : cases) {
        // One fixture per case: leaving the loop body resets AppSettings, so the next identifier
        // does not meet the previous edition's instance.
        EditionFixture f(c.appId);
        auto& s = AppSettings::Instance();
        EXPECT_EQ(s.ProjectHomeDirectory, c.home);
        EXPECT_EQ(s.AudioGuideEnabled, c.audio) << c.appId;
        EXPECT_EQ(s.NumbersButtonEnabled, c.numbers) << c.appId;
        EXPECT_EQ(s.QRButtonEnabled, c.qr) << c.appId;
        ASSERT_EQ(s.ListOfProjects->size(), 1u);
        auto& p = s.ListOfProjects->front();
        EXPECT_EQ(p.Id, 1);
        EXPECT_EQ(p.Color, c.color);
        EXPECT_EQ(p.Languages, c.languages);
        EXPECT_EQ(p.VersionCode, c.version);
        EXPECT_TRUE(p.Active && p.IsOffline());
        ASSERT_EQ(s.ListOfProjectTypes->size(), 1u);
        EXPECT_EQ(s.ListOfProjectTypes->front().Name.at("hu"), "Egyéb");
        EXPECT_EQ(s.ServerUrl, "http://127.0.0.1:8080") << "a trailing slash is dropped";
    }
}

TEST(AppSettings, DarkEditionsUseDarkBackgrounds) {
    EditionFixture f("hu.tarvesta.ostrevanabbey");
    auto dark = platform::Color::ParseHtml("#1f1f1f");
    EXPECT_EQ(AppSettings::Instance().ProjectBackgroundColor, *dark);
    EXPECT_EQ(AppSettings::Instance().MapsBackgroundColor, *dark);
    // Built while f is still alive: its constructor resets AppSettings and its simulator brings
    // the other identifier, so the Instance() calls below answer for velmorinov. They ask again
    // rather than keep a reference from before the reset.
    EditionFixture g("hu.tarvesta.velmorinov");
    EXPECT_EQ(AppSettings::Instance().ProjectBackgroundColor, platform::Color::White());
    EXPECT_EQ(AppSettings::Instance().PopupViewsBackgroundColor, platform::Color::Clear());
}

TEST(AppSettings, ListsAreSharedWithTheEditionRecord) {
    EditionFixture f("hu.tarvesta.velmorinov");
    auto& s = AppSettings::Instance();
    // Copies the handle and not the projects, so a change made through it shows up in a later
    // Instance() call.
    auto list = s.ListOfProjects;
    list->front().Active = false;
    EXPECT_FALSE(AppSettings::Instance().ListOfProjects->front().Active);
}

// With a project, a file goes under the data folder and the project's Id, and an empty name gives
// that folder without a trailing slash. An absolute path comes back unchanged. Without a project,
// the name goes under Projects and the edition's home directory, as a relative path.
TEST(AppSettings, PathsOfInstalledAndPackagedFiles) {
    EditionFixture f("hu.tarvesta.velmorinov");
    auto data = f.sim.Instance->GetPaths().DataDir.string();
    ProjectData p;
    p.Id = 1;
    EXPECT_EQ(AppSettings::Path("a.jpg", &p), data + "/1/a.jpg");
    EXPECT_EQ(AppSettings::Path("", &p), data + "/1");
    EXPECT_EQ(AppSettings::Path("/abs/x.png", &p), "/abs/x.png");
    EXPECT_EQ(AppSettings::Path("Velmorin_logo.png", nullptr), "Projects/Velmorin/Velmorin_logo.png");
}

TEST(AppSettings, ApplicationIdentifierForms) {
    EditionFixture f("hu.tarvesta.ostrevanabbey");
    EXPECT_EQ(AppSettings::GetAppID(false), "hu.tarvesta.ostrevanabbey");
    EXPECT_EQ(AppSettings::GetAppID(true), ".ostrevanabbey");
}

TEST(AppSettings, UnknownIdentifierFailsEveryTime) {
    EditionFixture f("hu.tarvesta.nowhere");
    EXPECT_THROW(AppSettings::Instance(), platform::Failure);
    // Asked twice because a failed first attempt must not leave behind an instance that the second
    // call would hand out.
    EXPECT_THROW(AppSettings::Instance(), platform::Failure);
}

// An unknown identifier gives a null pointer and an unknown project name an empty text; neither
// throws. Case matters, so HU.tarvesta.velmorinov is not found.
TEST(AppIDHandler, LooksUpExactly) {
    platform::SimPlatform sim;
    EXPECT_NE(AppIDHandler::GetSettingsByProjectID("hu.tarvesta.velmorinov"), nullptr);
    EXPECT_EQ(AppIDHandler::GetSettingsByProjectID("HU.tarvesta.velmorinov"), nullptr);
    EXPECT_EQ(AppIDHandler::GetAppIDByProjectName("OstrevanJubilee"), "hu.tarvesta.ostrevanjubilee");
    EXPECT_EQ(AppIDHandler::GetAppIDByProjectName("Elsewhere"), "");
}

TEST(SiteSettings, PasswordsComeFromSettingsAndTheEnvironmentWins) {
    EditionFixture f("hu.tarvesta.velmorinov");
    EXPECT_EQ(AppSettings::Instance().ListOfProjects->front().ApiPass, "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(AppSettings::Instance().PrivacyPolicyUrl, "https://example.test/p1");

    // The variables count while the text is parsed: they are unset before the expectations, and s
    // still holds their values. Unsetting them at once also keeps them out of the tests that
    // follow in this process.
    setenv("GUIDE_API_PASS", "ffffffffffffffffffffffffffffffff", 1);
    setenv("GUIDE_SERVER_URL", "http://127.0.0.1:9999", 1);
    auto s = SiteSettings::FromJsonText("{}", "test", "hu.tarvesta.velmorinov");
    unsetenv("GUIDE_API_PASS");
    unsetenv("GUIDE_SERVER_URL");
    EXPECT_EQ(s.ApiPassFor("hu.tarvesta.velmorinov"), "ffffffffffffffffffffffffffffffff");
    EXPECT_EQ(s.ApiPassFor("hu.tarvesta.ostrevanabbey"), "")
        << "the override is for the running edition only";
    EXPECT_EQ(s.ServerUrl, "http://127.0.0.1:9999");
}

TEST(SiteSettings, EditionsShipOfflineUnlessTheSettingsSwitchThemOnline) {
    platform::SimPlatform sim({.AppId = "hu.tarvesta.ostrevanabbey"});
    platform::LogCapture log;
    struct Case {
        const char* Settings;
        bool Offline;
    };
    // Case is written out in front of the elements because bare braced lists give the range-for no
    // type to deduce. It takes a JSON true under the running edition's own identifier to go
    // online; a missing key, another edition's entry or the text "yes" leaves it offline.
    for (const Case& c : {
             Case{R"({})", true},
             Case{R"({"Editions": {"hu.tarvesta.ostrevanabbey": {}}})", true},
             Case{R"({"Editions": {"hu.tarvesta.ostrevanabbey": {"Online": true}}})", false},
             Case{R"({"Editions": {"hu.tarvesta.velmorinov": {"Online": true}}})", true},
             Case{R"({"Editions": {"hu.tarvesta.ostrevanabbey": {"Online": "yes"}}})", true},
         }) {
        AppSettings::Reset();
        SiteSettings::Set(SiteSettings::FromJsonText(c.Settings, "f.json", "hu.tarvesta.ostrevanabbey"));
        EXPECT_EQ(AppSettings::Instance().ListOfProjects->front().IsOffline(), c.Offline) << c.Settings;
    }
    // One capture spans the whole loop; the line looked for comes from the last case, the one
    // whose value is a text.
    EXPECT_TRUE(log.Contains(platform::LogLevel::Warning,
                             "f.json: Editions.hu.tarvesta.ostrevanabbey.Online must be true or false; the default stays"));
    AppSettings::Reset();
    SiteSettings::Set(SiteSettings{});
}

TEST(SiteSettings, MalformedFileIsLoggedWithoutSecrets) {
    platform::LogCapture log;
    // The password breaks the required form of 32 lowercase hexadecimal digits. The warning may
    // state the rule but not repeat the value.
    auto s = SiteSettings::FromJsonText(R"({"Editions": {"a.b": {"ApiPass": "Secret-Not-Hex"}}})", "f.json",
                                        "a.b");
    EXPECT_TRUE(log.Contains(platform::LogLevel::Warning, "not 32 lowercase hexadecimal"));
    EXPECT_FALSE(log.Contains("Secret-Not-Hex"));
    auto broken = SiteSettings::FromJsonText("{oops", "f.json", "a.b");
    EXPECT_TRUE(log.Contains(platform::LogLevel::Error, "f.json is not a JSON object"));
    EXPECT_EQ(broken.ApiPassFor("a.b"), "");
}

TEST(SiteSettings, ValuesOfTheWrongTypeAreLoggedByKeyAndTheDefaultStays) {
    // A fragment of key and value without outer braces, so the cases can splice a sound edition in
    // beside the faulty one.
    const std::string good =
        R"("b.c": {"PrivacyPolicyUrl": "https://ok.test", "ApiPass": "0123456789abcdef0123456789abcdef"})";
    struct Case {
        std::string Json;
        std::string Key;
    };
    // The array case cuts the fragment from its first brace on, because an array element has no
    // key; without the cut the text would be invalid JSON and take another path.
    const Case cases[] = {
        {R"({"ServerUrl": 8080, "Editions": {)" + good + "}}", "ServerUrl must be a text"},
        {R"({"ServerUrl": ["http://x"], "Editions": {)" + good + "}}", "ServerUrl must be a text"},
        {R"({"Editions": {"a.b": {"ApiPass": 1234}, )" + good + "}}", "Editions.a.b.ApiPass must be a text"},
        {R"({"Editions": {"a.b": {"PrivacyPolicyUrl": null}, )" + good + "}}",
         "Editions.a.b.PrivacyPolicyUrl must be a text"},
        {R"({"Editions": {"a.b": {"ApiPass": {"x": 1}}, )" + good + "}}",
         "Editions.a.b.ApiPass must be a text"},
        {R"({"Editions": {"a.b": [1, 2], )" + good + "}}", "Editions.a.b must be an object"},
        {R"({"Editions": {"a.b": "text", )" + good + "}}", "Editions.a.b must be an object"},
        {R"({"Editions": [)" + good.substr(good.find('{')) + "]}", "Editions must be an object"},
        {R"({"Editions": true})", "Editions must be an object"},
    };
    for (const auto& c : cases) {
        platform::LogCapture log;
        SiteSettings s;
        ASSERT_NO_THROW(s = SiteSettings::FromJsonText(c.Json, "f.json", "a.b")) << c.Json;
        EXPECT_TRUE(log.Contains(platform::LogLevel::Warning, "Settings: f.json: " + c.Key))
            << c.Json << log.All();
        // Half of the sound password is enough to search for, so a shortened value in the log
        // would be caught too.
        EXPECT_FALSE(log.Contains("0123456789abcdef")) << "values are never logged";
        EXPECT_EQ(s.ApiPassFor("a.b"), "") << c.Json;
        EXPECT_EQ(s.PrivacyPolicyUrlFor("a.b"), "") << c.Json;
        // Where Editions is itself an array or true, edition b.c cannot be read, so these checks
        // apply just to the cases that hold an object there.
        if (c.Json.find(R"("Editions": {)") != std::string::npos) {
            EXPECT_EQ(s.ApiPassFor("b.c"), "0123456789abcdef0123456789abcdef") << "the other edition is read";
            EXPECT_EQ(s.PrivacyPolicyUrlFor("b.c"), "https://ok.test");
        }
        EXPECT_EQ(s.ServerUrl, "") << c.Json;
    }
}

TEST(SiteSettings, ArchiveLimitsHaveDefaultsAndWrongValuesKeepThem) {
    platform::LogCapture log;
    auto defaults = SiteSettings::FromJsonText("{}", "f.json", "a.b").ArchiveLimits;
    // 4ull << 30 is 4 × 1073741824 = 4294967296 bytes, or 4 GiB; the same shift in a 32-bit int
    // would overflow.
    EXPECT_EQ(defaults.MaxUnpackedBytes, 4ull << 30);
    EXPECT_EQ(defaults.MaxEntries, 100000);
    EXPECT_EQ(defaults.MaxEntryRatio, 200);

    auto set = SiteSettings::FromJsonText(
                   R"({"Archives": {"MaxUnpackedBytes": 1000000, "MaxEntries": 12, "MaxEntryRatio": 50.5}})",
                   "f.json", "a.b")
                   .ArchiveLimits;
    EXPECT_EQ(set.MaxUnpackedBytes, 1000000u);
    EXPECT_EQ(set.MaxEntries, 12);
    EXPECT_EQ(set.MaxEntryRatio, 50.5);
    EXPECT_TRUE(log.Lines().empty()) << log.All();

    // A text, a negative count and a null: each limit falls back to its default and is logged
    // under its full key.
    auto wrong = SiteSettings::FromJsonText(
                     R"({"Archives": {"MaxUnpackedBytes": "big", "MaxEntries": -3, "MaxEntryRatio": null}})",
                     "f.json", "a.b")
                     .ArchiveLimits;
    EXPECT_EQ(wrong.MaxUnpackedBytes, defaults.MaxUnpackedBytes);
    EXPECT_EQ(wrong.MaxEntries, defaults.MaxEntries);
    EXPECT_EQ(wrong.MaxEntryRatio, defaults.MaxEntryRatio);
    for (const char* key : {"Archives.MaxUnpackedBytes", "Archives.MaxEntries", "Archives.MaxEntryRatio"}) {
        EXPECT_TRUE(log.Contains(platform::LogLevel::Warning, key)) << key << log.All();
    }
    EXPECT_EQ(SiteSettings::FromJsonText(R"({"Archives": 5})", "f.json", "a.b").ArchiveLimits.MaxEntries,
              100000);
}
