/*
 * Runs ContentDatabase against real SQLite files in the data directory of a simulated platform. A
 * typical test writes rows through ContentFile in an inner scope, which closes the writing
 * connection, then calls Open and compares the lists, counts, groups and categories with what was
 * written. The recurring subject is how GetPOIs turns Parent and Sequence into a tree of shared
 * rows, and which rows it leaves out. The last tests cover a missing table, a missing file, a file
 * of another kind, and the promise that reading does not change the content file.
 */
#include "app/data/ContentDatabase.h"
#include "app/settings/AppSettings.h"
#include "app/settings/SiteSettings.h"
#include "platform/core/Failure.h"
#include "platform/core/Log.h"
#include "platform/sim/SimPlatform.h"
#include "tests/app/data/ContentFile.h"

#include <fstream>
#include <gtest/gtest.h>
#include <set>

using namespace guide;
using testing_support::ContentFile;

namespace {

// Members are built before the constructor body and destroyed after the destructor body, so the
// simulated platform exists both when the settings are loaded and when they are reset. Settings
// are shared by the whole process, hence the reset on both sides of a test.
struct ContentDatabaseTest : ::testing::Test {
    ContentDatabaseTest() {
        AppSettings::Reset();
        SiteSettings::Set(SiteSettings{});
        project = AppSettings::Instance().ListOfProjects->front();
    }
    ~ContentDatabaseTest() override { AppSettings::Reset(); }

    // Spelled out by hand instead of calling GetPath, so that the path test below has something
    // independent to compare with. Files written here are the ones Open finds.
    std::filesystem::path DbFile() const { return sim.Instance->GetPaths().DataDir / "1" / "database.db"; }

    // Opens the project's content file and returns it with what the callback reported.
    std::unique_ptr<ContentDatabase> Open(int* calls = nullptr, bool* loaded = nullptr) {
        int count = 0;
        bool result = false;
        // The callback runs while make_unique is still working, so db has no value yet and the
        // callback must use the reference it is handed. Capturing the locals by reference is fine
        // for the same reason: the call is over before they go.
        auto db = std::make_unique<ContentDatabase>(project, [&](bool ok, ContentDatabase& self) {
            ++count;
            result = ok;
            EXPECT_EQ(ok, self.IsOpen());
        });
        EXPECT_EQ(count, 1) << "the callback runs exactly once, inside the constructor";
        if (calls) {
            *calls = count;
        }
        if (loaded) {
            *loaded = result;
        }
        return db;
    }

    platform::SimPlatform sim{{.SystemLanguage = platform::SystemLanguage::Hungarian}};
    ProjectData project;
};

// The list must not be null, because it is dereferenced unchecked. Tests where null is possible
// assert the list first.
std::vector<int> Ids(const POIList& list) {
    std::vector<int> ids;
    for (auto& row : *list) {
        ids.push_back(row->Id);
    }
    return ids;
}

// Counts each row object of the tree; a row standing in two places shows up twice.
void CountRows(const POIList& list, std::multiset<const POIDataRow*>& seen, int depth, int& maxDepth) {
    // Raised on entry, before a row is looked at, so an empty list at depth 1 still gives a depth
    // of 1. The walk has no guard against cycles: a tree containing itself would recurse without
    // end.
    maxDepth = std::max(maxDepth, depth);
    for (auto& row : *list) {
        // The address is the key, not the Id, so two rows that share an Id count as two objects.
        seen.insert(row.get());
        if (row->Childrens) {
            CountRows(row->Childrens, seen, depth + 1, maxDepth);
        }
    }
}

} // namespace

TEST_F(ContentDatabaseTest, PathIsBelowTheProjectDirectory) {
    EXPECT_EQ(ContentDatabase::GetPath(project), DbFile().string());
}

