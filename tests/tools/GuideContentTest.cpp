#include "tests/platform/storage/ZipReaderTestArchive.h"
#include "tests/support/TempDir.h"
#include "tests/tools/ToolRunner.h"

#include "app/data/Archive.h"
#include "platform/storage/SqliteDatabase.h"
#include "platform/storage/ZipReader.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>
#include <sched.h>
#include <set>
#include <sys/mount.h>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using tools_test::EditionSource;
using tools_test::ReadFile;
using tools_test::RunGuideContent;
using tools_test::WriteFile;

constexpr int MaxLevels = 6; // of the POI tree, as the app reads it

// A small valid source: one group, one category with a map, a container POI with two children.
json BaseSource() {
    return json::parse(R"({
      "format": 1, "languages": ["en"],
      "groups": [{"id": 1, "name": "Hall"}],
      "categories": [{"id": 10, "group": 1, "name": "Rooms", "image": "media/tile.jpg",
                      "maps": [{"image": "media/map.png", "label": "Ground"}]}],
      "pois": [{"id": 100, "category": 10, "code": "1", "name": "Room", "position": [50, 50],
                "children": [
                  {"id": 101, "code": "2", "name": "Well", "image": "media/well_thumbnail.jpg",
                   "audio": "media/well.mp3", "position": [40, 40]},
                  {"id": 102, "code": "12", "name": "Bench", "image": "media/well_thumbnail.jpg",
                   "description": "A stone bench.<h1 title='Seat'>Resting place."}]}]
    })");
}

class GuideContentTest : public ::testing::Test {
protected:
    // Writes the source with its media below dir.
    fs::path WriteSource(const json& source, const std::string& name = "src") {
        fs::path dir = temp_ / name;
        fs::path media = EditionSource("Velmorin") / "media";
        fs::create_directories(dir / "media");
        fs::copy_file(media / "categories" / "church.jpg", dir / "media" / "tile.jpg");
        fs::copy_file(media / "maps" / "en" / "cloister.png", dir / "media" / "map.png");
        fs::copy_file(media / "pois" / "wellhouse.jpg", dir / "media" / "well.jpg");
        fs::copy_file(media / "pois" / "wellhouse_thumbnail.jpg", dir / "media" / "well_thumbnail.jpg");
        fs::copy_file(EditionSource("OstrevanAbbey") / "media" / "audio" / "en" / "portal.mp3",
                      dir / "media" / "well.mp3");
        WriteFile(dir / "content.json", source.dump(2));
        return dir;
    }

    // Builds the source and unpacks it the way the app installs packaged content.
    fs::path InstalledProject(const json& source, const std::string& name) {
        fs::path archive = temp_ / (name + ".zip");
        EXPECT_EQ(
            RunGuideContent({"build", WriteSource(source, name + "-src").string(), "-o", archive.string()})
                .ExitCode,
            0);
        fs::path project = temp_ / name;
        fs::create_directories(project);
        std::vector<std::uint8_t> bytes;
        std::string text = ReadFile(archive);
        bytes.assign(text.begin(), text.end());
        guide::Archive::Decompress(&bytes, project.string());
        return project;
    }

    testing_support::TempDir temp_;
};

class EditionTest : public GuideContentTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(EditionTest, SourceBuildsAndValidatesClean) {
    fs::path archive = temp_ / "update_full.zip";
    auto build = RunGuideContent({"build", EditionSource(GetParam()).string(), "-o", archive.string()});
    EXPECT_EQ(build.ExitCode, 0) << build.Out << build.Err;
    for (const fs::path& path :
         {EditionSource(GetParam()), archive,
          fs::path(GUIDE_BUILD_ASSETS_DIR) / "Projects" / GetParam() / "update_full.zip"}) {
        auto validate = RunGuideContent({"validate", path.string()});
        EXPECT_EQ(validate.ExitCode, 0) << path << "\n" << validate.Out;
        EXPECT_EQ(validate.Out, "") << path;
    }

