/*
 * Checks Database against a simulated platform and a real SQLite file in that platform's data
 * directory. The fixture builds the simulator and resets the global settings; each test then sets
 * preferences, opens one or more Database objects on the same file name, and looks at the outcome
 * through the class itself, the preferences, the captured log or a separate read-only connection.
 * Opening a Database creates tables and may rewrite the stored language, so preferences meant to
 * influence a start are set before it, and a block scope closes one start before the next where
 * that matters. The last tests also cover time rounding, hashing, language choice, project lists
 * and the log layout.
 */
#include "app/data/Database.h"
#include "app/data/RecordModule.h"
#include "app/settings/AppSettings.h"
#include "app/settings/SiteSettings.h"
#include "platform/core/Failure.h"
#include "platform/core/Log.h"
#include "platform/sim/SimPlatform.h"
#include "platform/storage/SqliteDatabase.h"

#include <algorithm>
#include <cctype>
#include <gtest/gtest.h>
#include <map>
#include <regex>
#include <set>

using namespace guide;
namespace fs = std::filesystem;

namespace {

// The simulator is built in the initialiser list, so it exists before the settings are reset in
// the constructor body. On the way out, the destructor body resets AppSettings while the simulator
// is still alive, because members are destroyed after the body has run.
struct DatabaseTest : ::testing::Test {
    // Hungarian is the default device language, which is why the tests below expect "hu" wherever
    // the device language is taken.
    explicit DatabaseTest(
        platform::SimOptions options = {.SystemLanguage = platform::SystemLanguage::Hungarian})
        : sim(std::move(options)) {
        AppSettings::Reset();
        SiteSettings::Set(SiteSettings{});
    }
    ~DatabaseTest() override { AppSettings::Reset(); }

    platform::Preferences& Prefs() { return sim.Instance->Prefs(); }
    // Tests pass Database the bare file name; the full path it ends up with must equal this one.
    fs::path DbFile() const { return sim.Instance->GetPaths().DataDir / "chronalis.db"; }

    // Reads the file on a connection of its own, as another part of the program would.
    int Count(const std::string& table) {
        platform::SqliteDatabase db(DbFile(), platform::SqliteOpenMode::ReadOnly);
        // SQLite cannot bind a table name as a parameter, so it is joined into the text in double
        // quotes. Callers pass plain table names only.
        auto s = db.Prepare("SELECT count(*) FROM \"" + table + "\"");
        // A count(*) query yields exactly one row even for an empty table, so the result of Step
        // needs no check.
        s.Step();
        return s.GetInt(0);
    }

