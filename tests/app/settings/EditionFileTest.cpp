/*
 * Runs editions that are described or extended by an edition.json file named in the site settings.
 * The fixture writes that file, points the settings at its folder and resets AppSettings; the next
 * AppSettings::Instance() or AppIDHandler lookup then works from it. An identifier without a
 * built-in edition takes its description from the file, while a built-in edition gains just
 * projects and project types. Faulty entries are dropped and reported in the log, which the tests
 * search by key.
 */
#include "app/settings/AppIDHandler.h"
#include "app/settings/AppSettings.h"
#include "app/settings/SiteSettings.h"
#include "platform/core/Failure.h"
#include "platform/core/Log.h"
#include "platform/sim/SimPlatform.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

using namespace guide;
namespace fs = std::filesystem;

namespace {

constexpr const char* Pass = "0123456789abcdef0123456789abcdef";
constexpr const char* SiteId = "hu.example.site";

// The running edition is appId; the settings name edition.json in a folder of their own.
struct EditionFileFixture {
    // Members are set up in declaration order before this body: the folder, the simulator, then
    // the log capture, so parsing here is already captured. The temporary stream closes at the end
    // of its statement, which puts the text on disk before anything reads it.
    EditionFileFixture(const std::string& appId, const std::string& editionJson) : sim({.AppId = appId}) {
        std::ofstream(folder / "edition.json") << editionJson;
        SiteSettings s = SiteSettings::FromJsonText(R"({"Editions": {")" + appId +
                                                        R"(": {"EditionFile": "edition.json", "ApiPass": ")" +
                                                        Pass + R"("}}})",
                                                    "test", appId);
        // Settings parsed from a text name no folder of their own, and the relative name
        // edition.json needs one to be found.
        s.Folder = folder.Path();
        SiteSettings::Set(std::move(s));
        AppSettings::Reset();
    }
    // Runs before the members go, so the shared state is cleared while the simulator and the
    // folder still exist.
    ~EditionFileFixture() {
        AppSettings::Reset();
        SiteSettings::Set(SiteSettings{});
    }
    testing_support::TempDir folder;
    platform::SimPlatform sim;
    platform::LogCapture log;
};

// The extra text goes in behind Languages, so it must start with a comma. It may repeat a key:
// Project(3, ...) with a second Color of "red" yields an object with Color twice, and the cases
// below count on the later one.
std::string Project(int id, const std::string& extra = "") {
    return R"({"Id": )" + std::to_string(id) + R"(, "Name": {"hu": "Egy", "en": "One"}, "Color": "#2f6f62",
               "Languages": ["hu", "en"])" +
           extra + "}";
}

