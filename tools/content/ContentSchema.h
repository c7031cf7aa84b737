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

// The three tables of a project's content file, with the columns the app reads.
const std::vector<ContentTable>& ContentTables();
const ContentTable& ContentTableNamed(const std::string& name);

// CREATE TABLE statement of a table, columns in declaration order, no keys.
std::string CreateTableSql(const ContentTable& table);

// "\"Name\"" with inner quotes doubled, for identifiers taken from the schema.
std::string QuoteIdentifier(const std::string& name);

} // namespace guide