    platform::SimPlatform sim;
};

struct UnknownLanguageDevice : DatabaseTest {
    UnknownLanguageDevice() : DatabaseTest({.SystemLanguage = platform::SystemLanguage::Unknown}) {}
};

// Passing options replaces the fixture's whole default argument, so the Hungarian setting is not
// carried over here.
struct DeviceWithoutId : DatabaseTest {
    DeviceWithoutId() : DatabaseTest({.DeviceId = "n/a"}) {}
};

std::map<std::string, std::string> DeclaredTypes(platform::SqliteDatabase& db, const std::string& table) {
    std::map<std::string, std::string> types;
    auto s = db.Prepare("SELECT name, type FROM pragma_table_info(?1)");
    s.Bind(1, table);
    while (s.Step()) {
        // SQLite reports the standard type names in upper case.
        std::string type = s.GetText(1);
        // The lambda takes unsigned char because std::tolower is undefined for negative values
        // other than EOF.
        std::transform(type.begin(), type.end(), type.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        types[s.GetText(0)] = type;
    }
    return types;
}

} // namespace

TEST_F(DatabaseTest, FirstStartCreatesTablesAndTakesTheDeviceLanguage) {
    // A language other than the device's is planted, so that the "hu" expected below can only come
    // from the first start overwriting it.
    Prefs().SetString("SelectedLanguage", "de");
    Database db("chronalis.db");
    ASSERT_TRUE(db.IsConnected());
    EXPECT_EQ(db.DBPath, DbFile().string());
    EXPECT_FALSE(db.DBInitNeeded);
    EXPECT_EQ(Prefs().GetString("SelectedLanguage"), "hu");
    // A first start stores no version, and VersionChangeRecreatesTheFileOnce relies on a missing
    // version leaving the file alone.
    EXPECT_FALSE(Prefs().HasKey("AppVersionCode"));

    auto& conn = *db.conn;
    using Types = std::map<std::string, std::string>;
    // Favorites and Watched share one column layout, so a single expected map serves both.
    const Types marks = {{"Id", "integer"},
                         {"Module", "varchar"},
                         {"TargetId", "integer"},
                         {"Text", "varchar"},
                         {"Date", "varchar"}};
    EXPECT_EQ(DeclaredTypes(conn, "Favorites"), marks);
    EXPECT_EQ(DeclaredTypes(conn, "Watched"), marks);
    EXPECT_EQ(DeclaredTypes(conn, "Stat"), (Types{{"Id", "integer"},
                                                  {"Module", "varchar"},
                                                  {"ViewedId", "integer"},
                                                  {"Start", "bigint"},
                                                  {"End", "bigint"},
                                                  {"ViewTime", "bigint"},
                                                  {"QR", "integer"},
                                                  {"Number", "integer"},
                                                  {"Beacon", "integer"},
                                                  {"ProjectId", "integer"},
                                                  {"ProjectVersionCode", "integer"},
                                                  {"Uploaded", "integer"},
                                                  {"DeviceId", "varchar"}}));
    for (const char* table : {"Favorites", "Watched", "Stat"}) {
        EXPECT_EQ(Count(table), 0) << table;
    }

    // A later start keeps the file and the language chosen since.
    Prefs().SetString("SelectedLanguage", "en");
    // The first Database is still open here, so this also shows that two can use the file
    // together.
    Database again("chronalis.db");
    EXPECT_EQ(Prefs().GetString("SelectedLanguage"), "en");
}

// HasKey together with the fallback "x" tells a key stored as empty from a key that was never
// stored.
TEST_F(UnknownLanguageDevice, FirstStartStoresAnEmptyLanguage) {
    Prefs().SetString("SelectedLanguage", "de");
    Database db("chronalis.db");
    EXPECT_TRUE(Prefs().HasKey("SelectedLanguage"));
    EXPECT_EQ(Prefs().GetString("SelectedLanguage", "x"), "");
    EXPECT_EQ(db.GetLanguage(), "");
}

TEST_F(DatabaseTest, FileWithoutTablesIsInitialised) {
    { platform::SqliteDatabase empty(DbFile(), platform::SqliteOpenMode::ReadWriteCreate); }
    // The file must really be there before Database opens it; otherwise this would repeat the
    // first-start case instead of testing a file that exists but has no tables.
    ASSERT_TRUE(fs::exists(DbFile()));
    Database db("chronalis.db");
    EXPECT_FALSE(db.VisitorFavoritedThis(RecordModule::POI, 1));
}

TEST_F(DatabaseTest, AMissingTableIsMadeAloneAndTheOthersKeepTheirRows) {
    for (const char* dropped : {"Favorites", "Watched", "Stat"}) {
        SCOPED_TRACE(dropped);
        // Each round starts without a file. The Database objects of the previous round went out of
        // scope with its loop body, so nothing holds the file open.
        fs::remove(DbFile());
        // StartStat writes nothing while this switch is off, and the Stat count of 1 expected
        // below would fail.
        Prefs().SetInt("StatCollectEnabled", 1);
        {
            Database db("chronalis.db");
            db.FavoriteHandler(RecordModule::POI, 1, "Fresco", [](bool) {});
            db.WatchedHandler(RecordModule::POI, 2, "Altar", [](bool) {});
            db.StartStat(RecordModule::POI, 3, 1, 0, 0, 0, 0);
            // The table is dropped last, after all three tables have a row, and the block's end
            // closes the connection before the next start.
            db.conn->Exec(std::string("DROP TABLE \"") + dropped + "\"");
        }
        // Set only now, because the first start above replaced the language with the device's. A
        // start that treated the file as new would turn "de" back into "hu".
        Prefs().SetString("SelectedLanguage", "de");
        // The capture must exist before the Database is opened, since the warning is logged during
        // its start.
        platform::LogCapture log;
        Database db("chronalis.db");
        for (const char* table : {"Favorites", "Watched", "Stat"}) {
            // With Watched dropped, for example, the counts are Favorites 1, Watched 0 and Stat 1.
            EXPECT_EQ(Count(table), std::string(table) == dropped ? 0 : 1) << table;
        }
        EXPECT_EQ(Prefs().GetString("SelectedLanguage", ""), "de") << "the visitor's language stays";
        EXPECT_TRUE(log.Contains(platform::LogLevel::Warning, std::string("the table ") + dropped))
            << log.All();
        // The table made anew works.
        db.FavoriteHandler(RecordModule::POI, 7, "Tower", [](bool) {});
        db.WatchedHandler(RecordModule::POI, 7, "Tower", [](bool) {});
        EXPECT_GT(db.StartStat(RecordModule::POI, 7, 1, 0, 0, 0, 0), 0);
    }
}

TEST_F(DatabaseTest, VersionChangeRecreatesTheFileOnce) {
    // Adds or removes the same mark. It passes no callback, which the handler must accept.
    auto mark = [](Database& db) { db.FavoriteHandler(RecordModule::POI, 1, "one", nullptr); };
    {
        Database db("chronalis.db");
        mark(db);
    }
    {
        // Without a stored version the file is never recreated.
        Database db("chronalis.db");
        EXPECT_TRUE(db.VisitorFavoritedThis(RecordModule::POI, 1));
    }
    // A stored version that differs from the running "1.0.0" is what triggers the recreation. The
    // "en" set next shows that recreating the file also takes the device language again.
    Prefs().SetString("AppVersionCode", "0.9.0");
    Prefs().SetString("SelectedLanguage", "en");
    {
        Database db("chronalis.db");
        EXPECT_FALSE(db.VisitorFavoritedThis(RecordModule::POI, 1)) << "marks are gone with the old file";
        // The running version is stored during the recreation; the next start then finds both
        // versions equal and keeps the file.
        EXPECT_EQ(Prefs().GetString("AppVersionCode"), "1.0.0");
        EXPECT_EQ(Prefs().GetString("SelectedLanguage"), "hu");
        mark(db);
    }
    Database db("chronalis.db");
    EXPECT_TRUE(db.VisitorFavoritedThis(RecordModule::POI, 1)) << "the next start keeps the new file";
    EXPECT_FALSE(sim.Instance->QuitRequested());
}

TEST_F(DatabaseTest, ConnectionFailureGoesToTheCaller) {
    // SQLite cannot open a directory as a database, so this forces the constructor to fail.
    fs::create_directories(DbFile()); // a directory where the file should be
    EXPECT_THROW(Database("chronalis.db"), platform::Failure);
}

// One handler both sets and clears a mark: the first call adds a row and reports true, the second
// removes it and reports false.
TEST_F(DatabaseTest, FavouriteToggles) {
    Database db("chronalis.db");
    std::vector<bool> states;
    auto record = [&](bool marked) { states.push_back(marked); };
    db.FavoriteHandler(RecordModule::POI, 17, "Kápolna", record);
    EXPECT_TRUE(db.VisitorFavoritedThis(RecordModule::POI, 17));
    // A mark is identified by module and id together, so the same id under another module is
    // unmarked.
    EXPECT_FALSE(db.VisitorFavoritedThis(RecordModule::CATEGORY, 17));
    auto stored = db.GetFavorite(RecordModule::POI, 17);
    // A fatal assertion, because the optional is dereferenced right after it.
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->Text, "Kápolna");
    // The mark carries the real clock's time, so only the shape of the date can be compared.
    EXPECT_TRUE(std::regex_match(stored->Date, std::regex(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2})")))
        << stored->Date;
    EXPECT_FALSE(db.VisitorSawThis(RecordModule::POI, 17)) << "the two marks are separate";

    db.FavoriteHandler(RecordModule::POI, 17, "Kápolna", record);
    EXPECT_EQ(states, (std::vector<bool>{true, false}));
    EXPECT_FALSE(db.VisitorFavoritedThis(RecordModule::POI, 17));
    EXPECT_EQ(Count("Favorites"), 0);
}

TEST_F(DatabaseTest, VisitedToggles) {
    Database db("chronalis.db");
    // Two connections share the file. A mark set through one is cleared through the other, so the
    // toggle has to go by the stored row and not by anything a Database object remembers.
    Database other("chronalis.db");
    std::vector<bool> states;
    db.WatchedHandler(RecordModule::POI, 3, "Three", [&](bool m) { states.push_back(m); });
    EXPECT_TRUE(other.VisitorSawThis(RecordModule::POI, 3)) << "another connection sees the mark";
    other.WatchedHandler(RecordModule::POI, 3, "Three", [&](bool m) { states.push_back(m); });
    EXPECT_FALSE(db.VisitorSawThis(RecordModule::POI, 3));
    EXPECT_EQ(states, (std::vector<bool>{true, false}));
    EXPECT_EQ(Count("Favorites"), 0);
}

TEST_F(DatabaseTest, FailedToggleReportsFalseThenFails) {
    Database db("chronalis.db");
    // Dropped after the start, because the next start would make the table again.
    db.conn->Exec("DROP TABLE Favorites");
    std::vector<bool> states;
    EXPECT_THROW(db.FavoriteHandler(RecordModule::POI, 1, "x", [&](bool m) { states.push_back(m); }),
                 platform::Failure);
    // The callback hears false before the exception leaves the handler, so a caller's display can
    // settle even when the toggle throws.
    EXPECT_EQ(states, (std::vector<bool>{false}));
    // A closed connection must fail the same way as a missing table: one more false, then the
    // exception.
    db.Close();
    EXPECT_THROW(db.WatchedHandler(RecordModule::POI, 1, "x", [&](bool m) { states.push_back(m); }),
                 platform::Failure);
    EXPECT_EQ(states, (std::vector<bool>{false, false}));
}

TEST_F(DatabaseTest, FavouritesAreOrderedByText) {
    Database db("chronalis.db");
    // Ids rise in insertion order while the texts do not, so the expected order 2, 3, 1 cannot
    // come from the id or the insertion. The first letters A, K and T differ, which keeps the
    // accents out of the result.
    db.FavoriteHandler(RecordModule::POI, 1, "Torony", nullptr);
    db.FavoriteHandler(RecordModule::POI, 2, "Apátság", nullptr);
    db.FavoriteHandler(RecordModule::POI, 3, "Kert", nullptr);
    std::vector<std::string> texts;
    for (auto& f : db.GetFavorites()) {
        texts.push_back(f.Text);
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"Apátság", "Kert", "Torony"}));
}