// Sequence decides the order, not the Id or the order of insertion: rows 7, 3 and 9 carry the
// sequences 2, 5 and 1, so the list reads 9, 7, 3. Row 4 is English and stays out.
TEST_F(ContentDatabaseTest, FlatListKeepsSequenceOrderAndCopiesEveryColumn) {
    {
        // The block ends the writer's life before Open, so the database under test reads a
        // finished file.
        ContentFile file(DbFile());
        POIs full;
        full.Id = 7;
        full.Name = "Kápolna";
        full.Alt = "Chapel";
        full.Category = 3;
        full.Image = "img/7_thumbnail.jpg";
        full.MediaFiles = "a.jpg|b.jpg";
        full.MediaFilesTexts = "A|B";
        full.AudioGuideFile = "audio/7.mp3";
        full.CoordX = 12.5f;
        full.CoordY = -1;
        full.Description = "<h1 title=\"x\">Text</h1>";
        full.iBeacon = "beacon-7";
        full.Codename = "7";
        full.Number = "VII";
        full.CategoryName = "Templom";
        full.Language = "hu";
        full.Sequence = 2;
        full.GroupChilds = 1;
        full.Action = "game_velmorin_maze";
        full.WebsiteLink = "https://example.test/";
        full.WebsiteLinkText = "More";
        full.Video = "video/7.mp4";
        full.MapIndex = 1;
        full.MapOpenIndex = 0;
        file.AddPOI(full);
        file.AddPOI(3, 0, 5);
        file.AddPOI(9, 0, 1);
        file.AddPOI(4, 0, 3, "en");
    }
    auto db = Open();
    auto list = db->GetPOIs("hu");
    ASSERT_TRUE(list);
    EXPECT_EQ(Ids(list), (std::vector<int>{9, 7, 3}));
    for (auto& row : *list) {
        // With no parents in play the rows stay without a child list; the pointer is null rather
        // than an empty list.
        EXPECT_FALSE(row->Childrens) << row->Id;
    }
    const POIDataRow& r = *(*list)[1];
    EXPECT_EQ(r.Name, "Kápolna");
    EXPECT_EQ(r.Alt, "Chapel");
    EXPECT_EQ(r.Category, 3);
    EXPECT_EQ(r.Image, "img/7_thumbnail.jpg");
    EXPECT_EQ(r.MediaFiles, (std::vector<std::string>{"a.jpg", "b.jpg"}));
    EXPECT_EQ(r.MediaFilesTexts, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(r.AudioGuideFile, "audio/7.mp3");
    EXPECT_FLOAT_EQ(r.CoordX, 12.5f);
    EXPECT_FLOAT_EQ(r.CoordY, -1);
    EXPECT_EQ(r.Description, "<h1 title=\"x\">Text</h1>");
    EXPECT_EQ(r.iBeacon, "beacon-7");
    EXPECT_EQ(r.Codename, "7");
    EXPECT_EQ(r.Number, "VII");
    EXPECT_EQ(r.CategoryName, "Templom");
    EXPECT_EQ(r.Language, "hu");
    EXPECT_EQ(r.Sequence, 2);
    EXPECT_EQ(r.GroupChilds, 1);
    EXPECT_EQ(r.Action, "game_velmorin_maze");
    EXPECT_EQ(r.WebsiteLink, "https://example.test/");
    EXPECT_EQ(r.WebsiteLinkText, "More");
    EXPECT_EQ(r.Video, "video/7.mp4");
    EXPECT_EQ(r.MapIndex, 1);
    EXPECT_EQ(r.MapOpenIndex, 0);
    // The table written by ContentFile has no column for these two fields, so they must keep their
    // defaults.
    EXPECT_EQ(r.AssignedIndex, 0);
    EXPECT_EQ(r.YoutubeLink, "");

    EXPECT_EQ(Ids(db->GetPOIs("en")), (std::vector<int>{4}));
    // The language is compared with its case, so the \"hu\" rows do not answer to \"HU\". Null is
    // kept for another situation: rows exist but none is at the top, as NoTopLevelGivesNullList
    // shows.
    auto none = db->GetPOIs("HU");
    ASSERT_TRUE(none) << "no rows give an empty list, not a null one";
    EXPECT_TRUE(none->empty());
}

// Rows 12 and 11 are inserted in that order but have the sequences 2 and 1, so children are sorted
// as the top level is. Row 111 hangs below 11 and gives a third level.
TEST_F(ContentDatabaseTest, ParentsMakeATreeOfSharedRows) {
    {
        ContentFile file(DbFile());
        file.AddPOI(1, 0, 10);
        file.AddPOI(2, 0, 20);
        file.AddPOI(12, 1, 2);
        file.AddPOI(11, 1, 1);
        file.AddPOI(111, 11, 1);
        file.AddPOI(50, 999, 5); // its parent is no row
        file.AddPOI(60, 1, 3, "en");
    }
    auto db = Open();
    auto tree = db->GetPOIs("hu");
    ASSERT_TRUE(tree);
    EXPECT_EQ(Ids(tree), (std::vector<int>{1, 2}));
    auto& first = *(*tree)[0];
    ASSERT_TRUE(first.Childrens);
    EXPECT_EQ(Ids(first.Childrens), (std::vector<int>{11, 12}));
    ASSERT_TRUE((*first.Childrens)[0]->Childrens);
    EXPECT_EQ(Ids((*first.Childrens)[0]->Childrens), (std::vector<int>{111}));
    EXPECT_FALSE((*first.Childrens)[1]->Childrens);
    EXPECT_FALSE((*tree)[1]->Childrens) << "a row without children keeps no list";

    std::multiset<const POIDataRow*> seen;
    int depth = 0;
    // The walk starts at depth 1 and meets 1, 11, 111, 12 and 2, which makes the five rows
    // expected next.
    CountRows(tree, seen, 1, depth);
    EXPECT_EQ(seen.size(), 5u) << "the orphan and the other language stay out";
    // A set drops repeated addresses, so equal sizes mean that no row object stands in two places.
    EXPECT_EQ(std::set<const POIDataRow*>(seen.begin(), seen.end()).size(), seen.size());
}

// Row 1 names a parent that is no row, and row 2 hangs below row 1. Neither can be reached from
// parent 0, so even the row with an existing parent is lost and the result is null.
TEST_F(ContentDatabaseTest, NoTopLevelGivesNullList) {
    {
        ContentFile file(DbFile());
        file.AddPOI(1, 5, 1);
        file.AddPOI(2, 1, 2);
    }
    auto db = Open();
    EXPECT_EQ(db->GetPOIs("hu"), nullptr);
}

// Seven rows form a chain in which row n has the parent n - 1, so row 1 has parent 0 and is the
// top. The seventh is cut off without an error.
TEST_F(ContentDatabaseTest, TreeKeepsSixLevels) {
    {
        ContentFile file(DbFile());
        for (int level = 1; level <= 7; ++level) {
            file.AddPOI(level, level - 1, level);
        }
    }
    auto db = Open();
    auto level = db->GetPOIs("hu");
    int levels = 0;
    // Follows the single row of each level down. The loop ends on a null child list, so the sixth
    // row must have none; an empty list there would fail the size check.
    while (level) {
        ASSERT_EQ(level->size(), 1u);
        ++levels;
        EXPECT_EQ(level->front()->Id, levels);
        level = level->front()->Childrens;
    }
    EXPECT_EQ(levels, 6);
}

// Parents are named by Id, and here two rows have Id 5. Linking by Id alone would hang the second
// one below itself. The test demands three distinct objects, each met once, but leaves open which
// of the two rows 5 gets row 6.
TEST_F(ContentDatabaseTest, RepeatedIdsCannotMakeTheTreeContainItself) {
    {
        ContentFile file(DbFile());
        file.AddPOI(5, 0, 1);
        file.AddPOI(5, 5, 2); // names itself as parent
        file.AddPOI(6, 5, 3);
    }
    auto db = Open();
    auto tree = db->GetPOIs("hu");
    ASSERT_TRUE(tree);
    std::multiset<const POIDataRow*> seen;
    int depth = 0;
    CountRows(tree, seen, 1, depth);
    EXPECT_EQ(std::set<const POIDataRow*>(seen.begin(), seen.end()).size(), seen.size())
        << "every row object stands once";
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_LE(depth, 6);
}

// The counts stand for the lists: whatever GetPOIs leaves out of the tree, the counts leave out
// too, with or without an index for the queries to use.
TEST_F(ContentDatabaseTest, CountsAreTheSizesOfTheListsWithAndWithoutIndexes) {
    struct Row {
        int Id, Parent, Sequence;
    };
    struct Case {
        const char* Name;
        std::vector<Row> Rows;
        int NullMediaFiles = 0; // the id of a row whose MediaFiles is NULL (left out of the list)
    };
    // The first list is a chain one level deeper than the tree keeps, so its counts must stop at
    // six rows.
    std::vector<Row> sevenDeep, wide;
    for (int level = 1; level <= 7; ++level) {
        sevenDeep.push_back({level, level - 1, level});
    }
    // Rows 1 to 30 are at the top; the others have the parent (i - 1) / 10, from 3 for row 31 to
    // 29 for row 300, so the tree has two levels. Sequence falls as i grows, which sorts children
    // ahead of their parents.
    for (int i = 1; i <= 300; ++i) {
        wide.push_back({i, i <= 30 ? 0 : (i - 1) / 10, 1000 - i}); // parents after children in the file
    }
    // Some results differ from the number of rows stored: \"no top level\" counts 0 of its 2 rows,
    // \"seven levels\" counts 6 of 7, and the last case counts 2 of 4, since row 3 goes with its
    // parent 2.
    const std::vector<Case> cases = {
        {"empty", {}},
        {"flat, negative parent kept", {{1, 0, 3}, {2, 0, 1}, {3, -4, 2}}},
        {"tree with orphan and negative parent", {{1, 0, 1}, {2, 1, 2}, {3, 2, 3}, {4, 99, 4}, {5, -1, 5}}},
        {"no top level", {{1, 5, 1}, {2, 1, 2}}},
        {"seven levels", sevenDeep},
        {"repeated ids", {{5, 0, 1}, {5, 5, 2}, {6, 5, 3}, {6, 6, 4}}},
        {"equal sequences", {{1, 0, 1}, {2, 0, 1}, {3, 2, 1}, {4, 3, 1}}},
        {"wide", wide},
        {"row without a required text", {{1, 0, 1}, {2, 1, 2}, {3, 2, 3}, {4, 0, 4}}, 2},
    };
    // One file per run, each case in a language of its own.
    for (bool indexed : {false, true}) {
        // ContentFile creates its tables unconditionally, so the file of the previous round has to
        // go first or CREATE TABLE would fail.
        std::filesystem::remove(DbFile());
        {
            ContentFile file(DbFile());
            // One transaction for the several hundred inserts spares SQLite a commit per row. It
            // must be committed before the block ends, because Open reads through a connection of
            // its own.
            platform::SqliteTransaction transaction(file.Db());
            for (size_t i = 0; i < cases.size(); ++i) {
                const std::string lang = "l" + std::to_string(i);
                for (const Row& row : cases[i].Rows) {
                    file.AddPOI(row.Id, row.Parent, row.Sequence, lang);
                }
                if (cases[i].NullMediaFiles != 0) {
                    file.Db().Exec("UPDATE POIs SET MediaFiles = NULL WHERE Language = '" + lang +
                                   "' AND Id = " + std::to_string(cases[i].NullMediaFiles));
                }
                // Gives 0, 1 or 2 groups and categories depending on the case number, so a
                // language without them is covered as well.
                for (size_t g = 0; g < i % 3; ++g) {
                    file.AddGroup(int(g) + 1, "Group", lang);
                    file.AddCategory(int(g) + 10, "Category", 1, lang);
                }
            }
            if (indexed) {
                // Starts with the filter column and then the sort column, and holds the parent and
                // Id too, so SQLite may answer a tree query from the index alone. The counts must
                // not depend on that choice.
                file.Db().Exec("CREATE INDEX ByLanguage ON POIs (Language, Sequence, Parent, Id)");
                file.Db().Exec("CREATE INDEX GroupsByLanguage ON Groups (Language)");
            }
            transaction.Commit();
        }
        auto db = Open();
        for (size_t i = 0; i < cases.size(); ++i) {
            SCOPED_TRACE(std::string(cases[i].Name) + (indexed ? ", indexed" : ""));
            const std::string lang = "l" + std::to_string(i);
            POIList tree = db->GetPOIs(lang);
            std::multiset<const POIDataRow*> seen;
            int depth = 0;
            // A null tree leaves seen empty, so both counts are then expected to be 0.
            if (tree) {
                CountRows(tree, seen, 1, depth);
            }
            ContentDatabase::POICounts counts = db->CountPOIs(lang);
            // All is the number of rows reachable in the tree, not the number of table rows in
            // that language.
            EXPECT_EQ(counts.All, seen.size());
            EXPECT_EQ(counts.TopLevel, tree ? tree->size() : 0u);
            EXPECT_EQ(db->CountGroups(lang), db->GetGroups(lang).size());
            EXPECT_EQ(db->CountCategories(lang), db->GetCategories(lang).size());
        }
    }
}

// The text is cut at every bar and nothing is trimmed or dropped, so n bars give n + 1 pieces and
// an empty text gives one empty piece. Names and texts are split alike, which keeps them paired by
// position.
TEST_F(ContentDatabaseTest, MediaFilesSplitKeepsEmptyPieces) {
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"", {""}},
        {"a.jpg", {"a.jpg"}},
        {"a.jpg|b.jpg", {"a.jpg", "b.jpg"}},
        {"a.jpg|", {"a.jpg", ""}},
        {"a.jpg||b.jpg", {"a.jpg", "", "b.jpg"}},
        {"|", {"", ""}},
        {" x | y ", {" x ", " y "}},
    };
    {
        ContentFile file(DbFile());
        for (size_t i = 0; i < cases.size(); ++i) {
            POIs p;
            // Id and Sequence both follow the case number, so the list comes back in the order of
            // the cases and index i can be used for both.
            p.Id = static_cast<int>(i) + 1;
            p.Sequence = p.Id;
            p.Language = "hu";
            p.MediaFiles = cases[i].first;
            p.MediaFilesTexts = cases[i].first;
            file.AddPOI(p);
        }
    }
    auto db = Open();
    auto list = db->GetPOIs("hu");
    ASSERT_EQ(list->size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ((*list)[i]->MediaFiles, cases[i].second) << "\"" << cases[i].first << "\"";
        EXPECT_EQ((*list)[i]->MediaFilesTexts, cases[i].second) << "\"" << cases[i].first << "\"";
    }
}

