/*
 * Streams rows into a fresh SQLite file through three prepared INSERT statements within one
 * transaction. Constructing the writer creates the tables and prepares the statements, the Add
 * methods number, bind and step one row each, and Finish builds the indexes, commits and closes.
 * Finish gives up the statements the Add methods use, so it is the last call and no row may follow
 * it.
 */
#include "tools/content/ContentDatabaseWriter.h"

#include "platform/storage/SqliteDatabase.h"
#include "tools/content/ContentSchema.h"

#include <optional>
#include <unordered_map>

namespace guide {

namespace {

// Parameter 1 is the rowid and column i of the table takes parameter i + 2, which the Bind numbers
// in the Add methods rely on. Groups gives INSERT INTO "Groups" (rowid, "Id", "Name", "Language")
// VALUES (?, ?, ?, ?).
std::string InsertSql(const ContentTable& table) {
    std::string sql = "INSERT INTO " + QuoteIdentifier(table.Name) + " (rowid";
    for (const ContentColumn& column : table.Columns) {
        sql += ", " + QuoteIdentifier(column.Name);
    }
    sql += ") VALUES (?";
    for (size_t i = 0; i < table.Columns.size(); ++i) {
        sql += ", ?";
    }
    return sql + ")";
}

// Row ids that keep a language's rows together: the language's place in the high bits, the
// row's place within its language below. The app never reads rowid.
class RowIds {
public:
    std::int64_t Next(const std::string& lang) {
        // A new language is numbered by how many came before it: the first one's rows get 1, 2, 3,
        // the second one's 4294967297, 4294967298. The lower 32 bits must not overflow into the
        // language.
        auto [it, added] = languages_.try_emplace(lang, std::int64_t(languages_.size()), 0);
        return (it->second.first << 32) | ++it->second.second;
    }

private:
    std::unordered_map<std::string, std::pair<std::int64_t, std::int64_t>> languages_;
};

} // namespace

struct ContentDatabaseWriter::State {
    explicit State(const std::filesystem::path& file) : Db(file, platform::SqliteOpenMode::ReadWriteCreate) {
        // A scratch file until Finish: no journal, no waiting for the disk.
        Db.Exec("PRAGMA journal_mode = OFF");
        Db.Exec("PRAGMA synchronous = OFF");
        // A negative size counts KiB, so this is 16 MiB.
        Db.Exec("PRAGMA cache_size = -16384");
        Transaction.emplace(Db);
        for (const ContentTable& table : ContentTables()) {
            Db.Exec(CreateTableSql(table));
        }
        Groups.emplace(Db.Prepare(InsertSql(ContentTableNamed("Groups"))));
        Categories.emplace(Db.Prepare(InsertSql(ContentTableNamed("Categories"))));
        POIs.emplace(Db.Prepare(InsertSql(ContentTableNamed("POIs"))));
    }

    // Declared first, so it is destroyed after the transaction and the statements that use it.
    platform::SqliteDatabase Db;
    std::optional<platform::SqliteTransaction> Transaction;
    std::optional<platform::SqliteStatement> Groups, Categories, POIs;
    RowIds GroupIds, CategoryIds, POIIds;
};

ContentDatabaseWriter::ContentDatabaseWriter(const std::filesystem::path& file) {
    std::error_code ec;
    // The CREATE TABLE statements expect an empty database, so an old file goes first.
    std::filesystem::remove(file, ec);
    state_ = std::make_unique<State>(file);
}

ContentDatabaseWriter::~ContentDatabaseWriter() = default;

void ContentDatabaseWriter::AddGroup(const Groups& row) {
    platform::SqliteStatement& s = *state_->Groups;
    s.Reset();
    s.Bind(1, state_->GroupIds.Next(row.Language)).Bind(2, row.Id).Bind(3, row.Name).Bind(4, row.Language);
    s.Step();
}

void ContentDatabaseWriter::AddCategory(const Categories& row) {
    platform::SqliteStatement& s = *state_->Categories;
    s.Reset();
    s.Bind(1, state_->CategoryIds.Next(row.Language)).Bind(2, row.Id).Bind(3, row.Name).Bind(4, row.Alt);
    s.Bind(5, row.GroupId).Bind(6, row.Image).Bind(7, row.Map1).Bind(8, row.Map1Text).Bind(9, row.Map2);
    s.Bind(10, row.Map2Text).Bind(11, row.Map3).Bind(12, row.Map3Text).Bind(13, row.Language);
    s.Step();
}

// Parameters 2 to 26 follow the 25 POIs columns of ContentTables(); a column added there shifts
// the numbers after it.
void ContentDatabaseWriter::AddPOI(const POIs& row) {
    platform::SqliteStatement& s = *state_->POIs;
    s.Reset();
    s.Bind(1, state_->POIIds.Next(row.Language)).Bind(2, row.Id).Bind(3, row.Name).Bind(4, row.Alt);
    s.Bind(5, row.Category).Bind(6, row.Image).Bind(7, row.MediaFiles).Bind(8, row.MediaFilesTexts);
    s.Bind(9, row.AudioGuideFile)
        .Bind(10, static_cast<double>(row.CoordX))
        .Bind(11, static_cast<double>(row.CoordY));
    s.Bind(12, row.Description).Bind(13, row.iBeacon).Bind(14, row.Codename).Bind(15, row.Number);
    s.Bind(16, row.CategoryName).Bind(17, row.Language).Bind(18, row.Parent).Bind(19, row.Sequence);
    s.Bind(20, row.GroupChilds).Bind(21, row.Action).Bind(22, row.WebsiteLink).Bind(23, row.WebsiteLinkText);
    s.Bind(24, row.Video).Bind(25, row.MapIndex).Bind(26, row.MapOpenIndex);
    s.Step();
}

void ContentDatabaseWriter::Finish() {
    State& s = *state_;
    s.Groups.reset();
    s.Categories.reset();
    s.POIs.reset();
    for (const ContentIndex& index : ContentIndexes()) {
        s.Db.Exec(CreateIndexSql(index));
    }
    s.Transaction->Commit();
    s.Transaction.reset();
    s.Db.Close();
}

} // namespace guide
