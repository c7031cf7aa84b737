// Reading the POIs of one language with ContentDatabase, beside the sqlite3 command-line
// program reading the same rows from the same file in the same run.
#include "app/data/ContentDatabase.h"
#include "app/settings/AppSettings.h"
#include "app/settings/SiteSettings.h"
#include "platform/core/Log.h"
#include "platform/sim/SimPlatform.h"
#include "platform/storage/SqliteDatabase.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace {

// The builder writes this many rows for each of three languages, 60,000 in all, so a query for one
// language has to leave two thirds of the table out.
constexpr int poisPerLanguage = 20000;

// The fixture behind the benchmarks below. The settings are reset before the first project is
// taken from them, and the folder is made before Build because SQLite creates a missing file but
// not a missing folder.
struct Content {
    Content() {
        platform::Log::SetConsoleEnabled(false);
        guide::AppSettings::Reset();
        guide::SiteSettings::Set(guide::SiteSettings{});
        project = guide::AppSettings::Instance().ListOfProjects->front();
        file = guide::ContentDatabase::GetPath(project);
        std::filesystem::create_directories(std::filesystem::path(file).parent_path());
        Build();
    }

    // Expects a file without these tables, as CREATE TABLE fails on a name that exists. Groups and
    // Categories stay empty here; only POIs gets rows.
    void Build() {
        platform::SqliteDatabase db(file, platform::SqliteOpenMode::ReadWriteCreate);
        db.Exec("CREATE TABLE Groups (Id integer, Name varchar, Language varchar)");
        db.Exec(
            "CREATE TABLE Categories (Id integer, Name varchar, Alt varchar, GroupId integer, Image varchar,"
            " Map1 varchar, Map1Text varchar, Map2 varchar, Map2Text varchar, Map3 varchar, Map3Text varchar,"
            " Language varchar)");
        db.Exec(
            "CREATE TABLE POIs (Id integer, Name varchar, Alt varchar, Category integer, Image varchar,"
            " MediaFiles varchar, MediaFilesTexts varchar, AudioGuideFile varchar, CoordX real, CoordY real,"
            " Description varchar, iBeacon varchar, Codename varchar, Number varchar, CategoryName varchar,"
            " Language varchar, Parent integer, Sequence integer, GroupChilds integer, Action varchar,"
            " WebsiteLink varchar, WebsiteLinkText varchar, Video varchar, MapIndex integer,"
            " MapOpenIndex integer)");
        // One transaction spans the 60,000 inserts; without it SQLite would commit each row on its
        // own, which is far slower.
        platform::SqliteTransaction transaction(db);
        // Parent is the literal 0 between ?16 and ?17, so ?17 lands in Sequence, the 18th column.
        // The order of the values must follow the CREATE TABLE above, since the INSERT names no
        // columns.
        auto s =
            db.Prepare("INSERT INTO POIs VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14,"
                       " ?15, ?16, 0, ?17, 0, '', '', '', '', 0, 0)");
        const std::string description = "<h1 title=\"Intro\">A short history</h1><p>The chapel was built in "
                                        "the thirteenth century and rebuilt "
                                        "after the fire of 1760. <img src=\"img/detail.jpg\"/> Its frescoes "
                                        "were uncovered in 1931.</p><hr/>";
        for (const char* language : {"hu", "en", "de"}) {
            for (int i = 1; i <= poisPerLanguage; ++i) {
                const std::string n = std::to_string(i);
                // SQLite refuses new bindings on a statement that has been stepped and not reset,
                // so this comes before the first Bind of each row.
                s.Reset();
                s.Bind(1, i)
                    .Bind(2, "Point of interest " + n)
                    .Bind(3, "Second line " + n)
                    .Bind(4, i % 40 + 1);
                s.Bind(5, "img/" + n + "_thumbnail.jpg").Bind(6, "img/" + n + "_a.jpg|img/" + n + "_b.jpg");
                s.Bind(7, "First picture|Second picture").Bind(8, "audio/" + n + ".mp3");
                s.Bind(9, (i % 100) * 1.0).Bind(10, (i % 77) * 1.0).Bind(11, description).Bind(12, "");
                s.Bind(13, n)
                    .Bind(14, n)
                    .Bind(15, "Category " + std::to_string(i % 40 + 1))
                    .Bind(16, language);
                // Sequence runs against the insertion order, so the query really sorts.
                s.Bind(17, poisPerLanguage - i);
                s.Step();
            }
        }
        transaction.Commit();
    }

