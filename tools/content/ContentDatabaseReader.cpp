/*
 * Reads the Groups, Categories and POIs tables of a SQLite content file and hands their rows one
 * at a time to a ContentRowSink, noting schema and value problems in Findings on the way.
 * ReadContentDatabase opens the file and calls ReadTable once per table; that runs CheckSchema
 * first and ReadRows only when the table exists. ReadRows lets a fill function copy the columns
 * into a record through Cells, checks the stored values, then passes the record on. Findings never
 * stop the reading, but an exception does, and rows passed before it stay with the sink.
 */
#include "tools/content/ContentDatabaseReader.h"

#include "platform/core/FailureText.h"
#include "platform/core/TextHelpers.h"
#include "platform/storage/SqliteDatabase.h"
#include "tools/content/ContentSchema.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>

namespace guide {

namespace {

// The texts whose NULL makes the app leave the row out, not just read the text as empty.
bool NullFailsTheApp(const std::string& table, const std::string& column) {
    // The result picks the level of a NULL finding in ReadRows: a NULL Codename in POIs is an
    // error, a NULL Name there only a warning.
    return table == "POIs" && (column == "Codename" || column == "MediaFiles" || column == "MediaFilesTexts");
}

// Holds references only, so the database, the table description and the findings must outlive the
// reader.
class TableReader {
public:
    TableReader(platform::SqliteDatabase& db, const ContentTable& table, Findings& findings)
        : db_(db), table_(table), findings_(findings) {}

    // False when the table is missing; records missing columns and differing declared types.
    bool CheckSchema() {
        if (!db_.TableExists(table_.Name)) {
            findings_.Error("missing table \"" + table_.Name + "\"");
            return false;
        }
        // Types are put in upper case before the comparison, so "integer" matches INTEGER while
        // "int" becomes INT and gets a warning. Column names are compared as spelled, so
        // "codename" does not count as Codename.
        std::map<std::string, std::string> declared;
        auto info = db_.Prepare("PRAGMA table_info(" + QuoteIdentifier(table_.Name) + ")");
        while (info.Step()) {
            declared[info.GetText("name")] = platform::Upper(info.GetText("type"));
        }
        for (const ContentColumn& column : table_.Columns) {
            auto found = declared.find(column.Name);
            if (found == declared.end()) {
                findings_.Error("table \"" + table_.Name + "\" has no column \"" + column.Name + "\"");
            } else if (found->second != column.Type) {
                findings_.Warning("column \"" + table_.Name + "\".\"" + column.Name + "\" is declared " +
                                  (found->second.empty() ? "without a type" : found->second) + ", not " +
                                  column.Type);
            }
        }
        // Missing columns still give true: the rows are read all the same, with those fields empty
        // or 0.
        return true;
    }

    // Fills one record per row, notes the row's NULL values and passes it on.
    template <typename Row, typename Fill, typename Pass> void ReadRows(Fill fill, Pass pass) {
        // Selecting * keeps the query valid when columns are missing; naming them here would tie
        // it to a complete table. No order is asked for, so rows come as SQLite returns them.
        auto statement = db_.Prepare("SELECT * FROM " + QuoteIdentifier(table_.Name));
        // Column positions are looked up once here, before the loop, and serve every row. A
        // negative position marks a column that the result lacks.
        std::vector<std::pair<std::string, int>> columns;
        std::vector<std::pair<std::string, int>> integers;
        for (const ContentColumn& column : table_.Columns) {
            columns.emplace_back(column.Name, statement.ColumnIndex(column.Name));
            if (column.Type == "INTEGER") {
                integers.push_back(columns.back());
            }
        }
        auto at = [&](const std::string& name) {
            for (const auto& [columnName, index] : columns) {
                if (columnName == name) {
                    return index;
                }
            }
            // A name that the table description lacks ends here too, and the field silently reads
            // as empty or 0. A new column therefore has to be added to the description as well as
            // to the fill function.
            return -1;
        };
        Row row;
        while (statement.Step()) {
            // The record is reused, so it is reset first; otherwise a field that fill leaves alone
            // would keep the previous row's value.
            row = Row();
            Cells cells{statement, at};
            // Has to come before the checks below, because their findings take the Id and Language
            // from the filled row.
            fill(cells, row);
            auto place = [&](const std::string& column) {
                return FindingPlace{"database.db",
                                    table_.Name + " Id " + std::to_string(row.Id) + " " + column};
            };
            // The app reads these as 32-bit numbers; a wider one would turn into another number.
            for (const auto& [columnName, index] : integers) {
                // SQLite stores a type with each value, so even a column declared INTEGER can hold
                // text or a real number; only stored integers are compared with the range. The
                // 64-bit read shows the full value: 2147483647 passes, 2147483648 is reported.
                if (index >= 0 && statement.Type(index) == platform::SqliteType::Integer) {
                    const std::int64_t value = statement.GetInt64(index);
                    if (value < INT32_MIN || value > INT32_MAX) {
                        findings_.Add(FindingLevel::Error, place(columnName),
                                      std::to_string(value) +
                                          " is outside the range of 32-bit numbers that the app reads",
                                      "use a number from -2147483648 to 2147483647", row.Language);
                    }
                }
            }
            for (const auto& [columnName, index] : columns) {
                if (index < 0 || !statement.IsNull(index)) {
                    continue;
                }
                if (NullFailsTheApp(table_.Name, columnName)) {
                    findings_.Add(FindingLevel::Error, place(columnName),
                                  "NULL; the guide leaves this POI out", "store empty text instead of NULL",
                                  row.Language);
                } else {
                    findings_.Add(FindingLevel::Warning, place(columnName),
                                  "NULL where empty text or a number belongs", "store empty text or 0",
                                  row.Language);
                }
            }
            // The row goes on even after an error was noted for it. The sink gets a reference to a
            // record that the next turn overwrites, so it must copy what it wants to keep.
            pass(row);
        }
    }

