/*
 * Checks the content preview from two sides. The first test runs the preview command on a small
 * source and compares its contact sheet and picture files with a table of expected pages, for each
 * language. The second calls the page kinds directly on rows built in memory and compares
 * fingerprints before and after one edit. Page file names such as list-10.png tie the two
 * together: they carry the id of the category or POI, and for maps also a level counted from 0.
 */
#include "tests/support/TempDir.h"
#include "tests/tools/ToolRunner.h"
#include "tools/content/preview/PreviewPages.h"

#include "platform/gfx/PictureDecoder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Two languages, two categories (one with two map levels), a container POI with two children, a
// group with one, and stairs to the upper map.
json SmallSource() {
    // POIs 110 and 121 are the two that get no picture: 110 has opensMap, and 121 sits under a
    // parent with groupChildren. The children of 100, which lacks that flag, have pages of their
    // own. opensMap counts from 1, so 2 means the map drawn as map-10-1.png.
    return json::parse(R"({
      "format": 1, "languages": ["hu", "en"],
      "groups": [{"id": 1, "name": {"hu": "Terem", "en": "Hall"}}],
      "categories": [{"id": 10, "group": 1, "name": "Rooms",
                      "maps": [{"image": "media/map.png", "label": "Ground"}, {"image": "media/map.png", "label": "Up"}]},
                     {"id": 11, "group": 1, "name": "Garden"}],
      "pois": [{"id": 100, "category": 10, "code": "1", "name": "Room", "position": [50, 50],
                "children": [{"id": 101, "code": "2", "name": "Well"}, {"id": 102, "code": "3", "name": "Bench"}]},
               {"id": 110, "category": 10, "code": "S1", "name": "Stairs", "opensMap": 2, "position": [20, 20]},
               {"id": 120, "category": 11, "code": "4", "name": "Fountain", "groupChildren": true,
                "position": [30, 30], "description": "The fountain.",
                "children": [{"id": 121, "code": "41", "name": "Basin", "description": "Its basin."}]}]
    })");
}

TEST(PreviewTest, DrawsOrAccountsForEveryPageOfEachLanguageInTheContactSheet) {
    testing_support::TempDir temp;
    const fs::path source = temp / "src";
    fs::create_directories(source / "media");
    // Both maps of category 10 name this one picture, so their two pages can differ only in what
    // is drawn besides it.
    fs::copy_file(tools_test::EditionSource("Velmorin") / "media" / "maps" / "en" / "cloister.png",
                  source / "media" / "map.png");
    tools_test::WriteFile(source / "content.json", SmallSource().dump(2));
    const fs::path out = temp / "preview";
    auto run = tools_test::RunGuideContent(
        {"preview", source.string(), "--app-id", "hu.tarvesta.velmorinov", "--out", out.string()});
    EXPECT_EQ(run.ExitCode, 0) << run.Out << run.Err;
    const std::string index = tools_test::ReadFile(out / "index.html");
    // Decides below whether a page without a reason may be left undrawn: that is accepted only
    // when the built assets lack this scene.
    const bool projectScene =
        fs::exists(fs::path(GUIDE_BUILD_ASSETS_DIR) / "ui" / "scenes" / "02_project_home.json");
    // Each page and, for the POIs the guide has no page of their own for, why not ("" for a page
    // that is drawn).
    const std::map<std::string, std::string> pages = {
        {"home.png", ""},     {"categories.png", ""},
        {"list-10.png", ""},  {"list-11.png", ""},
        {"map-10-0.png", ""}, {"map-10-1.png", ""},
        {"poi-100.png", ""},  {"poi-101.png", ""},
        {"poi-102.png", ""},  {"poi-110.png", "not drawn: it switches the map to level 2"},
        {"poi-120.png", ""},  {"poi-121.png", "not drawn: it is shown on the page of its group, POI 120"}};
    for (const std::string language : {"hu", "en"}) {
        for (const auto& [page, reason] : pages) {
            SCOPED_TRACE(language + "/" + page);
            const std::string file = language + "/" + page;
            const size_t figure = index.find("<figure id=\"" + file + "\">");
            // Stops the test here, since substr with npos as its start would throw.
            ASSERT_NE(figure, std::string::npos) << index;
            // Cut to this page's own figure, so that an image or a reason belonging to another
            // page cannot satisfy the checks.
            const std::string entry = index.substr(figure, index.find("</figure>", figure) - figure);
            // Three outcomes follow: a drawn page must have no reason in the table, an undrawn
            // page without one must blame the guide, and an undrawn page with one must state it
            // and leave no file.
            if (entry.find("<img src=\"" + file + "\"") != std::string::npos) {
                // A drawn page: a phone-shaped picture of the guide.
                EXPECT_TRUE(reason.empty()) << entry;
                auto picture = platform::PictureDecoder::DecodeFile(out / file);
                ASSERT_TRUE(picture);
                EXPECT_GT(picture->Height(), picture->Width());
            } else if (reason.empty()) {
                EXPECT_NE(entry.find("not drawn: the guide"), std::string::npos) << entry;
                EXPECT_FALSE(projectScene) << "the guide has this page, so it is drawn: " << entry;
            } else {
                EXPECT_NE(entry.find(reason), std::string::npos) << entry;
                EXPECT_FALSE(fs::exists(out / file));
            }
        }
        // Each page its own picture: a page the guide could not open would show the scene's start
        // (or another page) under its name.
        std::map<std::string, std::string> drawnBy;
        for (const auto& [page, reason] : pages) {
            if (fs::exists(out / language / page)) {
                // emplace keeps the existing entry when the bytes are already there, so at->second
                // names the earlier page in the message.
                auto [at, added] = drawnBy.emplace(tools_test::ReadFile(out / language / page), page);
                EXPECT_TRUE(added) << language << ": " << page << " shows the same as " << at->second;
            }
        }
    }
    EXPECT_EQ(index.find("map-11-"), std::string::npos) << "a category without maps has no map pages";
}