    // Every directory is an entry of its own, listed before anything inside it.
    platform::ZipReader zip(archive);
    std::set<std::string> seen;
    bool hasDatabase = false;
    for (std::int64_t i = 0; i < zip.EntryCount(); ++i) {
        platform::ZipEntry entry = zip.Entry(i);
        hasDatabase = hasDatabase || entry.Name == "database.db";
        std::string name = entry.IsDirectory ? entry.Name.substr(0, entry.Name.size() - 1) : entry.Name;
        if (auto slash = name.rfind('/'); slash != std::string::npos) {
            EXPECT_TRUE(seen.contains(name.substr(0, slash + 1))) << entry.Name;
        }
        seen.insert(entry.Name);
    }
    EXPECT_TRUE(hasDatabase);
    EXPECT_TRUE(seen.contains("media/"));
}

INSTANTIATE_TEST_SUITE_P(Editions, EditionTest,
                         ::testing::Values("Velmorin", "OstrevanAbbey", "OstrevanJubilee"));

TEST_F(GuideContentTest, BuildIsReproducibleAcrossRunsAndTimeZones) {
    fs::path source = WriteSource(BaseSource());
    fs::path first = temp_ / "first.zip", second = temp_ / "second.zip";
    ASSERT_EQ(RunGuideContent({"build", source.string(), "-o", first.string()}, {"TZ=UTC"}).ExitCode, 0);
    ASSERT_EQ(RunGuideContent({"build", source.string(), "-o", second.string()}, {"TZ=Asia/Tokyo"}).ExitCode,
              0);
    EXPECT_EQ(ReadFile(first), ReadFile(second));
}

struct SourceFault {
    const char* Name;
    std::function<void(json&, const fs::path&)> Break; // edits the source; the path is its folder
    const char* Expected;
};

TEST_F(GuideContentTest, ValidateReportsEveryKindOfSourceFault) {
    auto validBase = RunGuideContent({"validate", WriteSource(BaseSource(), "base").string()});
    ASSERT_EQ(validBase.ExitCode, 0) << validBase.Out;
    ASSERT_EQ(validBase.Out, "");

    const std::vector<SourceFault> faults = {
        {"dangling category", [](json& s, const fs::path&) { s["pois"][0]["category"] = 99; },
         "Category 99 names no category of this language"},
        {"dangling group", [](json& s, const fs::path&) { s["categories"][0]["group"] = 7; },
         "GroupId 7 names no group of this language"},
        {"seven-deep tree",
         [](json& s, const fs::path&) {
             json* at = &s["pois"][0]["children"][0];
             for (int level = 3; level <= 7; ++level) {
                 (*at)["children"] = json::array({{{"id", 1000 + level},
                                                   {"code", std::to_string(1000 + level)},
                                                   {"name", "Level " + std::to_string(level)}}});
                 at = &(*at)["children"][0];
             }
         },
         "POI 1007: it is on level 7 of the POI tree"},
        {"id outside the 32-bit range",
         [](json& s, const fs::path&) { s["pois"][0]["children"][0]["id"] = 18446744073709551615ull; },
         "POI 18446744073709551615: \"id\" must be a whole number from -2147483648 to 2147483647"},
        {"negative id outside the range",
         [](json& s, const fs::path&) { s["pois"][0]["children"][0]["id"] = -2147483649ll; },
         "POI -2147483649: \"id\" must be a whole number from -2147483648 to 2147483647"},
        {"duplicate code", [](json& s, const fs::path&) { s["pois"][0]["children"][1]["code"] = "2"; },
         "Codename \"2\" is also the code of POI 101"},
        {"missing media file",
         [](json& s, const fs::path&) { s["pois"][0]["children"][1]["image"] = "media/gone_thumbnail.jpg"; },
         "media file \"media/gone_thumbnail.jpg\": missing"},
        {"missing full picture",
         [](json& s, const fs::path& dir) {
             fs::copy_file(dir / "media" / "well.jpg", dir / "media" / "lone_thumbnail.jpg");
             s["pois"][0]["children"][1]["image"] = "media/lone_thumbnail.jpg";
         },
         "media file \"media/lone.jpg\": missing"},
        {"undecodable picture",
         [](json& s, const fs::path& dir) {
             WriteFile(dir / "media" / "broken.jpg", "this is not a picture\n");
             s["categories"][0]["image"] = "media/broken.jpg";
         },
         "media file \"media/broken.jpg\": undecodable picture"},
        {"undecodable map",
         [](json& s, const fs::path& dir) {
             WriteFile(dir / "media" / "plan.png", std::string(64, 'x'));
             s["categories"][0]["maps"][0]["image"] = "media/plan.png";
         },
         "Map1: media file \"media/plan.png\": undecodable picture"},
        {"undecodable audio",
         [](json& s, const fs::path& dir) {
             WriteFile(dir / "media" / "speech.mp3", "ID3 but nothing after it\n");
             s["pois"][0]["children"][0]["audio"] = "media/speech.mp3";
         },
         "media file \"media/speech.mp3\": undecodable MP3 audio"},
        {"gallery picture outside the project",
         [](json& s, const fs::path&) {
             s["pois"][0]["children"][0]["gallery"] =
                 json::array({{{"file", "../escape.jpg"}, {"caption", "x"}}});
         },
         "\"../escape.jpg\" is not a path inside the project directory"},
        {"picture inside a description",
         [](json& s, const fs::path&) {
             s["pois"][0]["children"][1]["description"] = "Text<img src='media/nowhere.jpg'>";
         },
         "Description picture: media file \"media/nowhere.jpg\": missing"},
        {"misspelt field",
         [](json& s, const fs::path&) {
             s["pois"][0]["postion"] = json::array({1, 2});
         },
         "POI 100: unknown field \"postion\""},
        {"missing translation",
         [](json& s, const fs::path&) {
             s["languages"] = json::array({"en", "hu"});
             s["groups"][0]["name"] = {{"en", "Hall"}};
         },
         "group 1: \"name\" has no text in \"hu\""},
    };
    for (const SourceFault& fault : faults) {
        SCOPED_TRACE(fault.Name);
        json source = BaseSource();
        fs::path dir = WriteSource(source, fault.Name);
        fault.Break(source, dir);
        WriteFile(dir / "content.json", source.dump(2));
        auto result = RunGuideContent({"validate", dir.string()});
        EXPECT_EQ(result.ExitCode, 1);
        EXPECT_NE(result.Out.find(std::string("error: ")), std::string::npos) << result.Out;
        EXPECT_NE(result.Out.find(fault.Expected), std::string::npos) << result.Out;
    }
}