// A NULL in one of these columns drops its row instead of failing the whole load. Row 3 goes too,
// because its parent 2 is no longer there.
TEST_F(ContentDatabaseTest, ARowWithANullRequiredTextIsLeftOutAndTheRestLoads) {
    for (const char* column : {"Codename", "MediaFiles", "MediaFilesTexts"}) {
        SCOPED_TRACE(column);
        {
            std::filesystem::remove(DbFile());
            ContentFile file(DbFile());
            file.AddPOI(1, 0, 1);
            file.AddPOI(2, 0, 2);
            file.AddPOI(3, 2, 3); // a child of the row left out
            file.AddPOI(4, 0, 4);
            file.Db().Exec(std::string("UPDATE POIs SET ") + column + " = NULL WHERE Id = 2");
        }
        auto db = Open();
        // Captures from here on, after Open, so the lines checked below come from GetPOIs.
        platform::LogCapture log;
        POIList list = db->GetPOIs("hu");
        ASSERT_TRUE(list);
        EXPECT_EQ(Ids(list), (std::vector<int>{1, 4}));
        // One line for two missing rows: the child that vanishes with its parent is not reported.
        ASSERT_EQ(log.Lines().size(), 1u) << log.All();
        EXPECT_EQ(log.Lines()[0].Level, platform::LogLevel::Warning);
        EXPECT_EQ(log.Lines()[0].Text,
                  std::string("ContentDatabase.GetPOIs: the POIs row with Id 2 has NULL ") + column +
                      " and is left out");
        EXPECT_EQ(ContentDatabase::searchPOI("1", list)->Id, 1);
    }
}

