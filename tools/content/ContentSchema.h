#pragma once

#include <string>
#include <vector>

namespace guide {

struct ContentColumn {
    std::string Name;
    std::string Type; // declared SQL type: INTEGER, TEXT or REAL
};

struct ContentTable {
    std::string Name;
    std::vector<ContentColumn> Columns;
};

struct ContentIndex {
    std::string Name;
    std::string Table;
    std::vector<std::string> Columns;
};

// The three tables of a project's content file, with the columns the app reads.
const std::vector<ContentTable>& ContentTables();
const ContentTable& ContentTableNamed(const std::string& name);

// The indexes the content tool writes for the app's queries (docs/content-format.md lists them).
// The app reads files without them as well, only slower.
const std::vector<ContentIndex>& ContentIndexes();

// CREATE INDEX statement of an index.
std::string CreateIndexSql(const ContentIndex& index);

// CREATE TABLE statement of a table, columns in declaration order, no keys.
std::string CreateTableSql(const ContentTable& table);

// "\"Name\"" with inner quotes doubled, for identifiers taken from the schema.
std::string QuoteIdentifier(const std::string& name);

} // namespace guide