struct DatabaseFault {
    const char* Name;
    std::function<void(const fs::path&)> Break; // edits the project's database.db
    const char* Expected;
};

void RunSql(const fs::path& database, const std::string& sql) {
    platform::SqliteDatabase db(database, platform::SqliteOpenMode::ReadWrite);
    db.Exec(sql);
}

TEST_F(GuideContentTest, ValidateReportsEveryKindOfDatabaseFault) {
    const std::vector<DatabaseFault> faults = {
        {"NULL Codename",
         [](const fs::path& db) { RunSql(db, "UPDATE POIs SET Codename = NULL WHERE Id = 101"); },
         "POIs Id 101 (en): Codename is NULL; the app leaves this POI out"},
        {"NULL MediaFiles",
         [](const fs::path& db) { RunSql(db, "UPDATE POIs SET MediaFiles = NULL WHERE Id = 102"); },
         "POIs Id 102 (en): MediaFiles is NULL"},
        {"missing table", [](const fs::path& db) { RunSql(db, "DROP TABLE Groups"); },
         "missing table \"Groups\""},
        {"missing column",
         [](const fs::path& db) { RunSql(db, "ALTER TABLE Categories DROP COLUMN Map3Text"); },
         "table \"Categories\" has no column \"Map3Text\""},
        {"dangling parent",
         [](const fs::path& db) { RunSql(db, "UPDATE POIs SET Parent = 55 WHERE Id = 102"); },
         "POIs Id 102 (en): Parent 55 names no POI of this language"},
        {"parent outside the 32-bit range",
         [](const fs::path& db) { RunSql(db, "UPDATE POIs SET Parent = 4294967397 WHERE Id = 102"); },
         "POIs Id 102 (en): Parent 4294967397 is outside the range of 32-bit numbers that the app reads"},
        {"empty table", [](const fs::path& db) { RunSql(db, "DELETE FROM Categories"); },
         "table \"Categories\" has no rows"},
        {"not SQLite", [](const fs::path& db) { WriteFile(db, "just some text, not a database\n"); },
         "is not a SQLite content database"},
    };
    for (const DatabaseFault& fault : faults) {
        SCOPED_TRACE(fault.Name);
        fs::path project = InstalledProject(BaseSource(), fault.Name);
        ASSERT_EQ(RunGuideContent({"validate", project.string()}).ExitCode, 0);
        fault.Break(project / "database.db");
        auto result = RunGuideContent({"validate", project.string()});
        EXPECT_EQ(result.ExitCode, 1);
        EXPECT_NE(result.Out.find(fault.Expected), std::string::npos) << result.Out;
    }
}

