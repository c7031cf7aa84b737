/*
 * Keeps the visitor's favorites, watched marks and viewing statistics in a local SQLite file, and
 * answers questions about projects and languages from the app settings and preferences. The
 * constructor opens the file, creates missing tables and replaces the file when the app version
 * differs from the recorded one. Later queries reach it through Connection, which throws when
 * there is no open database. StartStat opens a statistics row, EndStat closes it, and
 * GetUnsentStats returns it while its Uploaded is 0. The project look-ups share AvailableProjects,
 * which GetProjects fills.
 */
#include "app/data/Database.h"

#include "app/data/CloseConnection.h"
#include "app/settings/AppSettings.h"
#include "app/shell/LanguageNames.h"
#include "platform/core/Failure.h"
#include "platform/core/FailureText.h"
#include "platform/core/Hash.h"
#include "platform/core/Log.h"
#include "platform/core/Platform.h"
#include "platform/storage/SqliteDatabase.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <ctime>
#include <filesystem>
#include <random>

namespace guide {

namespace fs = std::filesystem;

namespace {

// Runs parallel to tableDefinitions: index i means the same table in both, so an entry added or
// moved in one needs the same change in the other.
constexpr std::array<const char*, 3> tableNames = {"Favorites", "Watched", "Stat"};

// The declarations a record mapper makes from the records: name, declared type, key clauses.
constexpr std::array<const char*, 3> tableDefinitions = {
    R"(CREATE TABLE "Favorites" ("Id" integer primary key autoincrement not null, "Module" varchar,)"
    R"( "TargetId" integer, "Text" varchar, "Date" varchar))",
    R"(CREATE TABLE "Watched" ("Id" integer primary key autoincrement not null, "Module" varchar,)"
    R"( "TargetId" integer, "Text" varchar, "Date" varchar))",
    R"(CREATE TABLE "Stat" ("Id" integer primary key autoincrement not null, "Module" varchar,)"
    R"( "ViewedId" integer, "Start" bigint, "End" bigint, "ViewTime" bigint, "QR" integer, "Number" integer,)"
    R"( "Beacon" integer, "ProjectId" integer, "ProjectVersionCode" integer, "Uploaded" integer,)"
    R"( "DeviceId" varchar))",
};

// Every column of "Stat" in the order ReadStat reads them, followed by the rest of the query.
std::string SelectStats(const char* rest) {
    return std::string(
               R"(SELECT "Id", "Module", "ViewedId", "Start", "End", "ViewTime", "QR", "Number",)"
               R"( "Beacon", "ProjectId", "ProjectVersionCode", "Uploaded", "DeviceId" FROM "Stat" )") +
           rest;
}

platform::Platform& Current() {
    return platform::Platform::Current();
}

// Collection is off unless the preference holds a number other than 0. StartStat and EndStat ask
// this; the methods that read rows and UpdateStat do not.
bool StatsEnabled() {
    return Current().Prefs().GetInt("StatCollectEnabled", 0) != 0;
}

std::int64_t Now() {
    return Database::UnixSeconds(std::chrono::system_clock::now());
}

// Columns are read by position counted from 0, while the parameters bound elsewhere in this file
// count from 1.
Stat ReadStat(const platform::SqliteStatement& s) {
    Stat stat;
    stat.Id = s.GetInt(0);
    stat.Module = s.GetText(1);
    stat.ViewedId = s.GetInt(2);
    stat.Start = s.GetInt64(3);
    stat.End = s.GetInt64(4);
    stat.ViewTime = s.GetInt64(5);
    stat.QR = s.GetInt(6);
    stat.Number = s.GetInt(7);
    stat.Beacon = s.GetInt(8);
    stat.ProjectId = s.GetInt(9);
    stat.ProjectVersionCode = s.GetInt(10);
    stat.Uploaded = s.GetInt(11);
    stat.DeviceId = s.GetText(12);
    return stat;
}

// Expects the parameters to be bound already; a query without rows gives an empty vector.
std::vector<Stat> ReadStats(platform::SqliteStatement& s) {
    std::vector<Stat> stats;
    while (s.Step()) {
        stats.push_back(ReadStat(s));
    }
    return stats;
}

std::optional<Stat> FindStat(platform::SqliteDatabase& db, int id) {
    auto s = db.Prepare(SelectStats(R"(WHERE "Id" = ?1)"));
    s.Bind(1, id);
    if (!s.Step()) {
        return std::nullopt;
    }
    return ReadStat(s);
}

template <typename Mark> Mark ReadMark(const platform::SqliteStatement& s) {
    Mark mark;
    mark.Id = s.GetInt(0);
    mark.Module = s.GetText(1);
    mark.TargetId = s.GetInt(2);
    mark.Text = s.GetText(3);
    mark.Date = s.GetText(4);
    return mark;
}

template <typename Mark>
std::optional<Mark> FindMark(platform::SqliteDatabase& db, const char* table, const std::string& module,
                             int id) {
    // SQLite cannot bind a table name as a parameter, so it is joined into the text and must come
    // from the literals in this file. If several rows share module and target, the one with the
    // lowest Id is taken.
    auto s = db.Prepare(std::string(R"(SELECT "Id", "Module", "TargetId", "Text", "Date" FROM ")") + table +
                        R"(" WHERE "Module" = ?1 AND "TargetId" = ?2 ORDER BY "Id" LIMIT 1)");
    s.Bind(1, module).Bind(2, id);
    if (!s.Step()) {
        return std::nullopt;
    }
    return ReadMark<Mark>(s);
}

// The text form of a random number between 0 and 1: the shortest text that reads back the same.
std::string RandomFraction() {
    // One engine per thread, seeded at its first use, so concurrent calls need no lock.
    thread_local std::mt19937_64 engine{std::random_device{}()};
    double value = std::uniform_real_distribution<double>(0.0, 1.0)(engine);
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    // to_chars writes no terminating zero, so the end of the text has to come from result.ptr.
    return std::string(buffer, result.ptr);
}

void RemoveDatabaseFiles(const std::string& path) {
    // This form throws, so a database that cannot be deleted ends the reset in the constructor's
    // catch. Failures on the side files below are ignored.
    fs::remove(path);
    // A journal left beside a deleted database must not be played back into the new file.
    std::error_code ec;
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        fs::remove(path + suffix, ec);
    }
}

} // namespace