TEST_F(DatabaseTest, StatisticsOffWriteNothing) {
    Database db("chronalis.db");
    // With collecting off, StartStat returns -1 in place of a row id.
    EXPECT_EQ(db.StartStat(RecordModule::POI, 5, 1, 18, 0, 0, 0), -1);
    EXPECT_EQ(Count("Stat"), 0);
    // The same Database object is kept while the switch changes, so the preference has to be read
    // at each call and not once at opening.
    Prefs().SetInt("StatCollectEnabled", 1);
    int id = db.StartStat(RecordModule::POI, 5, 1, 18, 0, 0, 0);
    Prefs().SetInt("StatCollectEnabled", 0);
    // EndStat returns 0 here although it closes nothing, so its result does not tell whether the
    // row was changed.
    EXPECT_EQ(db.EndStat(id), 0);
    EXPECT_EQ(db.GetStat(id).End, 0) << "closing is off too";
}

TEST_F(DatabaseTest, StatisticsRowsOpenAndClose) {
    Prefs().SetInt("StatCollectEnabled", 1);
    Database db("chronalis.db");
    // Uses the same rounding as the stored times. Rounding never reverses an order, so a Start
    // taken later cannot be smaller than this value.
    const auto before = Database::UnixSeconds(std::chrono::system_clock::now());
    // The arguments after the module are the viewed id, project id and project version, then three
    // flags. The first row sets only QR and the second only the other two, so a mix-up with QR
    // would show.
    int first = db.StartStat(RecordModule::POI, 5, 1, 18, 1, 0, 0);
    int second = db.StartStat(RecordModule::CATEGORY, 2, 1, 18, 0, 1, 1);
    EXPECT_GT(first, 0);
    EXPECT_GT(second, first);

    Stat s = db.GetStat(first);
    EXPECT_EQ(s.Module, "POI");
    EXPECT_EQ(s.ViewedId, 5);
    EXPECT_GE(s.Start, before);
    // Allows two seconds for rounding and a slow run.
    EXPECT_LE(s.Start, before + 2);
    EXPECT_EQ(s.End, 0);
    EXPECT_EQ(s.ViewTime, 0);
    EXPECT_EQ(s.QR, 1);
    EXPECT_EQ(s.ProjectId, 1);
    EXPECT_EQ(s.ProjectVersionCode, 18);
    EXPECT_EQ(s.Uploaded, 0);
    EXPECT_EQ(s.DeviceId, "sim-device-0001");
    // Two lookups with different answers to a missing row: by module and viewed id the result is
    // empty, by row id it throws.
    auto c = db.GetStat(RecordModule::CATEGORY, 2);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->Id, second);
    EXPECT_EQ(c->Number, 1);
    EXPECT_EQ(c->Beacon, 1);
    EXPECT_FALSE(db.GetStat(RecordModule::POI, 2));
    EXPECT_THROW(db.GetStat(9999), platform::Failure);

    // A viewing that began 30 s ago closes with its length; a second close changes nothing.
    db.conn->Exec("UPDATE Stat SET Start = Start - 30 WHERE Id = " + std::to_string(first));
    EXPECT_EQ(db.EndStat(first), 0);
    s = db.GetStat(first);
    EXPECT_GE(s.End, before);
    EXPECT_EQ(s.ViewTime, s.End - s.Start);
    EXPECT_GE(s.ViewTime, 30);
    // Values no real close would produce are planted, so a second EndStat that recalculated
    // anything would replace 100 and 7.
    db.conn->Exec("UPDATE Stat SET End = 100, ViewTime = 7 WHERE Id = " + std::to_string(first));
    EXPECT_EQ(db.EndStat(first), 0);
    s = db.GetStat(first);
    EXPECT_EQ(s.End, 100);
    EXPECT_EQ(s.ViewTime, 7);
    EXPECT_EQ(db.EndStat(9999), 0) << "an unknown row is no failure";
    EXPECT_EQ(db.GetStats().size(), 2u);
}