// Outside the required columns a NULL is harmless. A NULL Parent reads as 0, which is what puts
// the row at the top level and into the list at all.
TEST_F(ContentDatabaseTest, NullInOtherTextsReadsAsEmpty) {
    {
        ContentFile file(DbFile());
        file.AddPOI(1, 0, 1);
        file.Db().Exec("UPDATE POIs SET Name = NULL, Description = NULL, Video = NULL, Parent = NULL");
    }
    auto db = Open();
    auto list = db->GetPOIs("hu");
    ASSERT_EQ(list->size(), 1u);
    EXPECT_EQ(list->front()->Name, "");
    EXPECT_EQ(list->front()->Description, "");
    EXPECT_EQ(list->front()->Parent, 0);
}

// Both queries filter by language: Id 1 exists in Hungarian and in English, and only the Hungarian
// group may appear in the first result.
TEST_F(ContentDatabaseTest, GroupsAndCategoriesFillTheirFields) {
    {
        ContentFile file(DbFile());
        file.AddGroup(2, "Második", "hu");
        file.AddGroup(1, "Első", "hu");
        file.AddGroup(1, "First", "en");
        file.AddCategory(10, "Kert", 1, "hu");
        file.AddCategory(11, "Garden", 1, "en");
    }
    auto db = Open();
    auto groups = db->GetGroups("hu");
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0]->Id, 2) << "database order, no sort";
    EXPECT_EQ(groups[0]->Name, "Második");
    // Id and Name come from the table; the other fields show their defaults.
    EXPECT_EQ(groups[1]->ToString(), "1, Első, , 0, , , , , , , , ");

    auto categories = db->GetCategories("hu");
    ASSERT_EQ(categories.size(), 1u);
    const auto& c = *categories[0];
    // AddCategory stores the third map and its text as empty strings, hence the blanks near the
    // end.
    EXPECT_EQ(c.ToString(),
              "10, Kert, Kert alt, 1, cat10.jpg, map1.png, Ground floor, map2.png, First floor, , , ");
    EXPECT_EQ(c.Language, "") << "Language is not copied";
    EXPECT_EQ(db->GetCategories("en")[0]->Name, "Garden");
}