Database::Database(const std::string& databaseName) {
    DBPath.clear();
    DBInitNeeded = false;
    // This first connection stands outside the try, so its failure leaves the constructor as an
    // exception. Failures further down are logged and end in a quit request instead.
    ConnectToTheDatabase(databaseName);
    try {
        auto& prefs = Current().Prefs();
        const std::string current = Current().Device().ApplicationVersion;
        // Without a recorded version the default equals the current one, and the file is kept.
        if (prefs.GetString("AppVersionCode", current) == current) {
            return;
        }
        std::error_code ec;
        if (!DBPath.empty() && fs::exists(DBPath, ec)) {
            // The order matters: the connection is closed before its file is deleted, and the
            // reconnect then finds no file and builds all tables. The version is saved last, so a
            // reset that fails partway is tried again at the next start.
            Close();
            RemoveDatabaseFiles(DBPath);
            DBInitNeeded = true;
            ConnectToTheDatabase(databaseName);
            prefs.SetString("AppVersionCode", current);
            prefs.Save();
        } else {
            Current().RequestQuit();
        }
    } catch (const std::exception& e) {
        platform::Log::Error(platform::FailureLine("Database connect or create failed: ", e));
        Current().RequestQuit();
    }
}

Database::~Database() = default;

void Database::ConnectToTheDatabase(const std::string& databaseName) {
    DBPath = (Current().GetPaths().DataDir / databaseName).string();
    std::error_code ec;
    // Has to be asked before the open below, because ReadWriteCreate makes a missing file and the
    // answer would then be lost.
    DBInitNeeded = !fs::exists(DBPath, ec);
    conn = std::make_unique<platform::SqliteDatabase>(DBPath, platform::SqliteOpenMode::ReadWriteCreate);
    if (!DBInitNeeded) {
        std::vector<size_t> missing;
        for (size_t i = 0; i < tableNames.size(); ++i) {
            if (!conn->TableExists(tableNames[i])) {
                missing.push_back(i);
            }
        }
        // A file made by a start that ended before its tables were written counts as new. A file
        // that lacks only some tables keeps the rows of the others: they are the visitor's marks.
        if (missing.size() == tableNames.size()) {
            DBInitNeeded = true;
        }
        // The list is empty for a new file, whose tables DatabaseInitializer makes below. If only
        // "Stat" is missing, the loop runs once with index 2 and leaves the other two tables
        // alone.
        for (size_t i : DBInitNeeded ? std::vector<size_t>{} : missing) {
            platform::Log::Warning(std::string("Database: the table ") + tableNames[i] +
                                   " was missing and is made anew; the other tables keep their rows");
            conn->Exec(tableDefinitions[i]);
        }
    }
    if (DBInitNeeded) {
        DBInitNeeded = false;
        DatabaseInitializer(true);
        auto& prefs = Current().Prefs();
        // A new file also sets the saved language back to the device's, replacing an earlier
        // choice. This includes the file made after a version change.
        prefs.SetString("SelectedLanguage", DeviceLanguage());
        prefs.Save();
    }
}