TEST(EditionFile, DescribesAWholeEditionForAnIdentifierTheCodeDoesNotKnow) {
    EditionFileFixture f(SiteId, R"({
        "format": 1, "ProjectHomeDirectory": "Site", "AudioGuideEnabled": true, "QRButtonEnabled": false,
        "ProjectBackgroundColor": "#1f1f1f",
        "ProjectTypes": [{"Id": 1, "Name": {"en": "Exhibitions"}}, {"Id": 2, "Name": {"en": "Walks"}, "Active": false}],
        "Projects": [
          {"Id": 1, "Type": 1, "Name": {"hu": "Kikötő", "en": "Harbour"}, "Place": "Aldmere",
           "BrandImage": "Projects/Site/harbour.jpg", "LogoImage": "logo.png", "Color": "#2f6f62",
           "SecondaryColor": "#c69c58", "Languages": ["en", "hu"], "Online": true, "ApiUser": "site-harbour",
           "VersionCode": 3},
          {"Id": 7, "Type": 1, "Name": {"en": "Tower"}, "Color": "#8a3b2e", "Languages": ["en"]}
        ]})");
    AppSettings& s = AppSettings::Instance();
    EXPECT_EQ(s.ProjectHomeDirectory, "Site");
    EXPECT_TRUE(s.AudioGuideEnabled);
    EXPECT_FALSE(s.QRButtonEnabled);
    EXPECT_EQ(s.ProjectBackgroundColor, *platform::Color::ParseHtml("#1f1f1f"));
    EXPECT_EQ(s.POIViewTemplate, "POIViewSimple") << "what the file leaves out keeps the default";
    ASSERT_EQ(s.ListOfProjectTypes->size(), 2u);
    EXPECT_FALSE(s.ListOfProjectTypes->at(1).Active);

    ASSERT_EQ(s.ListOfProjects->size(), 2u);
    const ProjectData& harbour = s.ListOfProjects->at(0);
    EXPECT_EQ(harbour.Name.at("hu"), "Kikötő");
    EXPECT_EQ(harbour.Place, "Aldmere");
    EXPECT_EQ(harbour.BrandImage, "Projects/Site/harbour.jpg");
    EXPECT_EQ(harbour.Languages, (std::vector<std::string>{"en", "hu"}));
    EXPECT_TRUE(harbour.IsOnline());
    EXPECT_EQ(harbour.VersionCode, 3);
    EXPECT_EQ(harbour.ApiUser, "site-harbour");
    EXPECT_EQ(harbour.ApiPass, Pass) << "the password is the edition's, from the settings";
    // Project 7 leaves out the optional keys and so shows their defaults.
    const ProjectData& tower = s.ListOfProjects->at(1);
    EXPECT_EQ(tower.Id, 7);
    EXPECT_TRUE(tower.Active && tower.IsOffline()) << "projects are active and offline unless said otherwise";
    EXPECT_EQ(tower.SecondaryColor, "#8a3b2e") << "the secondary colour defaults to the main one";
    EXPECT_EQ(AppSettings::Path("logo.png", nullptr), "Projects/Site/logo.png");
    EXPECT_FALSE(f.log.Contains(platform::LogLevel::Warning, "")) << f.log.All();
}

TEST(EditionFile, AddsProjectsAndTypesToABuiltInEditionAndNothingElse) {
    EditionFileFixture f("hu.tarvesta.velmorinov", R"({"QRButtonEnabled": false,
        "ProjectTypes": [{"Id": 2, "Name": {"hu": "Séták"}}],
        "Projects": [)" + Project(2, R"(, "Type": 2)") +
                                                       "]}");
    AppSettings& s = AppSettings::Instance();
    // The file says false, but the built-in edition's own value stays true.
    EXPECT_TRUE(s.QRButtonEnabled);
    EXPECT_TRUE(
        f.log.Contains(platform::LogLevel::Warning, "QRButtonEnabled is a setting of the built-in edition"));
    // Entries from the file come after the built-in ones, so index 0 is still the compiled
    // project.
    ASSERT_EQ(s.ListOfProjects->size(), 2u);
    EXPECT_EQ(s.ListOfProjects->at(0).Name.at("en"), "Monastery of Velmorin");
    EXPECT_EQ(s.ListOfProjects->at(1).Id, 2);
    EXPECT_EQ(s.ListOfProjects->at(1).Type, 2);
    ASSERT_EQ(s.ListOfProjectTypes->size(), 2u);
    EXPECT_EQ(s.ListOfProjectTypes->at(1).Name.at("hu"), "Séták");
}