TEST_F(GuideContentTest, BuildRefusesBrokenSourceUnlessForcedAndValidateReadsTheArchive) {
    json source = BaseSource();
    source["pois"][0]["children"][1]["image"] = "media/gone_thumbnail.jpg";
    fs::path dir = WriteSource(source);
    fs::path archive = temp_ / "broken.zip";
    EXPECT_EQ(RunGuideContent({"build", dir.string(), "-o", archive.string()}).ExitCode, 1);
    EXPECT_FALSE(fs::exists(archive));
    EXPECT_EQ(RunGuideContent({"build", dir.string(), "-o", archive.string(), "--force"}).ExitCode, 1);
    ASSERT_TRUE(fs::exists(archive));
    auto validate = RunGuideContent({"validate", archive.string()});
    EXPECT_EQ(validate.ExitCode, 1);
    EXPECT_NE(validate.Out.find("media file \"media/gone_thumbnail.jpg\": missing"), std::string::npos)
        << validate.Out;
}

// The source is read in pieces of a few hundred kilobytes: characters of every length cut by a
// piece's end arrive whole, and a byte that is not UTF-8 far into the file is named by its line.
TEST_F(GuideContentTest, LongSourcesReadWholeAndBadBytesAreFoundWhereTheyAre) {
    std::string text;
    while (text.size() < 700 * 1024) {
        text += "a\u00f3\u20ac\U0001f3db "; // 1, 2, 3 and 4 bytes
    }
    json source = BaseSource();
    source["pois"][0]["description"] = text;
    source["pois"][0]["children"][0]["alt"] = json::array({"first line", "second line"});
    fs::path project = InstalledProject(source, "long");
    platform::SqliteDatabase db(project / "database.db", platform::SqliteOpenMode::ReadOnly);
    auto read = db.Prepare("SELECT Description FROM POIs WHERE Id = 100");
    ASSERT_TRUE(read.Step());
    EXPECT_EQ(read.GetText(0), text);
    auto alt = db.Prepare("SELECT Alt FROM POIs WHERE Id = 101");
    ASSERT_TRUE(alt.Step());
    EXPECT_EQ(alt.GetText(0), "first line\nsecond line");

    fs::path dir = WriteSource(source, "bad-byte");
    std::string bytes = ReadFile(dir / "content.json");
    const size_t at = bytes.find("\u00f3", 400 * 1024);
    bytes[at] = '\xff';
    WriteFile(dir / "content.json", bytes);
    const size_t line = 1 + std::count(bytes.begin(), bytes.begin() + at, '\n');
    auto result = RunGuideContent({"validate", dir.string()});
    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_NE(result.Out.find("invalid UTF-8 at line " + std::to_string(line) + ","), std::string::npos)
        << result.Out;
}

TEST_F(GuideContentTest, InspectPrintsWhatTheAppReads) {
    fs::path db = InstalledProject(BaseSource(), "project") / "database.db";
    auto result = RunGuideContent({"inspect", db.string(), "--lang", "en"});
    ASSERT_EQ(result.ExitCode, 0) << result.Err;
    json read = json::parse(result.Out);
    ASSERT_EQ(read["groups"].size(), 1u);
    EXPECT_EQ(read["groups"][0]["Name"], "Hall");
    EXPECT_EQ(read["groups"][0]["Alt"], "");
    EXPECT_EQ(read["categories"][0]["Group"], 1);
    EXPECT_EQ(read["categories"][0]["Map1"], "media/map.png");
    EXPECT_EQ(read["categories"][0]["Language"], "");
    ASSERT_EQ(read["pois"].size(), 1u);
    const json& room = read["pois"][0];
    EXPECT_EQ(room["Id"], 100);
    ASSERT_EQ(room["Childrens"].size(), 2u);
    const json& well = room["Childrens"][0];
    EXPECT_EQ(well["Codename"], "2");
    EXPECT_EQ(well["Parent"], 100);
    EXPECT_EQ(well["AudioGuideFile"], "media/well.mp3");
    EXPECT_EQ(well["MediaFiles"], json::array({""}));
    EXPECT_FLOAT_EQ(well["CoordX"].get<float>(), 40.0f);
    EXPECT_TRUE(well["Childrens"].is_null());

    // A language without rows reads as an empty list; rows without a top level as no list.
    EXPECT_EQ(json::parse(RunGuideContent({"inspect", db.string(), "--lang", "de"}).Out)["pois"],
              json::array());
    RunSql(db, "UPDATE POIs SET Parent = 101 WHERE Id = 100");
    auto noTop = RunGuideContent({"inspect", db.string(), "--lang", "en"});
    ASSERT_EQ(noTop.ExitCode, 0) << noTop.Err;
    EXPECT_TRUE(json::parse(noTop.Out)["pois"].is_null());

    // Rows without a required text are left out, as the app leaves them out, and named.
    RunSql(db, "UPDATE POIs SET Parent = 0 WHERE Id = 100; UPDATE POIs SET MediaFiles = NULL WHERE Id = 101");
    auto withNull = RunGuideContent({"inspect", db.string(), "--lang", "en"});
    ASSERT_EQ(withNull.ExitCode, 0) << withNull.Err;
    ASSERT_EQ(json::parse(withNull.Out)["pois"].size(), 1u);
    EXPECT_EQ(json::parse(withNull.Out)["pois"][0]["Childrens"].size(), 1u);
    EXPECT_NE(withNull.Err.find("the POIs row with Id 101 has NULL MediaFiles and is left out"),
              std::string::npos)
        << withNull.Err;
}