void Database::DatabaseInitializer(bool fullRecreate) {
    if (!fullRecreate) {
        return;
    }
    auto& db = Connection("DatabaseInitializer");
    // One transaction: the file reaches the disk once, not once per table.
    platform::SqliteTransaction transaction(db);
    for (size_t i = 0; i < tableNames.size(); ++i) {
        try {
            db.Exec(std::string("DROP TABLE IF EXISTS \"") + tableNames[i] + "\"");
        } catch (const std::exception&) {
            // The table may not exist; creating it below is what matters.
        }
        // Stands outside the try, so a failing CREATE leaves the method before Commit is reached.
        db.Exec(tableDefinitions[i]);
    }
    transaction.Commit();
}

void Database::Close() {
    CloseConnection(conn);
}

// The query methods fetch the database here, so using it while closed gives a Failure naming the
// operation instead of a null dereference.
platform::SqliteDatabase& Database::Connection(const char* operation) {
    if (!conn) {
        throw platform::Failure(std::string("Database.") + operation + ": the local database is not open");
    }
    return *conn;
}

std::string Database::DeviceLanguage() const {
    return LanguageNames::GetTranslatedName(std::to_string(Current().Device().SystemLanguage), true);
}

ProjectList Database::GetProjects() {
    AvailableProjects = AppSettings::Instance().ListOfProjects;
    if (!AvailableProjects || AvailableProjects->empty()) {
        return AvailableProjects;
    }
    const std::string appID = AppSettings::GetAppID(true);
    for (const auto& project : *AvailableProjects) {
        if (project.Active) {
            DoContentUpdate(appID, project.Id, project.VersionCode);
        }
    }
    // Erasing waits until the loop above has finished, because it would invalidate the iterators
    // that loop uses.
    std::erase_if(*AvailableProjects, [](const ProjectData& project) { return !project.Active; });
    return AvailableProjects;
}

int Database::GetProjectCount() {
    // Only a list that was never loaded is fetched here; an empty one simply counts as 0, whereas
    // FindProject loads again in that case. Loading also calls DoContentUpdate for the active
    // projects, so a first count can do far more than count.
    if (!AvailableProjects) {
        GetProjects();
    }
    if (!AvailableProjects) {
        return 0;
    }
    return static_cast<int>(std::count_if(AvailableProjects->begin(), AvailableProjects->end(),
                                          [](const ProjectData& project) { return project.Active; }));
}

ProjectList Database::GetAllProject() {
    return AppSettings::Instance().ListOfProjects;
}

std::optional<ProjectData> Database::FindProject(int id) {
    if (!AvailableProjects || AvailableProjects->empty()) {
        GetProjects();
    }
    if (AvailableProjects) {
        for (const auto& project : *AvailableProjects) {
            if (project.Active && project.Id == id) {
                return project;
            }
        }
    }
    return std::nullopt;
}