// The check does not look at languages: in the first case the group, the category and the POI are
// each in a different one, and the answer is still true.
TEST_F(ContentDatabaseTest, HasAnyValidDataNeedsRowsInAllThreeTables) {
    struct Case {
        bool groups, categories, pois;
    };
    // All three tables filled, each one empty in turn, and nothing at all.
    for (Case c : {Case{true, true, true}, Case{false, true, true}, Case{true, false, true},
                   Case{true, true, false}, Case{false, false, false}}) {
        std::filesystem::remove(DbFile());
        {
            ContentFile file(DbFile());
            if (c.groups) {
                file.AddGroup(1, "G", "de"); // any language counts
            }
            if (c.categories) {
                file.AddCategory(1, "C", 1, "hu");
            }
            if (c.pois) {
                file.AddPOI(1, 0, 1, "en");
            }
        }
        auto db = Open();
        EXPECT_EQ(db->HasAnyValidData(), c.groups && c.categories && c.pois)
            << c.groups << c.categories << c.pois;
        // A closed database answers false instead of throwing, and closing it a second time must
        // be harmless.
        db->Close();
        EXPECT_FALSE(db->HasAnyValidData());
        EXPECT_FALSE(db->IsOpen());
        db->Close();
    }
}

// The same missing table shows up in two ways: HasAnyValidData logs the error and answers false,
// while GetPOIs throws. The connection survives both, as the groups can still be read.
TEST_F(ContentDatabaseTest, MissingTableFailsItsQuery) {
    {
        ContentFile file(DbFile());
        file.AddGroup(1, "G", "hu");
        file.AddCategory(1, "C", 1, "hu");
        // The other two tables hold rows, so a false answer can come only from the missing one.
        file.Db().Exec("DROP TABLE POIs");
    }
    platform::LogCapture log;
    auto db = Open();
    EXPECT_FALSE(db->HasAnyValidData());
    EXPECT_TRUE(log.Contains("no such table: POIs"));
    try {
        db->GetPOIs("hu");
        FAIL() << "a missing table was read";
    } catch (const platform::Failure& e) {
        EXPECT_NE(std::string(e.what()).find("no such table"), std::string::npos) << e.what();
    }
    EXPECT_EQ(db->GetGroups("hu").size(), 1u);
}