TEST_F(GuideContentTest, FindSearchesLikeTheApp) {
    fs::path db = InstalledProject(BaseSource(), "project") / "database.db";
    struct Case {
        std::vector<std::string> Query;
        int ExitCode;
        std::string Out;
    };
    const std::vector<Case> cases = {
        {{"--code", "02"}, 0, "101\n"}, // one-digit codes are shown and typed with a leading zero
        {{"--code", "12"}, 0, "102\n"}, {{"--code", "002"}, 1, ""}, // only one leading zero is dropped
        {{"--code", "   "}, 1, ""},     {{"--id", "102"}, 0, "102\n"}, {{"--id", "999"}, 1, ""},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"find", db.string(), "--lang", "en"};
        args.insert(args.end(), c.Query.begin(), c.Query.end());
        auto result = RunGuideContent(args);
        EXPECT_EQ(result.ExitCode, c.ExitCode) << c.Query[1];
        EXPECT_EQ(result.Out, c.Out) << c.Query[1];
    }
}

TEST_F(GuideContentTest, UnpackFollowsBothExtractionForms) {
    const fs::path climbing = fs::path(GUIDE_FIXTURES_DIR) / "hostile-archives" / "snyk-zip-slip.zip";
    fs::path fileForm = temp_ / "file", streamForm = temp_ / "stream";
    fs::create_directories(fileForm);
    fs::create_directories(streamForm);

    auto file = RunGuideContent({"unpack", climbing.string(), fileForm.string()});
    EXPECT_EQ(file.ExitCode, 1);
    EXPECT_NE(file.Err.find("Trying to extract file outside of destination directory."), std::string::npos)
        << file.Err;

    auto stream = RunGuideContent({"unpack", climbing.string(), streamForm.string(), "--stream"});
    EXPECT_EQ(stream.ExitCode, 0) << stream.Err;
    EXPECT_NE(stream.Err.find("UNZIP - File skipped: "), std::string::npos) << stream.Err;
    EXPECT_EQ(ReadFile(streamForm / "good.txt").empty(), false);
    EXPECT_FALSE(fs::exists(temp_ / "evil.txt"));

    EXPECT_EQ(RunGuideContent({"unpack", climbing.string(), (temp_ / "missing").string()}).ExitCode, 1);
}

TEST_F(GuideContentTest, InstallUnpacksThePackagedContentAndRecordsTheVersion) {
    struct Case {
        std::string AppId;
        std::string Line;
    };
    for (const Case& c : {Case{"hu.tarvesta.velmorinov", "VersionCode.velmorinov1 0\n"},
                          Case{"hu.tarvesta.ostrevanabbey", "VersionCode.ostrevanabbey1 18\n"},
                          Case{"hu.tarvesta.ostrevanjubilee", "VersionCode.ostrevanjubilee1 18\n"}}) {
        testing_support::TempDir data;
        auto result = RunGuideContent({"install", "--app-id", c.AppId, "--data-dir", data.Path().string(),
                                       "--assets", GUIDE_BUILD_ASSETS_DIR});
        EXPECT_EQ(result.ExitCode, 0) << result.Err;
        EXPECT_EQ(result.Out, c.Line);
        EXPECT_TRUE(fs::is_regular_file(data / "1" / "database.db"));
        EXPECT_TRUE(fs::is_directory(data / "1" / "media"));
    }
}