// Treats an unknown id as fatal, where FindProject just reports it. The quit is only requested, so
// the caller still receives an empty optional and has to handle it.
std::optional<ProjectData> Database::GetProject(int id) {
    if (auto project = FindProject(id)) {
        return project;
    }
    platform::Log::Error("Database / GetProject failed with #" + std::to_string(id));
    Current().RequestQuit();
    return std::nullopt;
}

ProjectTypeList Database::GetProjectTypes() {
    auto types = AppSettings::Instance().ListOfProjectTypes;
    if (types) {
        std::erase_if(*types, [](const ProjectTypeData& type) { return !type.Active; });
    }
    return types;
}

std::string Database::GetLanguage() {
    auto& prefs = Current().Prefs();
    std::string code = prefs.GetString("SelectedLanguage", "");
    // The device language is saved on first use, so later calls keep returning it even if the
    // device setting changes.
    if (code.empty()) {
        code = DeviceLanguage();
        prefs.SetString("SelectedLanguage", code);
        prefs.Save();
    }
    return code;
}

std::string Database::SetProjectLanguage(const ProjectData& proj, const std::string& lngCode) {
    std::string code = lngCode;
    // An empty code falls back to the project's first language, then to the device's. With
    // Languages {"de", "fr"} it becomes "de".
    if (code.empty()) {
        code = proj.Languages.empty() ? std::string() : proj.Languages.front();
        if (code.empty()) {
            code = DeviceLanguage();
        }
    }
    auto offers = [&](const std::string& c) {
        return std::find(proj.Languages.begin(), proj.Languages.end(), c) != proj.Languages.end();
    };
    // With Languages {"de", "en"}, a request for "fr" becomes "en". With only {"de"} it stays
    // "fr", so the result is not necessarily a language the project offers.
    if (!offers(code) && offers("en")) {
        code = "en";
    }
    auto& prefs = Current().Prefs();
    prefs.SetString("SelectedLanguage", code);
    prefs.Save();
    return code;
}

std::string Database::GetProjectName(const ProjectData& proj, const std::string& lngCode) {
    std::string code = lngCode.empty() ? Current().Prefs().GetString("SelectedLanguage", "") : lngCode;
    // Uses find rather than operator[], so a language without a name gives an empty string and
    // adds no entry.
    auto found = proj.Name.find(code);
    return found == proj.Name.end() ? std::string() : found->second;
}

std::vector<Favorites> Database::GetFavorites() {
    auto s =
        Connection("GetFavorites")
            .Prepare(R"(SELECT "Id", "Module", "TargetId", "Text", "Date" FROM "Favorites" ORDER BY "Text")");
    // The column has SQLite's default collation, which compares bytes: "Zoo" sorts before "apple".
    std::vector<Favorites> favorites;
    while (s.Step()) {
        favorites.push_back(ReadMark<Favorites>(s));
    }
    return favorites;
}

std::optional<Favorites> Database::GetFavorite(const std::string& module, int id) {
    return FindMark<Favorites>(Connection("GetFavorite"), "Favorites", module, id);
}

bool Database::VisitorFavoritedThis(const std::string& module, int id) {
    return GetFavorite(module, id).has_value();
}

std::optional<Watched> Database::GetWatched(const std::string& module, int id) {
    return FindMark<Watched>(Connection("GetWatched"), "Watched", module, id);
}

bool Database::VisitorSawThis(const std::string& module, int viewedid) {
    return GetWatched(module, viewedid).has_value();
}