// No ContentFile is made here, so the path does not exist. The constructor does not throw: it
// logs, asks the platform to quit and reports false, and the object remains usable for the calls
// below.
TEST_F(ContentDatabaseTest, MissingFileLogsAsksToQuitAndReportsFalse) {
    platform::LogCapture log;
    // Starts as true so that the false checked below must have come from the callback.
    bool loaded = true;
    auto db = Open(nullptr, &loaded);
    EXPECT_FALSE(loaded);
    EXPECT_FALSE(db->IsOpen());
    EXPECT_TRUE(sim.Instance->QuitRequested());
    EXPECT_TRUE(log.Contains(platform::LogLevel::Error,
                             "ContentDatabase constructor exited... there is no valid database!!!!"));
    EXPECT_TRUE(log.Contains(platform::LogLevel::Error, "ContentDatabase construct message: "));
    EXPECT_TRUE(
        log.Contains(platform::LogLevel::Error, "ContentDatabase construct db path: " + DbFile().string()));
    EXPECT_FALSE(std::filesystem::exists(DbFile())) << "a read-only open creates nothing";
    EXPECT_FALSE(db->HasAnyValidData());
    // Without a connection a query throws; an empty or null list would look like a content
    // database without matching rows.
    EXPECT_THROW(db->GetPOIs("hu"), platform::Failure);
}

