/*
 * Reads groups, categories and POI rows from a read-only SQLite file, one language at a time. The
 * constructor opens the connection and reports the outcome through a callback; after a failed open
 * or a Close the queries throw, while HasAnyValidData answers false. Result rows pass through
 * ColumnMap, which ties column names to fields, and POI rows are then nested below their parents
 * by TreeWalk. CountPOIs runs the same walk without building the rows, so its filter and order
 * have to stay in step with GetPOIs. The searches work on a finished list and need no connection.
 */
#include "app/data/ContentDatabase.h"

#include "app/data/CloseConnection.h"
#include "app/settings/AppSettings.h"
#include "platform/core/Failure.h"
#include "platform/core/FailureText.h"
#include "platform/core/Log.h"
#include "platform/core/Platform.h"
#include "platform/core/TextHelpers.h"
#include "platform/storage/SqliteDatabase.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace guide {

namespace {

// The deepest step that is still placed. Steps count from 0 at the top, so 0 to 5 allow six
// levels; the limit also bounds the recursion in WalkLevel.
constexpr int maxTreeStep = 5;

// Splits at every "|", keeping empty pieces: "" gives one empty entry.
std::vector<std::string> SplitBars(std::string_view text) {
    std::vector<std::string> pieces;
    size_t start = 0;
    // Each pass takes the text up to the next bar, and the piece with no bar after it ends the
    // loop. The result has one piece more than there are bars: "a||b" gives "a", "" and "b", and
    // "a|" gives "a" and "".
    while (true) {
        auto bar = text.find('|', start);
        if (bar == std::string_view::npos) {
            pieces.emplace_back(text.substr(start));
            return pieces;
        }
        pieces.emplace_back(text.substr(start, bar - start));
        start = bar + 1;
    }
}

// Column positions of one result, looked up by name once per query. A column the table lacks
// is -1 and leaves its field at the default; columns the application does not know are ignored.
class ColumnMap {
public:
    // Only a reference is kept, so the statement must outlive the map. Positions stay the same for
    // the whole result, while the accessors read whichever row the last Step reached.
    explicit ColumnMap(const platform::SqliteStatement& statement) : statement_(statement) {}

    int operator[](std::string_view name) const { return statement_.ColumnIndex(name); }

    std::string Text(int column) const { return column < 0 ? std::string() : statement_.GetText(column); }
    int Int(int column) const { return column < 0 ? 0 : statement_.GetInt(column); }
    float Float(int column) const {
        return column < 0 ? 0.0f : static_cast<float>(statement_.GetDouble(column));
    }

