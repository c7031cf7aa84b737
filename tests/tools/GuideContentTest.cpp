/*
 * Tests the guide-content tool from outside: each test prepares a content source, an archive or an
 * installed project in a temporary folder, runs a command and checks its exit code, output and
 * files. Most start from one small valid source, damage one thing in it and look for the finding
 * that names it. Sources are JSON and are checked by JSON pointer; built content is a zip archive
 * with a SQLite database, checked by table, row and column. Exit code 0 means no errors, though
 * warnings may be printed, 1 means errors or nothing found, and 2 means a wrong command line.
 */
#include "tests/platform/storage/ZipReaderTestArchive.h"
#include "tests/support/TempDir.h"
#include "tests/tools/ToolRunner.h"

#include "app/data/Archive.h"
#include "platform/gfx/PictureDecoder.h"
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
    // Tests edit this by position: children[0] is POI 101 with code 2 and the audio, children[1]
    // is POI 102 with code 12 and the description. The media paths must match the files that
    // WriteSource copies. Names are plain strings rather than one text per language, so they serve
    // whatever languages a test sets. The source has to validate without any output, or the fault
    // tables below would no longer show what one change causes.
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

// GoogleTest makes a new fixture object for each test, so the tests share no files.
class GuideContentTest : public ::testing::Test {
protected:
    // Writes the source with its media below dir.
    fs::path WriteSource(const json& source, const std::string& name = "src") {
        // Each call within a test needs its own name: copy_file throws when the target already
        // exists.
        fs::path dir = temp_ / name;
        fs::path media = EditionSource("Velmorin") / "media";
        fs::create_directories(dir / "media");
        fs::copy_file(media / "categories" / "church.jpg", dir / "media" / "tile.jpg");
        fs::copy_file(media / "maps" / "en" / "cloister.png", dir / "media" / "map.png");
        // No item names this full picture directly; it belongs to well_thumbnail.jpg, whose name
        // without "_thumbnail" leads to it. Without it the source would not validate.
        fs::copy_file(media / "pois" / "wellhouse.jpg", dir / "media" / "well.jpg");
        fs::copy_file(media / "pois" / "wellhouse_thumbnail.jpg", dir / "media" / "well_thumbnail.jpg");
        fs::copy_file(EditionSource("OstrevanAbbey") / "media" / "audio" / "en" / "portal.mp3",
                      dir / "media" / "well.mp3");
        WriteFile(dir / "content.json", source.dump(2));
        return dir;
    }

    // Builds the source and unpacks it the way the app installs packaged content.
    fs::path InstalledProject(const json& source, const std::string& name) {
        // Leaves three things in the temporary folder: the source in name-src, the archive
        // name.zip and the unpacked project in name. The result is the project folder, with
        // database.db and media in it.
        fs::path archive = temp_ / (name + ".zip");
        // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function that
        // returns void.
        EXPECT_EQ(
            RunGuideContent({"build", WriteSource(source, name + "-src").string(), "-o", archive.string()})
                .ExitCode,
            0);
        fs::path project = temp_ / name;
        fs::create_directories(project);
        std::vector<std::uint8_t> bytes;
        std::string text = ReadFile(archive);
        bytes.assign(text.begin(), text.end());
        // Calls the app's own unpacking code on the bytes in memory, not the tool's unpack
        // command, so the project is laid out as on a device.
        guide::Archive::Decompress(&bytes, project.string());
        return project;
    }

    // Holds everything a test writes.
    testing_support::TempDir temp_;
};

// The parameter is the folder name of an edition, used both for its source and for its packaged
// project.
class EditionTest : public GuideContentTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(EditionTest, SourceBuildsAndValidatesClean) {
    fs::path archive = temp_ / "update_full.zip";
    auto build = RunGuideContent({"build", EditionSource(GetParam()).string(), "-o", archive.string()});
    EXPECT_EQ(build.ExitCode, 0) << build.Out << build.Err;
    // Three forms of the same edition must be accepted: the source folder, the archive built just
    // now and the archive that the program's build packaged.
    for (const fs::path& path :
         {EditionSource(GetParam()), archive,
          fs::path(GUIDE_BUILD_ASSETS_DIR) / "Projects" / GetParam() / "update_full.zip"}) {
        auto validate = RunGuideContent({"validate", path.string()});
        EXPECT_EQ(validate.ExitCode, 0) << path << "\n" << validate.Out;
        // Warnings leave the exit code at 0, so only empty output proves that there are none.
        EXPECT_EQ(validate.Out, "") << path;
    }