// SQLite does not read a file when it is opened, so junk is noticed at the first access. Reporting
// false therefore means the constructor has already read from the file. The request to quit is
// kept for a file that is missing.
TEST_F(ContentDatabaseTest, FileThatIsNotADatabaseReportsFalse) {
    std::filesystem::create_directories(DbFile().parent_path());
    std::ofstream(DbFile(), std::ios::binary) << std::string(2048, 'x');
    platform::LogCapture log;
    bool loaded = true;
    auto db = Open(nullptr, &loaded);
    EXPECT_FALSE(loaded);
    EXPECT_FALSE(sim.Instance->QuitRequested()) << "the file exists";
    EXPECT_TRUE(log.Contains(platform::LogLevel::Error, "file is not a database"));
    EXPECT_TRUE(log.Contains(platform::LogLevel::Error, "ContentDatabase construct db path: "));
    EXPECT_FALSE(db->HasAnyValidData());
}

// Time and size are taken once the writer has closed the file, and compared after the reader has
// gone too, so a write made on closing would also be noticed.
TEST_F(ContentDatabaseTest, ContentFileIsNeverWritten) {
    {
        ContentFile file(DbFile());
        file.AddPOI(1, 0, 1);
    }
    auto before = std::filesystem::last_write_time(DbFile());
    auto size = std::filesystem::file_size(DbFile());
    {
        auto db = Open();
        db->GetPOIs("hu");
        // Goes past the class to its connection: SQLite itself must refuse the statement because
        // the file is open read-only.
        EXPECT_THROW(db->conn->Exec("DELETE FROM POIs"), platform::Failure);
    }
    EXPECT_EQ(std::filesystem::last_write_time(DbFile()), before);
    EXPECT_EQ(std::filesystem::file_size(DbFile()), size);
}