    // A text that must not be NULL: a missing column fails the query; a NULL value gives none.
    std::optional<std::string_view> RequiredText(int column, const char* name, const char* table) const {
        // Checked while a row is read, not when the query is prepared, so a table without the
        // column raises nothing as long as no row matches.
        if (column < 0) {
            throw platform::Failure(std::string("The ") + table + " table has no " + name + " column");
        }
        if (statement_.IsNull(column)) {
            return std::nullopt;
        }
        return statement_.GetTextView(column);
    }

private:
    const platform::SqliteStatement& statement_;
};

// Serves both Groups and Categories. With details false only Id and Name are filled and the other
// fields keep their defaults. Selecting every column and looking them up by name lets a table lack
// one: its position is -1, and the field becomes "" or 0.
CategoryList ReadCategoryRows(platform::SqliteDatabase& db, const char* sql, const std::string& lang,
                              bool details) {
    auto statement = db.Prepare(sql);
    statement.Bind(1, lang);
    ColumnMap columns(statement);
    const int id = columns["Id"], name = columns["Name"], alt = columns["Alt"], group = columns["GroupId"],
              image = columns["Image"], map1 = columns["Map1"], map1Text = columns["Map1Text"],
              map2 = columns["Map2"], map2Text = columns["Map2Text"], map3 = columns["Map3"],
              map3Text = columns["Map3Text"];
    CategoryList rows;
    while (statement.Step()) {
        auto row = std::make_shared<CategoryDataRow>();
        row->Id = columns.Int(id);
        row->Name = columns.Text(name);
        if (details) {
            row->Alt = columns.Text(alt);
            row->Group = columns.Int(group);
            row->Image = columns.Text(image);
            row->Map1 = columns.Text(map1);
            row->Map1Text = columns.Text(map1Text);
            row->Map2 = columns.Text(map2);
            row->Map2Text = columns.Text(map2Text);
            row->Map3 = columns.Text(map3);
            row->Map3Text = columns.Text(map3Text);
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

using ChildIndex = std::unordered_map<int, std::vector<size_t>>;

// The tree as GetPOIs builds it, over rows given by their ids and parents:
// visit(index, parentIndex, step) for each row placed below `parent`, parents before their
// children. A row is placed at most once, levels deeper than maxTreeStep are left out, and a
// row whose Parent names no placed row is not reached. Building and counting share this walk,
// so the counts are the sizes of the tree that is built.
class TreeWalk {
public:
    // Both vectors have one slot per input row, so every index given to Add must be below count.
    // placed_ is never cleared, which makes an instance good for a single pass over its rows.
    explicit TreeWalk(size_t count) : ids_(count), placed_(count, false) {}

    // Rows are added in Sequence order; an index that is never added is never placed.
    void Add(size_t index, int id, int parent) {
        ids_[index] = id;
        byParent_[parent].push_back(index);
    }

    // No vector index can reach SIZE_MAX, so it can tell the visitor that a row stands at the
    // level where the walk began.
    static constexpr size_t NoParent = SIZE_MAX;

    template <typename Visit> void Walk(int parent, int step, const Visit& visit) {
        WalkLevel(parent, step, NoParent, visit);
    }

private:
    // Goes depth first: the rows below a row are visited before its next sibling. For ids 1, 2, 3
    // with parents 0, 1, 0, a walk from parent 0 visits 1 at step 0, 2 at step 1 and 3 at step 0.
    template <typename Visit> void WalkLevel(int parent, int step, size_t parentIndex, const Visit& visit) {
        if (step > maxTreeStep) {
            return;
        }
        auto found = byParent_.find(parent);
        if (found == byParent_.end()) {
            return;
        }
        for (size_t index : found->second) {
            if (placed_[index]) {
                continue;
            }
            // Marked before descending, so a row that is its own ancestor cannot recurse
            // endlessly: with Id 0 and Parent 0, the nested level finds it placed and passes over
            // it. When two rows share an Id, children already placed below the first are not
            // placed again below the second.
            placed_[index] = true;
            visit(index, parentIndex, step);
            WalkLevel(ids_[index], step + 1, index, visit);
        }
    }

    std::vector<int> ids_;
    std::vector<bool> placed_;
    ChildIndex byParent_;
};

// Returns the first match in list order, looking at a row's children before the next row and never
// at grandchildren. A row whose MapOpenIndex is not 0 is not returned itself, but its children can
// be. With MapOpenIndex 0 the children are searched only if GroupChilds is 0, so a row with
// GroupChilds 1 and MapOpenIndex 0 can match while its children stay hidden.
template <typename Matches>
std::shared_ptr<POIDataRow> SearchTwoLevels(const POIList& poiList, const Matches& matches) {
    for (const auto& row : *poiList) {
        if (!row) {
            continue;
        }
        if (row->MapOpenIndex == 0 && matches(*row)) {
            return row;
        }
        if (row->HasChildren() && (row->GroupChilds == 0 || row->MapOpenIndex >= 1)) {
            for (const auto& child : *row->Childrens) {
                if (child && child->MapOpenIndex == 0 && matches(*child)) {
                    return child;
                }
            }
        }
    }
    return nullptr;
}

} // namespace

// The callback runs before the constructor returns, so it has to use the reference it is given; a
// variable meant to hold the new object may not be set yet.
ContentDatabase::ContentDatabase(const ProjectData& project, const Callback& callback) {
    std::string path = GetPath(project);
    std::error_code ec;
    // The error_code overload reports a path that cannot be examined as absent instead of
    // throwing.
    if (path.empty() || !std::filesystem::exists(path, ec)) {
        platform::Log::Error("ContentDatabase constructor exited... there is no valid database!!!!");
        platform::Platform::Current().RequestQuit();
    }
    try {
        conn = std::make_unique<platform::SqliteDatabase>(path, platform::SqliteOpenMode::ReadOnly);
    } catch (const std::exception& e) {
        conn.reset();
        platform::Log::Error(platform::FailureText("ContentDatabase construct message: ", e));
        platform::Log::Error("ContentDatabase construct db path: " + path);
        callback(false, *this);
        return;
    }
    callback(true, *this);
}

// Destroying the unique_ptr needs the complete SqliteDatabase type, which is included here.
ContentDatabase::~ContentDatabase() = default;

// A failure to work out the path becomes an empty string, which the constructor treats like a
// missing file.
std::string ContentDatabase::GetPath(const ProjectData& project) {
    try {
        return AppSettings::Path("database.db", &project);
    } catch (const std::exception& e) {
        platform::Log::Error(platform::FailureText("ContentDatabase get failed: ", e));
        return {};
    }
}

bool ContentDatabase::HasAnyValidData() {
    if (!conn) {
        return false;
    }
    try {
        return HoldsContent(*conn);
    } catch (const std::exception& e) {
        // A file without the content tables is unusable content, not a reason to stop.
        platform::Log::Warning(platform::FailureText("ContentDatabase.HasAnyValidData failed: ", e));
        return false;
    }
}

// All three tables must hold at least one row, in any language; the first empty one settles the
// answer. LIMIT 1 avoids reading further. A missing table makes Prepare fail, and that failure
// goes to the caller: HasAnyValidData turns it into false.
bool ContentDatabase::HoldsContent(platform::SqliteDatabase& db) {
    for (const char* sql :
         {"SELECT 1 FROM Groups LIMIT 1", "SELECT 1 FROM Categories LIMIT 1", "SELECT 1 FROM POIs LIMIT 1"}) {
        auto statement = db.Prepare(sql);
        if (!statement.Step()) {
            return false;
        }
    }
    return true;
}

// Every query gets its database here, so use after a failed open or after Close ends in a failure
// naming the operation instead of a null dereference.
platform::SqliteDatabase& ContentDatabase::Connection(const char* operation) {
    if (!conn) {
        throw platform::Failure(std::string("ContentDatabase.") + operation +
                                ": the content database is not open");
    }
    return *conn;
}

CategoryList ContentDatabase::GetGroups(const std::string& lang) {
    return ReadCategoryRows(Connection("GetGroups"), "SELECT * FROM Groups WHERE Language = ?1", lang, false);
}

CategoryList ContentDatabase::GetCategories(const std::string& lang) {
    return ReadCategoryRows(Connection("GetCategories"), "SELECT * FROM Categories WHERE Language = ?1", lang,
                            true);
}

POIList ContentDatabase::GetPOIs(const std::string& lang) {
    auto statement =
        Connection("GetPOIs").Prepare("SELECT * FROM POIs WHERE Language = ?1 ORDER BY Sequence");
    statement.Bind(1, lang);
    ColumnMap c(statement);
    const int id = c["Id"], name = c["Name"], alt = c["Alt"], category = c["Category"], image = c["Image"],
              mediaFiles = c["MediaFiles"], mediaFilesTexts = c["MediaFilesTexts"],
              audioGuideFile = c["AudioGuideFile"], coordX = c["CoordX"], coordY = c["CoordY"],
              description = c["Description"], iBeacon = c["iBeacon"], codename = c["Codename"],
              number = c["Number"], categoryName = c["CategoryName"], language = c["Language"],
              parent = c["Parent"], sequence = c["Sequence"], groupChilds = c["GroupChilds"],
              action = c["Action"], websiteLink = c["WebsiteLink"], websiteLinkText = c["WebsiteLinkText"],
              video = c["Video"], mapIndex = c["MapIndex"], mapOpenIndex = c["MapOpenIndex"];

    auto rows = MakePOIList();
    bool anyParent = false;
    while (statement.Step()) {
        auto row = std::make_shared<POIDataRow>();
        row->Id = c.Int(id);
        row->Name = c.Text(name);
        row->Alt = c.Text(alt);
        row->Category = c.Int(category);
        row->Image = c.Text(image);
        // One row without a required text must not cost the visitor the whole list: it is left out.
        const char* nullColumn = nullptr;
        // Remembers the first required column that is NULL and hands back an empty text, so the
        // remaining fields can be read without special cases before the row is dropped.
        auto required = [&](int column, const char* name) {
            auto text = c.RequiredText(column, name, "POIs");
            if (!text && !nullColumn) {
                nullColumn = name;
            }
            return text.value_or(std::string_view());
        };
        // SplitBars copies the text out of the view, so the row holds nothing that depends on the
        // statement once Step moves on.
        row->MediaFiles = SplitBars(required(mediaFiles, "MediaFiles"));
        row->MediaFilesTexts = SplitBars(required(mediaFilesTexts, "MediaFilesTexts"));
        row->AudioGuideFile = c.Text(audioGuideFile);
        row->CoordX = c.Float(coordX);
        row->CoordY = c.Float(coordY);
        row->Description = c.Text(description);
        row->iBeacon = c.Text(iBeacon);
        row->Codename = std::string(required(codename, "Codename"));
        if (nullColumn) {
            platform::Log::Warning("ContentDatabase.GetPOIs: the POIs row with Id " +
                                   std::to_string(row->Id) + " has NULL " + nullColumn + " and is left out");
            continue;
        }
        row->Number = c.Text(number);
        row->CategoryName = c.Text(categoryName);
        row->Language = c.Text(language);
        row->Parent = c.Int(parent);
        row->Sequence = c.Int(sequence);
        row->GroupChilds = c.Int(groupChilds);
        row->Action = c.Text(action);
        row->WebsiteLink = c.Text(websiteLink);
        row->WebsiteLinkText = c.Text(websiteLinkText);
        row->Video = c.Text(video);
        row->MapIndex = c.Int(mapIndex);
        row->MapOpenIndex = c.Int(mapOpenIndex);
        // Reached only by rows that are kept, as in CountPOIs; a dropped row must not decide
        // whether the list becomes a tree.
        anyParent = anyParent || row->Parent > 0;
        rows->push_back(std::move(row));
    }
    // Without a positive Parent the rows are returned flat in Sequence order. Otherwise the list
    // holds only rows with Parent 0, and the rest hang below them: ids 1, 2, 3 with parents 0, 1,
    // 1 give one top row with two children.
    if (rows->empty() || !anyParent) {
        return rows;
    }
    return POIRecursionCreator(*rows, 0, 0);
}

size_t ContentDatabase::CountGroups(const std::string& lang) {
    // An ungrouped count(*) yields exactly one row, holding 0 when nothing matches, so a single
    // Step is enough.
    auto statement = Connection("CountGroups").Prepare("SELECT count(*) FROM Groups WHERE Language = ?1");
    statement.Bind(1, lang);
    statement.Step();
    return static_cast<size_t>(statement.GetInt64(0));
}

size_t ContentDatabase::CountCategories(const std::string& lang) {
    auto statement =
        Connection("CountCategories").Prepare("SELECT count(*) FROM Categories WHERE Language = ?1");
    statement.Bind(1, lang);
    statement.Step();
    return static_cast<size_t>(statement.GetInt64(0));
}

ContentDatabase::POICounts ContentDatabase::CountPOIs(const std::string& lang) {
    // Ids and parents in the order GetPOIs reads the rows, through the content tool's index.
    // Rows that GetPOIs leaves out for a NULL required text are left out here too.
    auto statement =
        Connection("CountPOIs")
            .Prepare("SELECT Id, Parent FROM POIs WHERE Language = ?1 AND Codename IS NOT NULL"
                     " AND MediaFiles IS NOT NULL AND MediaFilesTexts IS NOT NULL ORDER BY Sequence");
    statement.Bind(1, lang);
    std::vector<std::pair<int, int>> rows;
    bool anyParent = false;
    while (statement.Step()) {
        rows.emplace_back(statement.GetInt(0), statement.GetInt(1));
        anyParent = anyParent || rows.back().second > 0;
    }
    POICounts counts;
    // Mirrors the flat case of GetPOIs, where every row is at the top level.
    if (!anyParent) {
        counts.All = counts.TopLevel = rows.size();
        return counts;
    }
    TreeWalk walk(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        walk.Add(i, rows[i].first, rows[i].second);
    }
    // Only placed rows are counted. Ids 1, 2, 3 with parents 0, 1, 9 give All 2 and TopLevel 1,
    // because no row has Id 9.
    walk.Walk(0, 0, [&](size_t, size_t, int step) {
        ++counts.All;
        counts.TopLevel += step == 0;
    });
    return counts;
}

POIList ContentDatabase::POIRecursionCreator(const std::vector<std::shared_ptr<POIDataRow>>& input,
                                             int parent, int step) {
    // One pass groups the rows by parent (keeping their order), so the tree costs O(n)
    // instead of a walk of the whole input per row. Null input rows are never placed.
    TreeWalk walk(input.size());
    for (size_t i = 0; i < input.size(); ++i) {
        if (input[i]) {
            walk.Add(i, input[i]->Id, input[i]->Parent);
        }
    }
    POIList level;
    // One slot per input row collects its children during the walk; a slot stays null until the
    // first child arrives. If nothing is placed, level stays null too and the caller receives a
    // null list, which both searches accept.
    std::vector<POIList> children(input.size());
    walk.Walk(parent, step, [&](size_t index, size_t parentIndex, int) {
        POIList& list = parentIndex == TreeWalk::NoParent ? level : children[parentIndex];
        if (!list) {
            list = MakePOIList();
        }
        list->push_back(input[index]);
    });
    // The tree shares the input's row objects, so attaching children changes the caller's rows as
    // well. A row that gained no children keeps the Childrens it had.
    for (size_t i = 0; i < input.size(); ++i) {
        if (children[i]) {
            input[i]->Childrens = std::move(children[i]);
        }
    }
    return level;
}

std::shared_ptr<POIDataRow> ContentDatabase::searchPOI(const std::string& codename, const POIList& poiList) {
    const std::string trimmed = platform::Trim(codename);
    if (trimmed.empty() || !poiList || poiList->empty()) {
        return nullptr;
    }
    // The full code takes precedence: with both "05" and "5" in the list, "05" finds its own row.
    // The second search drops a single zero, so "007" leads to "07" and not to "7".
    auto found = SearchTwoLevels(poiList, [&](const POIDataRow& row) { return row.Codename == codename; });
    if (!found && trimmed.front() == '0') {
        // Markers show one-digit codes with a leading zero, so a typed "05" also means "5".
        // A lone "0" leaves nothing to look for and must not match a row without a code.
        const std::string rest = trimmed.substr(1);
        if (!rest.empty()) {
            found = SearchTwoLevels(poiList, [&](const POIDataRow& row) { return row.Codename == rest; });
        }
    }
    return found;
}

std::shared_ptr<POIDataRow> ContentDatabase::searchPOIById(int poiID, const POIList& poiList) {
    // Id 0 is never searched for: it is what a row gets when the table has no Id column.
    if (poiID == 0 || !poiList || poiList->empty()) {
        return nullptr;
    }
    return SearchTwoLevels(poiList, [&](const POIDataRow& row) { return row.Id == poiID; });
}

// Leaves conn null, so closing again does nothing.
void ContentDatabase::Close() {
    CloseConnection(conn);
}

} // namespace guide