// Deletes the mark if it exists and inserts it otherwise, returning whether the target is marked
// afterwards. Two calls in a row therefore return true and then false for a target that was
// unmarked.
bool Database::ToggleMark(const char* table, const std::string& module, int id, const std::string& text) {
    auto& db = Connection("ToggleMark");
    // Taking the write lock first keeps the look-up and the change together against other connections.
    platform::SqliteTransaction transaction(db, platform::SqliteTransactionKind::Immediate);
    auto existing = FindMark<MarkFields>(db, table, module, id);
    if (existing) {
        auto s = db.Prepare(std::string("DELETE FROM \"") + table + "\" WHERE \"Id\" = ?1");
        // Deleting by Id removes exactly the row that was found above.
        s.Bind(1, existing->Id);
        s.Step();
        transaction.Commit();
        return false;
    }
    auto s = db.Prepare(std::string("INSERT INTO \"") + table +
                        R"(" ("Module", "TargetId", "Text", "Date") VALUES (?1, ?2, ?3, ?4))");
    s.Bind(1, module).Bind(2, id).Bind(3, text).Bind(4, MarkDate(std::chrono::system_clock::now()));
    s.Step();
    transaction.Commit();
    return true;
}

void Database::MarkHandler(const char* table, const std::string& module, int id, const std::string& text,
                           const MarkCallback& callback) {
    // Only the toggle is inside the try. If the callback itself throws, it is not called a second
    // time.
    bool marked = false;
    try {
        marked = ToggleMark(table, module, id, text);
    } catch (...) {
        // The callback hears false before the exception goes on, so a failed toggle reaches both
        // the callback and the caller. Here false does not prove that the mark is gone.
        if (callback) {
            callback(false);
        }
        throw;
    }
    if (callback) {
        callback(marked);
    }
}

void Database::FavoriteHandler(const std::string& module, int id, const std::string& text,
                               const MarkCallback& callback) {
    MarkHandler("Favorites", module, id, text, callback);
}

void Database::WatchedHandler(const std::string& module, int id, const std::string& text,
                              const MarkCallback& callback) {
    MarkHandler("Watched", module, id, text, callback);
}

std::vector<Stat> Database::GetStats() {
    auto s = Connection("GetStats").Prepare(SelectStats(R"(ORDER BY "Id")"));
    return ReadStats(s);
}

// Throws when the row is missing, unlike the overload taking module and viewed id, which returns
// an empty optional.
Stat Database::GetStat(int id) {
    auto stat = FindStat(Connection("GetStat"), id);
    if (!stat) {
        throw platform::Failure("There is no statistics row with Id " + std::to_string(id));
    }
    return *stat;
}

std::optional<Stat> Database::GetStat(const std::string& module, int viewedid) {
    auto s = Connection("GetStat").Prepare(
        SelectStats(R"(WHERE "ViewedId" = ?1 AND "Module" = ?2 ORDER BY "Id" LIMIT 1)"));
    s.Bind(1, viewedid).Bind(2, module);
    if (!s.Step()) {
        return std::nullopt;
    }
    return ReadStat(s);
}

std::vector<Stat> Database::GetUnsentStats() {
    auto s = Connection("GetUnsentStats").Prepare(SelectStats(R"(WHERE "Uploaded" = 0 ORDER BY "Id")"));
    return ReadStats(s);
}

// Overwrites every column except Id, so pass a complete record, such as one just read. An Id
// without a row changes nothing and raises no error.
void Database::UpdateStat(const Stat& stat) {
    auto s =
        Connection("UpdateStat")
            .Prepare(
                R"(UPDATE "Stat" SET "Module" = ?2, "ViewedId" = ?3, "Start" = ?4, "End" = ?5, "ViewTime" = ?6,)"
                R"( "QR" = ?7, "Number" = ?8, "Beacon" = ?9, "ProjectId" = ?10, "ProjectVersionCode" = ?11,)"
                R"( "Uploaded" = ?12, "DeviceId" = ?13 WHERE "Id" = ?1)");
    s.Bind(1, stat.Id).Bind(2, stat.Module).Bind(3, stat.ViewedId).Bind(4, stat.Start).Bind(5, stat.End);
    s.Bind(6, stat.ViewTime)
        .Bind(7, stat.QR)
        .Bind(8, stat.Number)
        .Bind(9, stat.Beacon)
        .Bind(10, stat.ProjectId);
    s.Bind(11, stat.ProjectVersionCode).Bind(12, stat.Uploaded).Bind(13, stat.DeviceId);
    s.Step();
}