TEST_F(GuideContentTest, DeepNestingAndLongParentChainsAreFindingsNeverCrashes) {
    // POI children nested 5000 deep, written as text: far deeper than any stack of one call per level.
    std::string pois;
    const int depth = 5000;
    for (int i = 1; i <= depth; ++i) {
        pois += R"({"id":)" + std::to_string(1000 + i) + R"(,"category":10,"code":")" + std::to_string(i) +
                R"(","name":"Level","children":[)";
    }
    for (int i = 0; i < depth; ++i) {
        pois += "]}";
    }
    json base = BaseSource();
    fs::path nested = WriteSource(base, "nested");
    std::string text = base.dump();
    text.replace(text.find(R"("pois":[)") + 8, 0, pois + ",");
    WriteFile(nested / "content.json", text);
    for (const std::string& command : {"validate", "build"}) {
        std::vector<std::string> args{command, nested.string()};
        if (command == "build") {
            args.insert(args.end(), {"-o", (temp_ / "nested.zip").string()});
        }
        auto result = RunGuideContent(args);
        EXPECT_EQ(result.ExitCode, 1) << command << ": " << result.Err;
        EXPECT_NE(result.Out.find("POI 1007: it is on level 7 of the POI tree"), std::string::npos)
            << command;
        EXPECT_EQ(result.Out.find("POI 1008"), std::string::npos) << command << ": nothing below it is read";
    }

    // A database whose parent chain is thousands deep, with a loop beside it: every row below the
    // sixth level is named once, with its level.
    fs::path project = InstalledProject(BaseSource(), "chain");
    const int chain = 3000;
    {
        platform::SqliteDatabase db(project / "database.db", platform::SqliteOpenMode::ReadWrite);
        db.Exec("PRAGMA synchronous = OFF; BEGIN");
        auto insert =
            db.Prepare("INSERT INTO POIs (Id, Name, Category, Codename, MediaFiles, MediaFilesTexts, "
                       "Language, Parent, Sequence) VALUES (?1, 'P', 10, ?2, '', '', 'en', ?3, ?1)");
        for (int i = 1; i <= chain + 2; ++i) {
            const int id = 5000 + i;
            // The last two name each other: a loop.
            const int parent = i == 1 ? 100 : i == chain + 1 ? 5000 + chain + 2 : id - 1;
            insert.Bind(1, id).Bind(2, "c" + std::to_string(id)).Bind(3, parent).Step();
            insert.Reset();
        }
        db.Exec("COMMIT");
    }
    auto result = RunGuideContent({"validate", project.string()});
    EXPECT_EQ(result.ExitCode, 1);
    std::size_t deep = 0, loops = 0;
    for (std::size_t at = 0; (at = result.Out.find("of the POI tree", at)) != std::string::npos; ++at) {
        ++deep;
    }
    for (std::size_t at = 0; (at = result.Out.find("chain of Parent values loops", at)) != std::string::npos;
         ++at) {
        ++loops;
    }
    // Room 100 is level 1, so chain row i is level i + 1.
    EXPECT_EQ(deep, static_cast<std::size_t>(chain + 1 - MaxLevels));
    EXPECT_NE(result.Out.find("POIs Id " + std::to_string(5000 + chain) + " (en): it is on level " +
                              std::to_string(chain + 1) + " "),
              std::string::npos);
    EXPECT_EQ(loops, 2u);
}