    // Declared first, so it is constructed before the other members and before the constructor's
    // body, and destroyed after them.
    platform::SimPlatform sim;
    guide::ProjectData project;
    std::string file;
};

// Built on the first call and kept for the process. The benchmarks call it ahead of their timing
// loops, so building the database is not measured, and repeated runs reuse the file.
Content& Shared() {
    static Content content;
    return content;
}

// Opening the database is inside the timed loop because the sqlite3 program also opens the file on
// each run. The row count of the last pass is checked afterwards, so a query that finds too little
// is reported as an error instead of a good time.
void BM_ContentDatabaseGetPOIs(benchmark::State& state) {
    auto& content = Shared();
    size_t rows = 0;
    for (auto _ : state) {
        guide::ContentDatabase db(content.project, [](bool, guide::ContentDatabase&) {});
        auto list = db.GetPOIs("hu");
        rows = list->size();
        benchmark::DoNotOptimize(list);
    }
    state.counters["rows"] = static_cast<double>(rows);
    if (rows != poisPerLanguage) {
        state.SkipWithError("wrong row count");
    }
}
BENCHMARK(BM_ContentDatabaseGetPOIs)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Sqlite3CommandLine(benchmark::State& state) {
    auto& content = Shared();
    // The path is our own temporary directory; it is quoted for the shell all the same.
    const std::string command = "sqlite3 -readonly '" + content.file +
                                "' \"SELECT * FROM POIs WHERE Language='hu' ORDER BY Sequence\" > /dev/null";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("the sqlite3 program failed (is it installed?)");
            break;
        }
    }
}
// Wall time is needed here: the work happens in a child process, whose processor time is not part
// of this thread's own.
BENCHMARK(BM_Sqlite3CommandLine)->Unit(benchmark::kMillisecond)->UseRealTime();

// The read the guide's shell makes when it opens a project, on the 50,000-POI database that
// bench-ScaleBench built from bench/make-scale-fixture.py's source (with the content tool's index
// and each language's rows together): GetPOIs, groups and categories of one language.
void BM_ShellReadOfTheScaleFixture(benchmark::State& state) {
    auto& content = Shared();
    const std::filesystem::path built =
        std::filesystem::temp_directory_path() / "guide-bench-cache" / "scale-ours-50000-db" / "database.db";
    if (!std::filesystem::exists(built)) {
        state.SkipWithError("run bench-ScaleBench first (it builds the 50,000-POI database)");
        return;
    }
    // ContentDatabase is given the project, not a path, so the large database has to take the
    // place of the generated one. It is copied, not moved, which keeps the cached fixture for
    // later runs.
    const std::filesystem::path saved = content.file + ".generated";
    std::filesystem::rename(content.file, saved);
    std::filesystem::copy_file(built, content.file);
    size_t rows = 0;
    for (auto _ : state) {
        // Declared outside the inner block so that it outlives the database object. Closing the
        // database and freeing groups and categories stay in the measured time; the POI list is
        // released below with the clock stopped.
        guide::POIList list;
        {
            guide::ContentDatabase db(content.project, [](bool, guide::ContentDatabase&) {});
            auto groups = db.GetGroups("hu");
            auto categories = db.GetCategories("hu");
            list = db.GetPOIs("hu");
            rows = list ? list->size() : 0;
            benchmark::DoNotOptimize(list);
        }
        // The shell keeps the lists; freeing them is no part of a start.
        state.PauseTiming();
        list.reset();
        state.ResumeTiming();
    }
    state.counters["top_level"] = static_cast<double>(rows);
    // Puts the generated database back, which the other benchmarks need for their row count and
    // language query.
    std::filesystem::remove(content.file);
    std::filesystem::rename(saved, content.file);
}
BENCHMARK(BM_ShellReadOfTheScaleFixture)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