int Database::StartStat(const std::string& module, int viewedid, int projectid, int projectversion, int qr,
                        int num, int beacon) {
    // The -1 can be passed on to EndStat without harm: autoincrement ids start at 1 here, so it
    // matches no row.
    if (!StatsEnabled()) {
        return -1;
    }
    std::string deviceId = Current().Device().DeviceUniqueIdentifier;
    if (deviceId == "n/a") {
        deviceId = Md5Sum(module + "." + std::to_string(viewedid) + "." + RandomFraction());
    }
    auto& db = Connection("StartStat");
    auto s =
        db.Prepare(R"(INSERT INTO "Stat" ("Module", "ViewedId", "Start", "End", "ViewTime", "QR", "Number",)"
                   R"( "Beacon", "ProjectId", "ProjectVersionCode", "Uploaded", "DeviceId"))"
                   R"( VALUES (?1, ?2, ?3, 0, 0, ?4, ?5, ?6, ?7, ?8, 0, ?9))");
    // The literals in the statement set End, ViewTime and Uploaded to 0. EndStat takes End 0 as
    // still running, and GetUnsentStats picks rows by Uploaded 0.
    s.Bind(1, module).Bind(2, viewedid).Bind(3, Now()).Bind(4, qr).Bind(5, num).Bind(6, beacon);
    s.Bind(7, projectid).Bind(8, projectversion).Bind(9, deviceId);
    s.Step();
    // Read straight after the insert, because a further insert on this connection would replace
    // the value.
    return static_cast<int>(db.LastInsertRowId());
}

// Returns 0 in every case, so the result does not tell whether a row was closed. Disabled
// collection and an unknown id are passed over silently.
int Database::EndStat(int statID, const void* /*mbh*/) {
    if (!StatsEnabled()) {
        return 0;
    }
    auto found = FindStat(Connection("EndStat"), statID);
    if (!found) {
        return 0;
    }
    Stat stat = *found;
    // A row that already has an end keeps it, so a second call does not lengthen the view. A Start
    // of 1000 closed at 1042 gives a ViewTime of 42 seconds.
    if (stat.End == 0) {
        stat.End = Now();
        stat.ViewTime = stat.End - stat.Start;
    }
    UpdateStat(stat);
    return 0;
}

std::string Database::Md5Sum(const std::string& strToEncrypt) {
    std::string hex = platform::Md5Hex(strToEncrypt);
    // Pads on the left to the full 32 digits: a text of 30 digits would get two zeros in front.
    if (hex.size() < 32) {
        hex.insert(0, 32 - hex.size(), '0');
    }
    return hex;
}

void Database::Log(const std::string& msg, const std::exception* e, bool logAsError) {
    platform::LogWithPlace(msg, e, logAsError);
}

// Rounds to the nearest second, and an exact half goes to the even one: 2.5 s gives 2 and 3.5 s
// gives 4.
std::int64_t Database::UnixSeconds(std::chrono::system_clock::time_point time) {
    using namespace std::chrono;
    const std::int64_t ns = duration_cast<nanoseconds>(time.time_since_epoch()).count();
    constexpr std::int64_t second = 1'000'000'000;
    std::int64_t whole = ns / second;
    std::int64_t rest = ns % second;
    // Division truncates toward zero, so times before 1970 are shifted to a rest that is not
    // negative. For -1.5 s, whole -1 and rest -0.5 s become -2 and 0.5 s, and the result is -2.
    if (rest < 0) {
        rest += second;
        whole -= 1;
    }
    if (rest > second / 2 || (rest == second / 2 && whole % 2 != 0)) {
        whole += 1;
    }
    return whole;
}

std::string Database::MarkDate(std::chrono::system_clock::time_point time) {
    std::time_t t = std::chrono::system_clock::to_time_t(time);
    // UTC keeps the stored text independent of the device's time zone, and the fixed-width fields
    // from year to second make it sort by time. The epoch gives "1970-01-01 00:00:00".
    std::tm utc{};
    gmtime_r(&t, &utc);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &utc);
    return buffer;
}

} // namespace guide
