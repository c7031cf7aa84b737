/*
 * Holds the tables and indexes of a content file as data and turns them into SQL. The lists are
 * built on first use and shared by reference afterwards, and the statement builders quote each
 * name through QuoteIdentifier.
 */
#include "tools/content/ContentSchema.h"

#include "platform/core/Failure.h"
#include "platform/core/TextHelpers.h"

namespace guide {

// Column order matters beyond CREATE TABLE: ContentDatabaseWriter binds values by position in
// these lists, so inserting or moving a column means renumbering its Bind calls.
const std::vector<ContentTable>& ContentTables() {
    static const std::vector<ContentTable> tables = {
        {"Groups", {{"Id", "INTEGER"}, {"Name", "TEXT"}, {"Language", "TEXT"}}},
        {"Categories",
         {{"Id", "INTEGER"},
          {"Name", "TEXT"},
          {"Alt", "TEXT"},
          {"GroupId", "INTEGER"},
          {"Image", "TEXT"},
          {"Map1", "TEXT"},
          {"Map1Text", "TEXT"},
          {"Map2", "TEXT"},
          {"Map2Text", "TEXT"},
          {"Map3", "TEXT"},
          {"Map3Text", "TEXT"},
          {"Language", "TEXT"}}},
        {"POIs", {{"Id", "INTEGER"},           {"Name", "TEXT"},           {"Alt", "TEXT"},
                  {"Category", "INTEGER"},     {"Image", "TEXT"},          {"MediaFiles", "TEXT"},
                  {"MediaFilesTexts", "TEXT"}, {"AudioGuideFile", "TEXT"}, {"CoordX", "REAL"},
                  {"CoordY", "REAL"},          {"Description", "TEXT"},    {"iBeacon", "TEXT"},
                  {"Codename", "TEXT"},        {"Number", "TEXT"},         {"CategoryName", "TEXT"},
                  {"Language", "TEXT"},        {"Parent", "INTEGER"},      {"Sequence", "INTEGER"},
                  {"GroupChilds", "INTEGER"},  {"Action", "TEXT"},         {"WebsiteLink", "TEXT"},
                  {"WebsiteLinkText", "TEXT"}, {"Video", "TEXT"},          {"MapIndex", "INTEGER"},
                  {"MapOpenIndex", "INTEGER"}}},
    };
    return tables;
}

// Compares names exactly, case included, and throws for an unknown one, so the returned reference
// is valid and lasts as long as the static list.
const ContentTable& ContentTableNamed(const std::string& name) {
    for (const ContentTable& table : ContentTables()) {
        if (table.Name == name) {
            return table;
        }
    }
    throw platform::Failure("no content table " + name);
}

std::string QuoteIdentifier(const std::string& name) {
    return platform::DoubleQuoted(name);
}

// Language leads because queries pick one language, and Sequence comes next so that its entries
// are already sorted. The remaining columns let a query that needs no others be answered from the
// index alone.
const std::vector<ContentIndex>& ContentIndexes() {
    // The POIs of a language in Sequence order (GetPOIs), and what shapes the tree and the search
    // by code without the rows (the counts of the start-up report, the content tool's find).
    static const std::vector<ContentIndex> indexes = {
        {"POIsByLanguage",
         "POIs",
         {"Language", "Sequence", "Parent", "Id", "MapOpenIndex", "GroupChilds", "Codename"}},
    };
    return indexes;
}

std::string CreateIndexSql(const ContentIndex& index) {
    std::string sql =
        "CREATE INDEX " + QuoteIdentifier(index.Name) + " ON " + QuoteIdentifier(index.Table) + " (";
    for (size_t i = 0; i < index.Columns.size(); ++i) {
        sql += (i ? ", " : "") + QuoteIdentifier(index.Columns[i]);
    }
    return sql + ")";
}

// Types are appended unquoted, as in "Id" INTEGER, "Name" TEXT.
std::string CreateTableSql(const ContentTable& table) {
    std::string sql = "CREATE TABLE " + QuoteIdentifier(table.Name) + " (";
    for (size_t i = 0; i < table.Columns.size(); ++i) {
        sql += (i ? ", " : "") + QuoteIdentifier(table.Columns[i].Name) + " " + table.Columns[i].Type;
    }
    return sql + ")";
}

} // namespace guide