TEST_F(GuideContentTest, ValidateHoldsAnArchiveToTheAppsLimits) {
    auto zip = [](const std::vector<testing_support::ZipItem>& items) {
        return testing_support::BuildZip(items);
    };
    fs::path good = temp_ / "good.zip";
    ASSERT_EQ(RunGuideContent({"build", WriteSource(BaseSource(), "good-src").string(), "-o", good.string()})
                  .ExitCode,
              0);
    const std::string goodText = ReadFile(good);
    std::vector<std::uint8_t> damaged(goodText.begin(), goodText.end());
    {
        platform::ZipReader reader(damaged);
        for (int i = 0; i < reader.EntryCount(); ++i) {
            if (reader.Entry(i).Name == "database.db") {
                testing_support::SetEntryField(
                    damaged, i, testing_support::CentralCrc, testing_support::LocalCrc,
                    testing_support::ReadU32(damaged, testing_support::CentralRecordAt(damaged, i) +
                                                          testing_support::CentralCrc) ^
                        1);
            }
        }
    }
    WriteFile(temp_ / "few.json", R"({"Archives": {"MaxEntries": 3}})");
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        std::string expected;
        std::vector<std::string> environment;
    };
    const std::vector<Case> cases = {
        {"high ratio", zip({testing_support::File("bomb.bin", std::string(3 << 20, '\0'))}),
         "the app cannot unpack it: The zip entry bomb.bin unpacks"},
        {"records sharing one body", testing_support::OverlappingZip(20, std::string(1 << 20, 'x')),
         "overlapping entries are refused"},
        {"climbing entries", {}, "unpacking: UNZIP - File skipped: /tmp/evil.txt"},
        {"damaged database", damaged,
         "the app cannot unpack it: Cannot read zip entry database.db: CRC error"},
        {"encrypted entry", zip({testing_support::EncryptedFile("database.db", "x")}),
         "database.db is encrypted"},
        {"limit of the settings",
         {goodText.begin(), goodText.end()},
         "more than the limit of 3",
         {"GUIDE_SETTINGS=" + (temp_ / "few.json").string()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::path archive = fs::path(GUIDE_FIXTURES_DIR) / "hostile-archives" / "snyk-zip-slip.zip";
        if (!c.bytes.empty()) {
            archive = temp_ / "case.zip";
            WriteFile(archive, std::string(c.bytes.begin(), c.bytes.end()));
        }
        auto result = RunGuideContent({"validate", archive.string()}, c.environment);
        EXPECT_EQ(result.ExitCode, 1);
        EXPECT_NE(result.Out.find(c.expected), std::string::npos) << result.Out;
    }
}

TEST_F(GuideContentTest, ValidateWritesOneEntryAtATimeToTemporaryFiles) {
    // A private mount namespace keeps the small file system of this test to this process.
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        GTEST_SKIP() << "needs permission to mount file systems";
    }
    // Six pictures of 700 KB each (a photo followed by padding its decoder never reads): more
    // than the temporary folder holds together, less than it holds one at a time.
    json source = BaseSource();
    fs::path dir = WriteSource(source, "big-src");
    const std::string photo = ReadFile(dir / "media" / "well.jpg");
    for (int i = 0; i < 6; ++i) {
        std::string name = "media/big" + std::to_string(i) + ".jpg";
        WriteFile(dir / name, photo + testing_support::RandomText(700000, i));
        source["pois"][0]["children"].push_back(
            {{"id", 200 + i}, {"code", std::to_string(200 + i)}, {"name", "Big"}, {"image", name}});
    }
    WriteFile(dir / "content.json", source.dump(2));
    fs::path archive = temp_ / "big.zip";
    ASSERT_EQ(RunGuideContent({"build", dir.string(), "-o", archive.string()}).ExitCode, 0);
    const fs::path small = temp_ / "small-tmp";
    fs::create_directories(small);
    ASSERT_EQ(mount("tmpfs", small.c_str(), "tmpfs", 0, "size=2m"), 0);
    auto result = RunGuideContent({"validate", archive.string()}, {"TMPDIR=" + small.string()});
    umount2(small.c_str(), MNT_DETACH);
    EXPECT_EQ(result.ExitCode, 0) << result.Out << result.Err;
}

TEST_F(GuideContentTest, UsageErrorsExitWithTwo) {
    EXPECT_EQ(RunGuideContent({}).ExitCode, 2);
    EXPECT_EQ(RunGuideContent({"frobnicate"}).ExitCode, 2);
    EXPECT_EQ(RunGuideContent({"find", "x.db", "--lang", "en"}).ExitCode, 2);
    EXPECT_EQ(RunGuideContent({"find", "x.db", "--lang", "en", "--code", "1", "--id", "2"}).ExitCode, 2);
    EXPECT_EQ(RunGuideContent({"build", "src"}).ExitCode, 2);
    EXPECT_EQ(RunGuideContent({"--help"}).ExitCode, 0);
}

} // namespace