// Each entry here is left out with a warning naming its key; the sound project beside it stays.
TEST(EditionFile, ProjectsWithWrongValuesAreLeftOut) {
    struct Case {
        std::string Entry;
        std::string Logged;
    };
    // Each entry follows the sound project 2 and so is Projects[1] in the messages, counted from 0
    // within the file. Project(1) collides with the built-in project, which already has Id 1.
    const Case cases[] = {
        {R"({"Name": {"en": "x"}, "Color": "#2f6f62", "Languages": ["en"]})", "Projects[1].Id is missing"},
        {Project(0), "Projects[1].Id must be a whole number from 1"},
        {Project(1), "Projects[1]: the Id 1 is taken"},
        {Project(3, R"(, "Color": "red")"), "Projects[1].Color must be an HTML colour"},
        {Project(3, R"(, "Languages": [])"), "Projects[1].Languages must name at least one language"},
        {Project(3, R"(, "Name": "One")"), "Projects[1].Name must be an object of texts by language code"},
        {Project(3, R"(, "Online": "yes")"), "Projects[1].Online must be true or false"},
        {"[1]", "Projects[1] must be an object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Entry);
        EditionFileFixture f("hu.tarvesta.velmorinov",
                             R"({"Projects": [)" + Project(2) + "," + c.Entry + "]}");
        const AppSettings& s = AppSettings::Instance();
        // Two means the built-in project plus project 2; a third would be the faulty entry.
        ASSERT_EQ(s.ListOfProjects->size(), 2u);
        EXPECT_EQ(s.ListOfProjects->at(1).Id, 2);
        EXPECT_TRUE(f.log.Contains(platform::LogLevel::Warning, c.Logged)) << f.log.All();
    }
}

TEST(EditionFile, AnUnknownKeyIsLoggedAndTheProjectStays) {
    EditionFileFixture f("hu.tarvesta.velmorinov",
                         R"({"Projects": [)" + Project(2, R"(, "Colour": "#000000")") + "]}");
    EXPECT_EQ(AppSettings::Instance().ListOfProjects->size(), 2u);
    EXPECT_TRUE(f.log.Contains(platform::LogLevel::Warning, "Projects[0].Colour is not known"));
}

// A file that cannot be used leaves a built-in edition as it is compiled; an edition that only the
// file describes then does not exist, as an unknown identifier.
TEST(EditionFile, AnUnreadableFileChangesNothing) {
    // A text that is no JSON, a root that is no object, and a format other than the 1 used above.
    for (const char* text : {"not json", "[]", R"({"format": 2, "Projects": []})"}) {
        SCOPED_TRACE(text);
        {
            // The inner blocks end one fixture before the next begins, so two never compete for
            // the shared settings.
            EditionFileFixture f("hu.tarvesta.velmorinov", text);
            EXPECT_EQ(AppSettings::Instance().ListOfProjects->size(), 1u);
            EXPECT_TRUE(f.log.Contains(platform::LogLevel::Error, "edition.json")) << f.log.All();
        }
        {
            EditionFileFixture f(SiteId, text);
            EXPECT_THROW(AppSettings::Instance(), platform::Failure);
        }
    }
    EditionFileFixture f(SiteId, "{}");
    // The fixture has already named the file; removing it now still counts because it is read at
    // the lookup.
    fs::remove(f.folder / "edition.json");
    EXPECT_EQ(AppIDHandler::GetSettingsByProjectID(SiteId), nullptr);
    EXPECT_TRUE(f.log.Contains(platform::LogLevel::Error, "cannot be read"));
}

// The programs check --app-id before they read settings: a site edition of the usual settings file
// is accepted with the built-in ones, and only once.
TEST(EditionFile, ProgramsAcceptTheSiteEditionsOfTheSettingsFile) {
    testing_support::TempDir folder;
    std::ofstream(folder / "guide-settings.json")
        << R"({"Editions": {"hu.example.site": {"EditionFile": "site.json"}, "hu.example.plain": {"ApiPass": ""},
                            "hu.tarvesta.velmorinov": {"EditionFile": "more.json"}}})";
    ::setenv("GUIDE_SETTINGS", (folder / "guide-settings.json").c_str(), 1);
    // Neither site.json nor more.json exists, so naming an EditionFile is enough to be listed. The
    // plain edition has no such key and is left out, velmorinov is already built in and appears
    // once, and the site edition follows the built-in ones.
    const std::vector<std::string> ids = AppIDHandler::AppIDs();
    ::unsetenv("GUIDE_SETTINGS");
    EXPECT_EQ(ids, (std::vector<std::string>{"hu.tarvesta.velmorinov", "hu.tarvesta.ostrevanabbey",
                                             "hu.tarvesta.ostrevanjubilee", "hu.example.site"}));
}

} // namespace