    // Every directory is an entry of its own, listed before anything inside it.
    platform::ZipReader zip(archive);
    // Names of the entries passed so far, directories with their closing slash.
    std::set<std::string> seen;
    bool hasDatabase = false;
    for (std::int64_t i = 0; i < zip.EntryCount(); ++i) {
        platform::ZipEntry entry = zip.Entry(i);
        hasDatabase = hasDatabase || entry.Name == "database.db";
        // A directory loses its closing slash here, so that the last slash left is the one before
        // its own name: "media/audio/" becomes "media/audio", whose parent is "media/". An entry
        // at the top has no slash left and needs no parent.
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

TEST_F(GuideContentTest, BuildSaysWhatItWroteWithTheValidatorsWarnings) {
    json source = BaseSource();
    // The plain names count for both languages, so each is reported with the same one group, one
    // category and three POIs (100, 101 and 102).
    source["languages"] = json::array({"en", "hu"});
    fs::path dir = WriteSource(source);
    // The cause of the single warning expected below.
    WriteFile(dir / "media" / "spare.txt", "left over");
    // The folder "out" does not exist yet; build has to make it.
    fs::path archive = temp_ / "out" / "update_full.zip";
    auto result = RunGuideContent({"build", dir.string(), "-o", archive.string()});
    ASSERT_EQ(result.ExitCode, 0) << result.Out;
    platform::ZipReader zip(archive);
    // The count comes from the archive itself, so the test holds when the number of entries
    // changes.
    const std::string wrote =
        "wrote " + archive.string() + ": " + std::to_string(zip.EntryCount()) + " entries, ";
    EXPECT_NE(result.Out.find("warning: media/spare.txt: named by no item"), std::string::npos) << result.Out;
    EXPECT_NE(result.Out.find(wrote), std::string::npos) << result.Out;
    EXPECT_NE(result.Out.find(" (" + std::to_string(fs::file_size(archive)) + " bytes)"), std::string::npos);
    EXPECT_NE(result.Out.find("  en: 1 group, 1 category, 3 POIs\n  hu: 1 group, 1 category, 3 POIs\n"),
              std::string::npos)
        << result.Out;
    EXPECT_NE(result.Out.find("0 errors, 1 warnings"), std::string::npos) << result.Out;
}

// Editors hand in their originals: the build cuts missing list thumbnails from the full pictures and
// scales what is larger than a phone shows; the archive then validates clean.
TEST_F(GuideContentTest, BuildMakesThumbnailsAndPhoneSizedPicturesFromTheOriginals) {
    json source = BaseSource();
    // Only the thumbnail's name is given. The file does not exist, but its full picture statue.jpg
    // is copied below, from which build can make it.
    source["pois"][0]["children"][1]["image"] = "media/statue_thumbnail.jpg";
    source["categories"][0]["image"] = "media/photo.jpg";
    fs::path dir = WriteSource(source);
    // A camera-sized original, drawn with real tools; no thumbnail of the statue is given.
    ASSERT_EQ(std::system(("ppmmake rgb:b0/90/60 3000 2000 | cjpeg -quality 90 > '" +
                           (dir / "media" / "photo.jpg").string() + "'")
                              .c_str()),
              0);
    // The same large photo serves as the tile and as the full picture of the statue, hence the two
    // scaled pictures expected below.
    fs::copy_file(dir / "media" / "photo.jpg", dir / "media" / "statue.jpg");
    // The category now names photo.jpg; left in place, tile.jpg would be named by no item and
    // cause a warning, where the output must be empty.
    fs::remove(dir / "media" / "tile.jpg");
    auto validate = RunGuideContent({"validate", dir.string()});
    EXPECT_EQ(validate.ExitCode, 0) << validate.Out;
    // A thumbnail that build can make and a picture that it will scale down are not findings in a
    // source folder.
    EXPECT_EQ(validate.Out, "");

    fs::path archive = temp_ / "update_full.zip";
    auto build = RunGuideContent({"build", dir.string(), "-o", archive.string()});
    ASSERT_EQ(build.ExitCode, 0) << build.Out;
    EXPECT_NE(build.Out.find("made 1 list thumbnails from full pictures, scaled 2 pictures"),
              std::string::npos)
        << build.Out;
    platform::ZipReader zip(archive);
    // Pixel sizes of the JPEG entries by name. Looking up a name that is not in the archive gives
    // 0 x 0, so a missing picture fails the comparisons.
    std::map<std::string, std::pair<int, int>> sizes;
    for (std::int64_t i = 0; i < zip.EntryCount(); ++i) {
        const std::string name = zip.Entry(i).Name;
        if (name.ends_with(".jpg")) {
            std::vector<std::uint8_t> bytes = zip.Read(i);
            auto size = platform::PictureDecoder::ReadSize(bytes);
            sizes[name] = {size.Width, size.Height};
        }
    }
    EXPECT_EQ(sizes["media/statue_thumbnail.jpg"], std::make_pair(256, 256));
    // The longer side is brought to 1600 and the other follows: 2000 * 1600 / 3000 = 1066.7,
    // rounded to 1067.
    EXPECT_EQ(sizes["media/statue.jpg"], std::make_pair(1600, 1067));
    EXPECT_EQ(sizes["media/photo.jpg"], std::make_pair(1600, 1067));
    EXPECT_EQ(sizes["media/well_thumbnail.jpg"].first, 256)
        << "a thumbnail of the list's size stays as it is";
    auto archived = RunGuideContent({"validate", archive.string()});
    EXPECT_EQ(archived.ExitCode, 0) << archived.Out;
    EXPECT_EQ(archived.Out, "");
}

TEST_F(GuideContentTest, BuildIsReproducibleAcrossRunsAndTimeZones) {
    fs::path source = WriteSource(BaseSource());
    fs::path first = temp_ / "first.zip", second = temp_ / "second.zip";
    ASSERT_EQ(RunGuideContent({"build", source.string(), "-o", first.string()}, {"TZ=UTC"}).ExitCode, 0);
    // Zip entries store a local time without its zone, so a time taken from the clock or converted
    // to local time would make the two files differ.
    ASSERT_EQ(RunGuideContent({"build", source.string(), "-o", second.string()}, {"TZ=Asia/Tokyo"}).ExitCode,
              0);
    EXPECT_EQ(ReadFile(first), ReadFile(second));
}

// One row of the table: how to damage the valid source and which finding must follow. The loop
// below combines the fields into one run of validate.
struct SourceFault {
    const char* Name;
    // Called after the valid source and its media are on disk. Changes to the JSON value are
    // written afterwards; changes to files take effect at once.
    std::function<void(json&, const fs::path&)> Break; // edits the source; the path is its folder
    const char* Level;
    const char* Field; // the JSON pointer (or other place) the finding names
    const char* Expected;
    // Further arguments for validate, such as the edition to check against.
    std::vector<std::string> Options = {};
    // The file that the finding names; the source itself unless the fault lies in another file.
    const char* File = "content.json";
};

// The validator's table of problems: one small source per problem, each found with its file, its
// field and a fix.
TEST_F(GuideContentTest, ValidateReportsEveryKindOfSourceFault) {
    // Proves that the source is silent before anything is damaged, so that a finding below comes
    // from the fault.
    auto validBase = RunGuideContent({"validate", WriteSource(BaseSource(), "base").string()});
    ASSERT_EQ(validBase.ExitCode, 0) << validBase.Out;
    ASSERT_EQ(validBase.Out, "");

    // The id values sit at the edges of what a number type holds: 18446744073709551615 is the
    // largest unsigned 64-bit number, and -2147483649 is one below the smallest signed 32-bit
    // number. The first must also be printed in full, not wrapped to a negative value.
    const std::vector<SourceFault> faults = {
        {"dangling category", [](json& s, const fs::path&) { s["pois"][0]["category"] = 99; }, "error",
         "/pois/0/category", "POI 100 is in category 99, which does not exist"},
        {"dangling group", [](json& s, const fs::path&) { s["categories"][0]["group"] = 7; }, "error",
         "/categories/0/group", "category 10 belongs to group 7, which does not exist"},
        {"seven-deep tree",
         [](json& s, const fs::path&) {
             // Starts at POI 101 on level 2 and hangs one child under another for levels 3 to 7,
             // moving the pointer to the new child each time. The ids follow the levels, so POI
             // 1007 is the first one too deep, and its JSON pointer has "children/0" six times.
             json* at = &s["pois"][0]["children"][0];
             for (int level = 3; level <= 7; ++level) {
                 (*at)["children"] = json::array({{{"id", 1000 + level},
                                                   {"code", std::to_string(1000 + level)},
                                                   {"name", "Level " + std::to_string(level)}}});
                 at = &(*at)["children"][0];
             }
         },
         "error", "/pois/0/children/0/children/0/children/0/children/0/children/0/children/0",
         "POI 1007: it is on level 7 of the POI tree"},
        {"id outside the 32-bit range",
         [](json& s, const fs::path&) { s["pois"][0]["children"][0]["id"] = 18446744073709551615ull; },
         "error", "/pois/0/children/0/id",
         "POI 18446744073709551615: \"id\" must be a whole number from -2147483648 to 2147483647"},
        {"negative id outside the range",
         [](json& s, const fs::path&) { s["pois"][0]["children"][0]["id"] = -2147483649ll; }, "error",
         "/pois/0/children/0/id", "\"id\" must be a whole number from -2147483648 to 2147483647"},
        {"id used twice", [](json& s, const fs::path&) { s["pois"][0]["children"][1]["id"] = 101; }, "error",
         "/pois/0/children/1/id", "POI 101: id 101 is used twice"},
        {"duplicate code", [](json& s, const fs::path&) { s["pois"][0]["children"][1]["code"] = "2"; },
         "error", "/pois/0/children/1/code", "the code \"2\" is also POI 101's"},
        {"codes the guide shows alike",
         [](json& s, const fs::path&) { s["pois"][0]["children"][1]["code"] = "02"; }, "error",
         "/pois/0/children/1/code",
         "the codes \"2\" (POI 101) and \"02\" are both shown as \"02\"; visitors cannot tell them apart"},
        {"marker off the map",
         [](json& s, const fs::path&) {
             s["pois"][0]["children"][0]["position"] = json::array({120, 50});
         },
         "error", "/pois/0/children/0/position", "POI 101's marker position [120, 50] is off the map"},
        {"maps of two sizes",
         [](json& s, const fs::path&) {
             // Reuses the tile as a second map, because its size differs from that of map.png.
             s["categories"][0]["maps"].push_back({{"image", "media/tile.jpg"}, {"label", "Upper"}});
         },
         "error", "/categories/0/maps", "PNG, media/tile.jpg 720 x 480 JPEG); markers and zoom jump"},
        {"heading title with an apostrophe",
         [](json& s, const fs::path&) {
             // The double quotes are valid HTML and the apostrophe is part of the title, yet the
             // guide ends the title there: "St. Mary's altar" is shown as "St. Mary".
             s["pois"][0]["children"][1]["description"] = "Text <h1 title=\"St. Mary's altar\">More";
         },
         "error", "/pois/0/children/1/description",
         "the guide cuts the heading's title to \"St. Mary\" (written: \"St. Mary's altar\")"},
        {"apostrophe inside single quotes",
         [](json& s, const fs::path&) {
             // Here the apostrophe closes the attribute in HTML as well, with the same result.
             s["pois"][0]["children"][1]["description"] = "Text <h1 title='St. Mary's altar'>More";
         },
         "error", "/pois/0/children/1/description", "short at the apostrophe, to \"St. Mary\""},
        {"rule in capitals",
         [](json& s, const fs::path&) {
             s["pois"][0]["children"][1]["description"] = "A<h1 title='B'>C<HR>D";
         },
         "error", "/pois/0/children/1/description",
         "the guide takes the rule tag \"<HR>\" for a picture without a source, which is left out"},
        {"missing media file",
         [](json& s, const fs::path&) { s["pois"][0]["children"][1]["image"] = "media/gone_thumbnail.jpg"; },
         "error", "/pois/0/children/1/image", "the thumbnail \"media/gone_thumbnail.jpg\" is missing"},
        {"missing full picture",
         [](json& s, const fs::path& dir) {
             // The thumbnail exists and can be decoded, so the one thing missing is lone.jpg, the
             // full picture its name leads to.
             fs::copy_file(dir / "media" / "well.jpg", dir / "media" / "lone_thumbnail.jpg");
             s["pois"][0]["children"][1]["image"] = "media/lone_thumbnail.jpg";
         },
         "error", "/pois/0/children/1/image", "\"media/lone.jpg\" is missing"},
        {"undecodable picture",
         [](json& s, const fs::path& dir) {
             // The file exists and has the right extension, so only decoding it shows the fault.
             WriteFile(dir / "media" / "broken.jpg", "this is not a picture\n");
             s["categories"][0]["image"] = "media/broken.jpg";
         },
         "error", "/categories/0/image", "the tile picture \"media/broken.jpg\" is an undecodable picture"},
        {"undecodable map",
         [](json& s, const fs::path& dir) {
             WriteFile(dir / "media" / "plan.png", std::string(64, 'x'));
             s["categories"][0]["maps"][0]["image"] = "media/plan.png";
         },
         "error", "/categories/0/maps/0/image", "the map \"media/plan.png\" is an undecodable picture"},
        {"undecodable audio",
         [](json& s, const fs::path& dir) {
             // Begins like an MP3 file with an ID3 tag, so looking at the first bytes is not
             // enough.
             WriteFile(dir / "media" / "speech.mp3", "ID3 but nothing after it\n");
             s["pois"][0]["children"][0]["audio"] = "media/speech.mp3";
         },
         "error", "/pois/0/children/0/audio",
         "the audio guide \"media/speech.mp3\" is undecodable MP3 audio"},
        {"gallery picture outside the project",
         [](json& s, const fs::path&) {
             s["pois"][0]["children"][0]["gallery"] =
                 json::array({{{"file", "../escape.jpg"}, {"caption", "x"}}});
         },
         "error", "/pois/0/children/0/gallery", "\"../escape.jpg\" is not a path inside the content folder"},
        {"picture inside a description",
         [](json& s, const fs::path&) {
             s["pois"][0]["children"][1]["description"] = "Text<img src='media/nowhere.jpg'>";
         },
         "error", "/pois/0/children/1/description",
         "the picture in the description \"media/nowhere.jpg\" is missing"},
        {"misspelt field",
         [](json& s, const fs::path&) {
             s["pois"][0]["postion"] = json::array({1, 2});
         },
         "error", "/pois/0/postion", "POI 100: unknown field \"postion\""},
        {"missing translation",
         [](json& s, const fs::path&) {
             s["languages"] = json::array({"en", "hu"});
             // An object gives one text per language, so the missing "hu" is a gap; a plain string
             // would have served both languages.
             s["groups"][0]["name"] = {{"en", "Hall"}};
         },
         "error", "/groups/0/name", "group 1: \"name\" has no text in \"hu\""},
        {"languages the edition does not offer",
         [](json& s, const fs::path&) {
             // The content has "de", which does not make up for the "hu" that the edition offers.
             s["languages"] = json::array({"en", "de"});
         },
         "error",
         "/languages",
         "the edition hu.tarvesta.velmorinov offers hu, en, but the content has no \"hu\" texts",
         {"--app-id", "hu.tarvesta.velmorinov"}},
        {"a file no item names",
         [](json&, const fs::path& dir) { WriteFile(dir / "media" / "spare.txt", "left over"); },
         "warning",
         "",
         "named by no item, so it is left out of the archive",
         {},
         "media/spare.txt"},
        {"broken JSON",
         [](json&, const fs::path& dir) { WriteFile(dir / "content.json", "{\n\"format\": 1,,\n}"); },
         "error", "line 2", "not valid JSON"},
    };
    for (const SourceFault& fault : faults) {
        SCOPED_TRACE(fault.Name);
        json source = BaseSource();
        // The fault's name is also the folder's name, so names in the table must be unique and fit
        // for a path.
        fs::path dir = WriteSource(source, fault.Name);
        fault.Break(source, dir);
        // The broken JSON case writes the file itself; writing the value again would repair it.
        if (std::string(fault.Name) != "broken JSON") {
            WriteFile(dir / "content.json", source.dump(2));
        }
        std::vector<std::string> args = {"validate", "--format", "json", dir.string()};
        // Puts the case's options directly after "validate", before the format and the folder.
        args.insert(args.begin() + 1, fault.Options.begin(), fault.Options.end());
        auto result = RunGuideContent(args);
        // Only errors make validate fail; a warning leaves the exit code at 0.
        EXPECT_EQ(result.ExitCode, std::string(fault.Level) == "error" ? 1 : 0) << result.Out;
        json found = json::parse(result.Out);
        bool matched = false;
        for (const json& finding : found) {
            // One finding has to meet all conditions at once. Level, file and field must be equal,
            // the message need only contain the expected text, and the hint must not be empty.
            // Other findings beside it are allowed, since one fault can have several consequences.
            matched =
                matched || (finding["level"] == fault.Level && finding["file"] == fault.File &&
                            finding["field"] == fault.Field &&
                            finding["message"].get<std::string>().find(fault.Expected) != std::string::npos &&
                            !finding["hint"].get<std::string>().empty());
        }
        EXPECT_TRUE(matched) << result.Out;
    }
}

// Shape errors do not hide the rest: one run reports the faults of the source, of its rows and of
// its media, each once however many languages the content has.
TEST_F(GuideContentTest, ValidateReportsEveryProblemInOneRunOncePerProblem) {
    json source = BaseSource();
    // With three languages, a check repeated for each language would print its finding three
    // times.
    source["languages"] = json::array({"en", "hu", "de"});
    source["pois"][0]["postion"] = json::array({1, 2});                       // shape
    source["pois"][0]["children"][0].erase("code");                           // shape
    source["categories"][0]["group"] = 7;                                     // reference
    source["pois"][0]["children"][1]["image"] = "media/gone_thumbnail.jpg";   // media
    source["pois"][0]["children"][1]["description"] = "<h1 title=\"It's\">x"; // cut
    // The child is checked although its parent has no id: a faulty row must not hide the rows
    // below it.
    source["pois"].push_back(
        {{"category", 10},
         {"code", "9"},
         {"name", "No id"},                                                // no id, and
         {"children", json::array({{{"id", 300}, {"name", "Orphan"}}})}}); // a child without code
    fs::path dir = WriteSource(source);
    auto result = RunGuideContent({"validate", dir.string()});
    EXPECT_EQ(result.ExitCode, 1);
    // Starts of the printed lines. Some go on into the suggested fix, which for the group lists
    // the ids that exist.
    const std::vector<std::string> expected = {
        "error: content.json /pois/0/postion: POI 100: unknown field \"postion\" -- fix: use one of: ",
        "error: content.json /pois/0/children/0/code: POI 101: \"code\" (the number visitors see and type) "
        "is required -- fix: ",
        "error: content.json /categories/0/group: category 10 belongs to group 7, which does not exist -- "
        "fix: use the id of one of the groups: 1",
        "error: content.json /pois/0/children/1/description: the guide cuts the heading's title to \"It\"",
        "error: content.json /pois/0/children/1/image: the thumbnail \"media/gone_thumbnail.jpg\" is missing "
        "-- fix: ",
        "error: content.json /pois/1/id: POI (without id): \"id\" is required",
        "error: content.json /pois/1/children/0/code: POI 300: \"code\" (the number visitors see and type) "
        "is "
        "required"};
    std::istringstream lines(result.Out);
    std::vector<std::string> printed;
    for (std::string line; std::getline(lines, line);) {
        printed.push_back(line);
    }
    for (const std::string& line : expected) {
        // Exactly one: zero means that another fault hid this one, more than one that it was
        // repeated.
        EXPECT_EQ(std::count_if(printed.begin(), printed.end(),
                                [&](const std::string& p) { return p.starts_with(line); }),
                  1)
            << line << "\n"
            << result.Out;
    }
    // Seven lines are listed above and one more is allowed for, eight in all, so a finding nobody
    // expected fails here.
    EXPECT_EQ(printed.size(), expected.size() + 1)
        << result.Out; // and the full picture of the missing thumbnail
}

// Like SourceFault, but for installed content: the damage is done to the built database, past the
// checks that build makes on a source.
struct DatabaseFault {
    const char* Name;
    std::function<void(const fs::path&)> Break; // edits the project's database.db
    const char* Expected;
};

void RunSql(const fs::path& database, const std::string& sql) {
    // The connection lasts for this call only, so it is gone before the tool opens the same file.
    platform::SqliteDatabase db(database, platform::SqliteOpenMode::ReadWrite);
    db.Exec(sql);
}

TEST_F(GuideContentTest, ValidateReportsEveryKindOfDatabaseFault) {
    // The parent 4294967397 is 2^32 + 101: cut to 32 bits it would become 101, an existing POI,
    // and the fault would pass unseen. Expected texts are searched for anywhere in the output, and
    // one that begins with "warning:" also tells the loop to expect exit code 0.
    const std::vector<DatabaseFault> faults = {
        {"NULL Codename",
         [](const fs::path& db) { RunSql(db, "UPDATE POIs SET Codename = NULL WHERE Id = 101"); },
         "database.db POIs Id 101 Codename: NULL; the guide leaves this POI out"},
        {"NULL MediaFiles",
         [](const fs::path& db) { RunSql(db, "UPDATE POIs SET MediaFiles = NULL WHERE Id = 102"); },
         "database.db POIs Id 102 MediaFiles: NULL"},
        {"missing table", [](const fs::path& db) { RunSql(db, "DROP TABLE Groups"); },
         "missing table \"Groups\""},
        {"missing column",
         [](const fs::path& db) { RunSql(db, "ALTER TABLE Categories DROP COLUMN Map3Text"); },
         "table \"Categories\" has no column \"Map3Text\""},
        {"dangling parent",
         [](const fs::path& db) { RunSql(db, "UPDATE POIs SET Parent = 55 WHERE Id = 102"); },
         "database.db POIs Id 102 Parent: POI 102's parent POI 55 does not exist"},
        {"parent outside the 32-bit range",
         [](const fs::path& db) { RunSql(db, "UPDATE POIs SET Parent = 4294967397 WHERE Id = 102"); },
         "database.db POIs Id 102 Parent: 4294967397 is outside the range of 32-bit numbers that the app "
         "reads"},
        {"empty table", [](const fs::path& db) { RunSql(db, "DELETE FROM Categories"); },
         "database.db table Categories: the content has no categories"},
        {"id used twice", [](const fs::path& db) { RunSql(db, "UPDATE POIs SET Id = 101 WHERE Id = 102"); },
         "database.db POIs Id 101 Id: two rows are POI 101"},
        {"picture larger than a phone shows",
         [](const fs::path& db) {
             // The picture goes into the project's media folder, beside the database. The expected
             // 2.7 MB agrees with four bytes a pixel: 2400 * 300 * 4 = 2880000 bytes, which is 2.7
             // times 1048576. Only the width exceeds the 1600 pixels, and that is enough for the
             // warning.
             std::system(("ppmmake rgb:80/60/30 2400 300 | pnmtopng > '" +
                          (db.parent_path() / "media" / "wide.png").string() + "'")
                             .c_str());
             RunSql(db, "UPDATE Categories SET Image = 'media/wide.png'");
         },
         "warning: database.db Categories Id 10 Image: the tile picture \"media/wide.png\" is 2400 x 300 "
         "pixels, 2.7 MB "
         "in memory; a phone shows at most 1600 pixels"},
        {"not SQLite", [](const fs::path& db) { WriteFile(db, "just some text, not a database\n"); },
         "is not a SQLite content database"},
    };
    for (const DatabaseFault& fault : faults) {
        SCOPED_TRACE(fault.Name);
        // A project of its own for each fault, since the damage stays in the database.
        fs::path project = InstalledProject(BaseSource(), fault.Name);
        // The project must be valid first, otherwise the exit code below would prove nothing about
        // the fault.
        ASSERT_EQ(RunGuideContent({"validate", project.string()}).ExitCode, 0);
        fault.Break(project / "database.db");
        auto result = RunGuideContent({"validate", project.string()});
        EXPECT_EQ(result.ExitCode, std::string(fault.Expected).starts_with("warning:") ? 0 : 1) << result.Out;
        EXPECT_NE(result.Out.find(fault.Expected), std::string::npos) << result.Out;
    }
}

TEST_F(GuideContentTest, BuildRefusesBrokenSourceUnlessForcedAndValidateReadsTheArchive) {
    json source = BaseSource();
    source["pois"][0]["children"][1]["image"] = "media/gone_thumbnail.jpg";
    fs::path dir = WriteSource(source);
    fs::path archive = temp_ / "broken.zip";
    EXPECT_EQ(RunGuideContent({"build", dir.string(), "-o", archive.string()}).ExitCode, 1);
    // A refused build must not leave an archive that someone could publish by mistake.
    EXPECT_FALSE(fs::exists(archive));
    // --force writes the archive, but the exit code still says that the content has errors.
    EXPECT_EQ(RunGuideContent({"build", dir.string(), "-o", archive.string(), "--force"}).ExitCode, 1);
    ASSERT_TRUE(fs::exists(archive));
    auto validate = RunGuideContent({"validate", archive.string()});
    EXPECT_EQ(validate.ExitCode, 1);
    // The fault that the source shows at /pois/0/children/1/image is named here by its database
    // row, because an archive holds no content.json.
    EXPECT_NE(validate.Out.find(
                  "database.db POIs Id 102 Image: the thumbnail \"media/gone_thumbnail.jpg\" is missing"),
              std::string::npos)
        << validate.Out;
}

// The source is read in pieces of a few hundred kilobytes: characters of every length cut by a
// piece's end arrive whole, and a byte that is not UTF-8 far into the file is named by its line.
TEST_F(GuideContentTest, LongSourcesReadWholeAndBadBytesAreFoundWhereTheyAre) {
    std::string text;
    // Each round adds 11 bytes, the four characters and a space, so a piece's end can fall inside
    // a character at many different places.
    while (text.size() < 700 * 1024) {
        text += "a\u00f3\u20ac\U0001f3db "; // 1, 2, 3 and 4 bytes
    }
    json source = BaseSource();
    source["pois"][0]["description"] = text;
    // A list of lines is stored as one text joined with line breaks, checked below.
    source["pois"][0]["children"][0]["alt"] = json::array({"first line", "second line"});
    fs::path project = InstalledProject(source, "long");
    platform::SqliteDatabase db(project / "database.db", platform::SqliteOpenMode::ReadOnly);
    auto read = db.Prepare("SELECT Description FROM POIs WHERE Id = 100");
    ASSERT_TRUE(read.Step());
    // Compares the whole text of more than 700 KB, so a single character damaged at a piece's end
    // is enough to fail.
    EXPECT_EQ(read.GetText(0), text);
    auto alt = db.Prepare("SELECT Alt FROM POIs WHERE Id = 101");
    ASSERT_TRUE(alt.Step());
    EXPECT_EQ(alt.GetText(0), "first line\nsecond line");

    fs::path dir = WriteSource(source, "bad-byte");
    std::string bytes = ReadFile(dir / "content.json");
    // Searches from 400 KB on, well past the start of the file. The JSON library writes characters
    // outside ASCII as they are, not as escapes, so the two bytes can be found.
    const size_t at = bytes.find("\u00f3", 400 * 1024);
    // The byte 0xFF does not occur in UTF-8 at all, so it is wrong whatever stands around it.
    bytes[at] = '\xff';
    WriteFile(dir / "content.json", bytes);
    // Lines count from 1: the number of line breaks before the byte, plus one.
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
    // Parsing the whole of standard output also checks that nothing but JSON is printed there;
    // remarks go to standard error.
    json read = json::parse(result.Out);
    ASSERT_EQ(read["groups"].size(), 1u);
    EXPECT_EQ(read["groups"][0]["Name"], "Hall");
    EXPECT_EQ(read["groups"][0]["Alt"], "");
    EXPECT_EQ(read["categories"][0]["Group"], 1);
    EXPECT_EQ(read["categories"][0]["Map1"], "media/map.png");
    EXPECT_EQ(read["categories"][0]["Language"], "");
    // One entry, not three: the other two POIs are read as children of the room.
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
    // A POI without children has null here, not an empty list.
    EXPECT_TRUE(well["Childrens"].is_null());

    // A language without rows reads as an empty list; rows without a top level as no list.
    EXPECT_EQ(json::parse(RunGuideContent({"inspect", db.string(), "--lang", "de"}).Out)["pois"],
              json::array());
    // POI 101 already has 100 as its parent, so the two now point at each other and no row is left
    // at the top of the tree.
    RunSql(db, "UPDATE POIs SET Parent = 101 WHERE Id = 100");
    auto noTop = RunGuideContent({"inspect", db.string(), "--lang", "en"});
    ASSERT_EQ(noTop.ExitCode, 0) << noTop.Err;
    EXPECT_TRUE(json::parse(noTop.Out)["pois"].is_null());

    // Rows without a required text are left out, as the app leaves them out, and named.
    RunSql(db, "UPDATE POIs SET Parent = 0 WHERE Id = 100; UPDATE POIs SET MediaFiles = NULL WHERE Id = 101");
    auto withNull = RunGuideContent({"inspect", db.string(), "--lang", "en"});
    ASSERT_EQ(withNull.ExitCode, 0) << withNull.Err;
    ASSERT_EQ(json::parse(withNull.Out)["pois"].size(), 1u);
    // POI 101 is gone and POI 102 remains: a row left out does not take its sibling or its parent
    // with it.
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
    // A blank code is a valid question without an answer, so it gives exit code 1 like an unknown
    // id, not the 2 of a usage error.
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
    // An archive with one ordinary entry, good.txt, and one whose path climbs out of the
    // destination folder. The two forms answer the second entry differently.
    const fs::path climbing = fs::path(GUIDE_FIXTURES_DIR) / "hostile-archives" / "snyk-zip-slip.zip";
    fs::path fileForm = temp_ / "file", streamForm = temp_ / "stream";
    fs::create_directories(fileForm);
    fs::create_directories(streamForm);

    auto file = RunGuideContent({"unpack", climbing.string(), fileForm.string()});
    // The file form treats the climbing entry as a failure of the whole run.
    EXPECT_EQ(file.ExitCode, 1);
    EXPECT_NE(file.Err.find("Trying to extract file outside of destination directory."), std::string::npos)
        << file.Err;

    auto stream = RunGuideContent({"unpack", climbing.string(), streamForm.string(), "--stream"});
    // The stream form skips that entry with a remark on standard error, unpacks the rest and
    // counts as successful.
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
        // Each edition unpacks into a folder named 1, so each gets a data folder of its own.
        testing_support::TempDir data;
        auto result = RunGuideContent({"install", "--app-id", c.AppId, "--data-dir", data.Path().string(),
                                       "--assets", GUIDE_BUILD_ASSETS_DIR});
        EXPECT_EQ(result.ExitCode, 0) << result.Err;
        // The whole output is compared, so the recorded version must be the only thing printed.
        EXPECT_EQ(result.Out, c.Line);
        EXPECT_TRUE(fs::is_regular_file(data / "1" / "database.db"));
        EXPECT_TRUE(fs::is_directory(data / "1" / "media"));
    }
}

TEST_F(GuideContentTest, DeepNestingAndLongParentChainsAreFindingsNeverCrashes) {
    // POI children nested 5000 deep, written as text: far deeper than any stack of one call per level.
    std::string pois;
    // Level i has the id 1000 + i, so a finding's id tells the level it belongs to.
    const int depth = 5000;
    for (int i = 1; i <= depth; ++i) {
        // Each object is left open inside its "children" list; the next loop closes all of them,
        // the innermost with an empty list.
        pois += R"({"id":)" + std::to_string(1000 + i) + R"(,"category":10,"code":")" + std::to_string(i) +
                R"(","name":"Level","children":[)";
    }
    for (int i = 0; i < depth; ++i) {
        pois += "]}";
    }
    json base = BaseSource();
    fs::path nested = WriteSource(base, "nested");
    std::string text = base.dump();
    // Inserts the nested tree at the front of the list, directly after the eight characters that
    // open it, with a comma before the room that follows. The search relies on dump() without
    // indentation, which puts no space after the colon.
    text.replace(text.find(R"("pois":[)") + 8, 0, pois + ",");
    WriteFile(nested / "content.json", text);
    // Both commands read the source, so both have to survive it.
    for (const std::string& command : {"validate", "build"}) {
        std::vector<std::string> args{command, nested.string()};
        if (command == "build") {
            args.insert(args.end(), {"-o", (temp_ / "nested.zip").string()});
        }
        auto result = RunGuideContent(args);
        // An ordinary failure with findings; a crash would not give this code.
        EXPECT_EQ(result.ExitCode, 1) << command << ": " << result.Err;
        EXPECT_NE(result.Out.find("POI 1007: it is on level 7 of the POI tree"), std::string::npos)
            << command;
        // Reading stops at the first level too deep, so one finding stands for the 4994 levels
        // from 7 down.
        EXPECT_EQ(result.Out.find("POI 1008"), std::string::npos) << command << ": nothing below it is read";
    }