    // A view of the current row for the fill functions, public because ReadContentDatabase names
    // it in their signatures. It refers to the statement and to the column list of ReadRows, so it
    // must not be kept after the call.
    struct Cells {
        platform::SqliteStatement& Statement;
        std::function<int(const std::string&)> At;

        std::string Text(const std::string& name) const {
            int index = At(name);
            return index < 0 ? std::string() : Statement.GetText(index);
        }
        int Int(const std::string& name) const {
            int index = At(name);
            return index < 0 ? 0 : Statement.GetInt(index);
        }
        float Real(const std::string& name) const {
            int index = At(name);
            return index < 0 ? 0.0f : static_cast<float>(Statement.GetDouble(index));
        }
    };

private:
    platform::SqliteDatabase& db_;
    const ContentTable& table_;
    Findings& findings_;
};

// The rows of one table; nothing when the table is missing.
template <typename Row, typename Fill, typename Pass>
void ReadTable(platform::SqliteDatabase& db, const char* name, Findings& findings, Fill fill, Pass pass) {
    TableReader reader(db, ContentTableNamed(name), findings);
    if (reader.CheckSchema()) {
        reader.ReadRows<Row>(fill, pass);
    }
}

} // namespace

// False means that the file is absent, could not be opened or failed while being read. True means
// only that reading reached the end: missing tables or bad values show in findings, not in the
// result.
bool ReadContentDatabase(const std::filesystem::path& file, Findings& findings, ContentRowSink& rows) {
    std::error_code ec;
    // With ec the test does not throw; a path that cannot be examined counts as no file.
    if (!std::filesystem::is_regular_file(file, ec)) {
        findings.Error("no content file at " + file.string());
        return false;
    }
    // Being optional, db can be opened in a try block of its own, which gives failures to open
    // their own message, and still be used below.
    std::optional<platform::SqliteDatabase> db;
    try {
        db.emplace(file, platform::SqliteOpenMode::ReadOnly);
    } catch (const std::exception& e) {
        findings.Error(platform::FailureText(file.string() + " is not a SQLite content database: ", e));
        return false;
    }

    try {
        using Cells = TableReader::Cells;
        // A missing table is reported and skipped, and the next one is still read.
        ReadTable<Groups>(
            *db, "Groups", findings,
            [](const Cells& c, Groups& row) {
                row.Id = c.Int("Id");
                row.Name = c.Text("Name");
                row.Language = c.Text("Language");
            },
            [&](const Groups& row) { rows.AddGroup(row); });
        ReadTable<Categories>(
            *db, "Categories", findings,
            [](const Cells& c, Categories& row) {
                row.Id = c.Int("Id");
                row.Name = c.Text("Name");
                row.Alt = c.Text("Alt");
                row.GroupId = c.Int("GroupId");
                row.Image = c.Text("Image");
                row.Map1 = c.Text("Map1");
                row.Map1Text = c.Text("Map1Text");
                row.Map2 = c.Text("Map2");
                row.Map2Text = c.Text("Map2Text");
                row.Map3 = c.Text("Map3");
                row.Map3Text = c.Text("Map3Text");
                row.Language = c.Text("Language");
            },
            [&](const Categories& row) { rows.AddCategory(row); });
        ReadTable<POIs>(
            *db, "POIs", findings,
            [](const Cells& c, POIs& row) {
                row.Id = c.Int("Id");
                row.Name = c.Text("Name");
                row.Alt = c.Text("Alt");
                row.Category = c.Int("Category");
                row.Image = c.Text("Image");
                row.MediaFiles = c.Text("MediaFiles");
                row.MediaFilesTexts = c.Text("MediaFilesTexts");
                row.AudioGuideFile = c.Text("AudioGuideFile");
                // Coordinates are read as double and narrowed to float.
                row.CoordX = c.Real("CoordX");
                row.CoordY = c.Real("CoordY");
                row.Description = c.Text("Description");
                row.iBeacon = c.Text("iBeacon");
                row.Codename = c.Text("Codename");
                row.Number = c.Text("Number");
                row.CategoryName = c.Text("CategoryName");
                row.Language = c.Text("Language");
                row.Parent = c.Int("Parent");
                row.Sequence = c.Int("Sequence");
                row.GroupChilds = c.Int("GroupChilds");
                row.Action = c.Text("Action");
                row.WebsiteLink = c.Text("WebsiteLink");
                row.WebsiteLinkText = c.Text("WebsiteLinkText");
                row.Video = c.Text("Video");
                row.MapIndex = c.Int("MapIndex");
                row.MapOpenIndex = c.Int("MapOpenIndex");
            },
            [&](const POIs& row) { rows.AddPOI(row); });
    } catch (const std::exception& e) {
        findings.Error(platform::FailureText(file.string() + ": reading failed: ", e));
        return false;
    }
    return true;
}

} // namespace guide