TEST_F(DatabaseTest, UnsentRowsCanBeMarkedUploaded) {
    Prefs().SetInt("StatCollectEnabled", 1);
    Database db("chronalis.db");
    int a = db.StartStat(RecordModule::POI, 5, 1, 18, 0, 0, 0);
    int b = db.StartStat(RecordModule::POI, 6, 1, 18, 0, 0, 0);
    auto unsent = db.GetUnsentStats();
    ASSERT_EQ(unsent.size(), 2u);
    // Changing the returned object alone does not alter the table; UpdateStat writes it back.
    unsent[0].Uploaded = 1;
    db.UpdateStat(unsent[0]);
    unsent = db.GetUnsentStats();
    ASSERT_EQ(unsent.size(), 1u);
    EXPECT_EQ(unsent[0].Id, b);
    EXPECT_EQ(db.GetStat(a).Uploaded, 1);
    EXPECT_EQ(db.GetStats().size(), 2u) << "sent rows stay";
}

TEST_F(DeviceWithoutId, RowsGetDifferingHashedIds) {
    Prefs().SetInt("StatCollectEnabled", 1);
    Database db("chronalis.db");
    std::set<std::string> ids;
    for (int i = 0; i < 5; ++i) {
        // The same viewing is recorded five times, so the ids can differ only if something beyond
        // the viewing's own data goes into each hash.
        ids.insert(db.GetStat(db.StartStat(RecordModule::POI, 5, 1, 18, 0, 0, 0)).DeviceId);
    }
    EXPECT_EQ(ids.size(), 5u);
    for (auto& id : ids) {
        // The form is that of an MD5 sum written as 32 lower-case hex digits.
        EXPECT_TRUE(std::regex_match(id, std::regex("[0-9a-f]{32}"))) << id;
    }
}