// --watch draws again only the pages whose content changed: each page's fingerprint covers what
// it shows and nothing else.
TEST(PreviewTest, OnlyThePagesThatShowAChangeGetANewFingerprint) {
    // Only Map1 is set, so a category has at most one map page, map-10-0.png for category 10; an
    // empty map leaves Garden without one.
    auto category = [](int id, const char* name, const char* map) {
        guide::Categories row;
        row.Id = id;
        row.GroupId = 1;
        row.Name = name;
        row.Map1 = map;
        row.Language = "en";
        return row;
    };
    auto poi = [](int id, int category, const char* name) {
        guide::POIs row;
        row.Id = id;
        row.Category = category;
        row.Name = name;
        row.Codename = std::to_string(id);
        row.Language = "en";
        return row;
    };
    guide::ContentRowList rows;
    rows.GroupRows = {{1, "Hall", "en"}};
    rows.CategoryRows = {category(10, "Rooms", "media/map.png"), category(11, "Garden", "")};
    // One POI in each category, so a change to the first can be told apart from pages that belong
    // to the second.
    rows.POIRows = {poi(101, 10, "Well"), poi(102, 11, "Bench")};

    auto fingerprints = [](const guide::ContentRowList& content) {
        std::map<std::string, std::string> prints;
        // Collects the pages of all kinds into one table by file name. The language matches the
        // one set on the rows above.
        for (const auto& kind : guide::PreviewPageKinds()) {
            for (const guide::PreviewPage& page : kind->Pages(content, "en")) {
                prints[page.File] = page.Fingerprint;
            }
        }
        return prints;
    };
    const auto before = fingerprints(rows);
    // Edited in place; before holds its own copies of the fingerprints and keeps the old state.
    rows.POIRows[0].Description = "A deep well.";
    const auto after = fingerprints(rows);
    // Equal sizes, together with at() below throwing on an unknown file, mean that the edit
    // neither added nor removed a page.
    ASSERT_EQ(before.size(), after.size());
    std::vector<std::string> changed;
    for (const auto& [file, print] : before) {
        if (after.at(file) != print) {
            changed.push_back(file);
        }
    }
    // The map is walked in key order, so the expected names must stand in alphabetical order. The
    // description of POI 101 reaches its own page and the list and map of category 10, while
    // list-11.png and poi-102.png must keep their fingerprints.
    EXPECT_EQ(changed, (std::vector<std::string>{"list-10.png", "map-10-0.png", "poi-101.png"}));
}

} // namespace