    // A database whose parent chain is thousands deep, with a loop beside it: every row below the
    // sixth level is named once, with its level.
    fs::path project = InstalledProject(BaseSource(), "chain");
    // Rows 1 to 3000 form the chain below room 100; two more rows form the loop.
    const int chain = 3000;
    {
        platform::SqliteDatabase db(project / "database.db", platform::SqliteOpenMode::ReadWrite);
        // One transaction and no waiting for the disk keep three thousand inserts quick.
        db.Exec("PRAGMA synchronous = OFF; BEGIN");
        // Parameter 1 is used twice, as the id and as the sequence.
        auto insert =
            db.Prepare("INSERT INTO POIs (Id, Name, Category, Codename, MediaFiles, MediaFilesTexts, "
                       "Language, Parent, Sequence) VALUES (?1, 'P', 10, ?2, '', '', 'en', ?3, ?1)");
        for (int i = 1; i <= chain + 2; ++i) {
            const int id = 5000 + i;
            // The last two name each other: a loop.
            const int parent = i == 1 ? 100 : i == chain + 1 ? 5000 + chain + 2 : id - 1;
            insert.Bind(1, id).Bind(2, "c" + std::to_string(id)).Bind(3, parent).Step();
            // A statement has to be reset before it can be bound and run again.
            insert.Reset();
        }
        db.Exec("COMMIT");
    }
    auto result = RunGuideContent({"validate", project.string()});
    EXPECT_EQ(result.ExitCode, 1);
    // The numbers below follow from the levels: chain row i is on level i + 1, so rows 6 to 3000
    // lie below the sixth level, which makes 2995 = 3000 + 1 - 6 findings. The rows of the loop
    // have no level and are counted apart.
    std::size_t deep = 0, loops = 0;
    // Counts the occurrences of the phrase; the step by one moves past the match just found, or
    // find would return it again.
    for (std::size_t at = 0; (at = result.Out.find("of the POI tree", at)) != std::string::npos; ++at) {
        ++deep;
    }
    for (std::size_t at = 0;
         (at = result.Out.find("chain of parents comes back to it", at)) != std::string::npos; ++at) {
        ++loops;
    }
    // Room 100 is level 1, so chain row i is level i + 1.
    EXPECT_EQ(deep, static_cast<std::size_t>(chain + 1 - MaxLevels));
    // The last row of the chain, id 8000, must be named with its true level 3001, not with the
    // level where counting might have stopped.
    EXPECT_NE(result.Out.find("database.db POIs Id " + std::to_string(5000 + chain) + ": POI " +
                              std::to_string(5000 + chain) + " is on level " + std::to_string(chain + 1) +
                              " "),
              std::string::npos);
    // One finding for each of the two rows in the loop.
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
    // A copy of the good archive in which only the stored checksum of the database will be wrong.
    std::vector<std::uint8_t> damaged(goodText.begin(), goodText.end());
    {
        platform::ZipReader reader(damaged);
        for (int i = 0; i < reader.EntryCount(); ++i) {
            if (reader.Entry(i).Name == "database.db") {
                // Flips the lowest bit of the checksum in both places that hold it, the central
                // directory and the local header. The two still agree with each other and the
                // packed data is untouched, so the fault shows only when the entry is unpacked and
                // its checksum compared.
                testing_support::SetEntryField(
                    damaged, i, testing_support::CentralCrc, testing_support::LocalCrc,
                    testing_support::ReadU32(damaged, testing_support::CentralRecordAt(damaged, i) +
                                                          testing_support::CentralCrc) ^
                        1);
            }
        }
    }
    // A settings file with a limit lower than the number of entries in the good archive; the last
    // case hands it to the tool through its environment.
    WriteFile(temp_ / "few.json", R"({"Archives": {"MaxEntries": 3}})");
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        std::string expected;
        std::vector<std::string> environment;
    };
    // Each archive breaks one rule. Three megabytes of zeros pack into very little, which gives
    // the high ratio. The twenty records that share one body of 1 MB would unpack to twenty times
    // that. The last case uses the undamaged archive, so the lowered limit alone is what refuses
    // it.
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
        // The case without bytes of its own uses this file; the others replace it with the archive
        // they built.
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
        // Each file exceeds 700000 bytes, so the six come to more than 4.2 million, while the file
        // system below holds 2 MB.
        WriteFile(dir / name, photo + testing_support::RandomText(700000, i));
        // Ids and codes run from 200 to 205, clear of those in the base source, so no duplicate is
        // reported.
        source["pois"][0]["children"].push_back(
            {{"id", 200 + i}, {"code", std::to_string(200 + i)}, {"name", "Big"}, {"image", name}});
    }
    // WriteSource wrote the file before the six POIs were added, so it is written again.
    WriteFile(dir / "content.json", source.dump(2));
    fs::path archive = temp_ / "big.zip";
    ASSERT_EQ(RunGuideContent({"build", dir.string(), "-o", archive.string()}).ExitCode, 0);
    const fs::path small = temp_ / "small-tmp";
    fs::create_directories(small);
    // Mounted only after the build, so that the limit applies to validate alone.
    ASSERT_EQ(mount("tmpfs", small.c_str(), "tmpfs", 0, "size=2m"), 0);
    auto result = RunGuideContent({"validate", archive.string()}, {"TMPDIR=" + small.string()});
    // Unmounted before the result is checked and before the fixture's folder goes; MNT_DETACH
    // works even if something in it is still in use.
    umount2(small.c_str(), MNT_DETACH);
    // Were the entries kept side by side, the file system would fill up and the run would fail.
    EXPECT_EQ(result.ExitCode, 0) << result.Out << result.Err;
}

TEST_F(GuideContentTest, UsageErrorsExitWithTwo) {
    // The files named in these lines need not exist: a wrong command line is refused with 2 before
    // the tool looks for them.
    EXPECT_EQ(RunGuideContent({}).ExitCode, 2);
    EXPECT_EQ(RunGuideContent({"frobnicate"}).ExitCode, 2);
    EXPECT_EQ(RunGuideContent({"find", "x.db", "--lang", "en"}).ExitCode, 2);
    // find takes exactly one of --code and --id; the line above gives neither, this one both.
    EXPECT_EQ(RunGuideContent({"find", "x.db", "--lang", "en", "--code", "1", "--id", "2"}).ExitCode, 2);
    EXPECT_EQ(RunGuideContent({"build", "src"}).ExitCode, 2);
    // Asking for help is not an error, unlike giving no command at all.
    EXPECT_EQ(RunGuideContent({"--help"}).ExitCode, 0);
}

} // namespace