TEST(DatabaseTime, NowRoundsHalvesToEven) {
    using namespace std::chrono;
    // An exact half goes to the even neighbour: 10.5 gives 10, 11.5 gives 12 and 12.5 gives 12.
    // Anything above the half goes up, so 12.501 gives 13. Plain rounding up would fail on 10.5
    // and 12.5, and truncation on 11.5.
    const std::pair<nanoseconds, std::int64_t> cases[] = {
        {seconds(10), 10},
        {milliseconds(10499), 10},
        {milliseconds(10500), 10},
        {milliseconds(11500), 12},
        {nanoseconds(11'500'000'001), 12},
        {milliseconds(12500), 12},
        {milliseconds(12501), 13},
        {seconds(1'700'000'000) + milliseconds(999), 1'700'000'001},
    };
    for (auto [since, expected] : cases) {
        // The clock's own unit may be coarser than a nanosecond, and the cast then drops the
        // remainder. The case of 11.5 s plus one nanosecond would become exactly 11.5, which still
        // rounds to 12.
        EXPECT_EQ(
            Database::UnixSeconds(system_clock::time_point(duration_cast<system_clock::duration>(since))),
            expected)
            << since.count();
    }
    // The expected text is the UTC time for this second count, so mark dates do not depend on the
    // machine's time zone.
    EXPECT_EQ(Database::MarkDate(system_clock::time_point(seconds(1'700'000'000))), "2023-11-14 22:13:20");
}

TEST(DatabaseHash, Md5Sum) {
    EXPECT_EQ(Database::Md5Sum(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(Database::Md5Sum("The quick brown fox jumps over the lazy dog"),
              "9e107d9d372bb6826bd81d3542a419d6");
    // The sum is taken over the bytes of the string, here the two bytes C3 A1, so text must
    // already be in UTF-8 to give matching sums.
    EXPECT_EQ(Database::Md5Sum("\xc3\xa1"), "36b7148acc1b607c473a15a47fa17706"); // "á" in UTF-8
}

TEST_F(DatabaseTest, LanguageRules) {
    Database db("chronalis.db");
    // Opening the Database stored a language, so the key is removed to reach the fallback in
    // GetLanguage, which also saves what it picks.
    Prefs().DeleteKey("SelectedLanguage");
    EXPECT_EQ(db.GetLanguage(), "hu") << "an empty choice takes the device language";
    EXPECT_EQ(Prefs().GetString("SelectedLanguage"), "hu");

    struct Case {
        std::vector<std::string> languages;
        std::string code;
        std::string expected;
    };
    // The rows fit one rule: an empty code becomes the device language; a code the project does
    // not list becomes "en" if the project lists "en", and otherwise stays as given. So "de"
    // becomes "en" for hu and en, while "fr" stays for hu and de. In the row with no languages the
    // stored choice is still "fr" from the row before, yet "hu" is expected, so an empty code does
    // not mean the stored language.
    const Case cases[] = {
        {{"hu", "en"}, "", "hu"},
        {{"hu", "en"}, "hu", "hu"},
        {{"hu", "en"}, "de", "en"},
        {{"hu", "de"}, "fr", "fr"},
        {{}, "", "hu"},
        {{"", "en"}, "", "en"},
        {{"de", "hu"}, "EN", "EN"},
    };
    for (const auto& c : cases) {
        ProjectData p;
        p.Languages = c.languages;
        EXPECT_EQ(db.SetProjectLanguage(p, c.code), c.expected) << "\"" << c.code << "\"";
        // The chosen code is saved as the visitor's language, even when the project does not list
        // it.
        EXPECT_EQ(Prefs().GetString("SelectedLanguage"), c.expected);
    }

    ProjectData p;
    p.Name = {{"hu", "Kolostor"}, {"en", "Monastery"}};
    Prefs().SetString("SelectedLanguage", "en");
    // An empty code means the stored language here. A code without a name gives an empty string
    // and does not fall back to "en".
    EXPECT_EQ(db.GetProjectName(p, ""), "Monastery");
    EXPECT_EQ(db.GetProjectName(p, "hu"), "Kolostor");
    EXPECT_EQ(db.GetProjectName(p, "de"), "");
}

TEST_F(DatabaseTest, ProjectsDropInactiveEntriesFromTheSharedList) {
    // Keeps a handle to the list object itself, so that the entry added here is seen by Database
    // and the later comparison can prove identity.
    auto settingsList = AppSettings::Instance().ListOfProjects;
    ProjectData inactive;
    inactive.Id = 2;
    inactive.Active = false;
    settingsList->push_back(inactive);
    ProjectTypeData inactiveType;
    inactiveType.Id = 2;
    AppSettings::Instance().ListOfProjectTypes->push_back(inactiveType);

    Database db("chronalis.db");
    EXPECT_EQ(db.GetAllProject()->size(), 2u) << "the full list is untouched until listed";
    // Inactive entries are erased from the shared list in place, so everyone holding it sees the
    // shorter list afterwards.
    auto projects = db.GetProjects();
    EXPECT_EQ(projects, settingsList) << "the same list object";
    ASSERT_EQ(projects->size(), 1u);
    EXPECT_EQ(projects->front().Id, 1);
    EXPECT_EQ(db.GetProjectCount(), 1);
    EXPECT_EQ(db.GetProjectTypes()->size(), 1u);
    EXPECT_EQ(AppSettings::Instance().ListOfProjectTypes->size(), 1u);

    auto project = db.GetProject(1);
    ASSERT_TRUE(project);
    EXPECT_EQ(project->Id, 1);
    // Checked before the failing lookup, so the quit request seen at the end must come from that
    // lookup.
    EXPECT_FALSE(sim.Instance->QuitRequested());

    platform::LogCapture log;
    // Project 2 was erased by GetProjects above. An unknown id gives an empty result, an error in
    // the log and a request to quit the program.
    EXPECT_FALSE(db.GetProject(2));
    EXPECT_TRUE(log.Contains(platform::LogLevel::Error, "Database / GetProject failed with #2"));
    EXPECT_TRUE(sim.Instance->QuitRequested());
}

TEST(DatabaseLog, LayoutNamesWhereTheFailureArose) {
    platform::LogCapture log;
    // The failure is created on the very next line, and its own place is what the log must name.
    // Nothing may be put between these two lines, or the expected number no longer matches.
    const int line = __LINE__ + 1;
    platform::Failure failure("disk full");
    Database::Log("Saving failed", &failure, true);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].Level, platform::LogLevel::Error);
    const std::string& text = log.Lines()[0].Text;
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(text.rfind("Saving failed (", 0), 0u) << text;
    EXPECT_NE(text.find("data/DatabaseTest.cpp | Method: "), std::string::npos) << text;
    EXPECT_NE(text.find(" | Line: " + std::to_string(line) + " | Column: "), std::string::npos) << text;
    EXPECT_TRUE(text.ends_with(" | Message: disk full)")) << text;
    EXPECT_EQ(text.find("/work/"), std::string::npos) << "the path starts at the source folders: " << text;

    log.Clear();
    // The text already contains the failure's message, so only the place is appended. The last
    // argument selects the level: true logs an error, false an information line.
    Database::Log("Saving failed: disk full", &failure, false);
    EXPECT_EQ(log.Lines()[0].Level, platform::LogLevel::Info);
    EXPECT_EQ(log.Lines()[0].Text.find("| Message:"), std::string::npos) << "the message is not repeated";
    EXPECT_TRUE(log.Lines()[0].Text.ends_with(")"));

    log.Clear();
    // A standard exception carries no source place, so the text is logged bare, as it is with no
    // exception at all.
    std::runtime_error plain("no place");
    Database::Log("Plain", &plain, true);
    Database::Log("Nothing", nullptr, true);
    EXPECT_EQ(log.Lines()[0].Text, "Plain");
    EXPECT_EQ(log.Lines()[1].Text, "Nothing");
}
