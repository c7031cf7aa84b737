/*
 * Owns one prepared statement and checks the calls made on it. The usual course is to bind
 * parameters, counted from 1, call Step until it returns false while reading columns, counted from
 * 0, and Reset before binding again. SQLite's failures become exceptions that include the SQL
 * text. Column getters convert values as SQLite does and need a current row, which means that the
 * latest Step returned true.
 */
#include "platform/storage/SqliteStatement.h"

#include <sqlite3.h>

#include <limits>
#include <utility>

namespace platform {

// Takes over stmt, which the destructor finalizes; db is just borrowed for error messages.
SqliteStatement::SqliteStatement(sqlite3* db, sqlite3_stmt* stmt, std::string sql)
    : db_(db), stmt_(stmt), sql_(std::move(sql)) {}

SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)), stmt_(std::exchange(other.stmt_, nullptr)),
      sql_(std::move(other.sql_)), columnsByName_(std::move(other.columnsByName_)),
      columnsMapped_(std::exchange(other.columnsMapped_, false)) {}

SqliteStatement& SqliteStatement::operator=(SqliteStatement&& other) noexcept {
    if (this != &other) {
        // The old statement is released before its pointer is overwritten; finalizing null is
        // harmless.
        sqlite3_finalize(stmt_);
        db_ = std::exchange(other.db_, nullptr);
        stmt_ = std::exchange(other.stmt_, nullptr);
        sql_ = std::move(other.sql_);
        columnsByName_ = std::move(other.columnsByName_);
        // Moves along with the name map, since a set flag with an emptied map would make every
        // lookup miss.
        columnsMapped_ = std::exchange(other.columnsMapped_, false);
    }
    return *this;
}

SqliteStatement::~SqliteStatement() {
    sqlite3_finalize(stmt_);
}

sqlite3_stmt* SqliteStatement::Handle() const {
    if (!stmt_) {
        throw SqliteFailure("SQLite statement used after it was moved from", SQLITE_MISUSE);
    }
    return stmt_;
}

void SqliteStatement::Fail(const std::string& what, int rc) const {
    std::string message = what + " failed: ";
    // The connection keeps just its latest error, so this must run before another call on it.
    message += db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    message += " (SQL: " + sql_ + ")";
    throw SqliteFailure(message, rc & 0xff);
}

void SqliteStatement::CheckBind(int rc, int index) {
    if (rc != SQLITE_OK) {
        Fail("Binding parameter " + std::to_string(index), rc);
    }
}

// The Bind overloads return the statement so that calls can be chained. SQLite refuses to bind on
// a statement that has been stepped and not reset.
SqliteStatement& SqliteStatement::Bind(int index, int value) {
    CheckBind(sqlite3_bind_int(Handle(), index, value), index);
    return *this;
}

SqliteStatement& SqliteStatement::Bind(int index, std::int64_t value) {
    CheckBind(sqlite3_bind_int64(Handle(), index, value), index);
    return *this;
}

SqliteStatement& SqliteStatement::Bind(int index, double value) {
    CheckBind(sqlite3_bind_double(Handle(), index, value), index);
    return *this;
}

SqliteStatement& SqliteStatement::Bind(int index, std::string_view value) {
    if (value.size() > static_cast<size_t>(std::numeric_limits<int>::max())) {
        Fail("Binding parameter " + std::to_string(index), SQLITE_TOOBIG);
    }
    // An empty view may have no data pointer; SQLite would bind NULL for a null pointer.
    const char* data = value.data() ? value.data() : "";
    // SQLITE_TRANSIENT makes SQLite copy the text at once, so the caller's buffer may go away
    // before Step.
    CheckBind(sqlite3_bind_text(Handle(), index, data, static_cast<int>(value.size()), SQLITE_TRANSIENT),
              index);
    return *this;
}

SqliteStatement& SqliteStatement::Bind(int index, const char* value) {
    // A null pointer binds SQL NULL, while "" binds an empty text; building a string_view from
    // null would be undefined.
    if (!value) {
        return Bind(index, nullptr);
    }
    return Bind(index, std::string_view(value));
}

SqliteStatement& SqliteStatement::Bind(int index, std::nullptr_t) {
    CheckBind(sqlite3_bind_null(Handle(), index), index);
    return *this;
}

int SqliteStatement::ParameterIndex(std::string_view name) const {
    // A view need not end in a zero, which the C function requires. The name includes its prefix,
    // as in ":id".
    std::string key(name);
    int index = sqlite3_bind_parameter_index(Handle(), key.c_str());
    // SQLite counts parameters from 1, so 0 is free to mean not found.
    if (index == 0) {
        throw SqliteFailure("The statement has no parameter " + key + " (SQL: " + sql_ + ")", SQLITE_RANGE);
    }
    return index;
}

bool SqliteStatement::Step() {
    // INSERT and other statements without rows do their work here too, and return false on
    // success.
    int rc = sqlite3_step(Handle());
    if (rc == SQLITE_ROW) {
        return true;
    }
    if (rc == SQLITE_DONE) {
        return false;
    }
    // Resetting returns the statement to a usable state; the message is taken first.
    std::string message =
        std::string("Running a statement failed: ") + sqlite3_errmsg(db_) + " (SQL: " + sql_ + ")";
    sqlite3_reset(stmt_);
    throw SqliteFailure(message, rc & 0xff);
}

// Makes the statement ready to run again from the start. Bound values survive; ClearBindings sets
// them back to NULL.
void SqliteStatement::Reset() {
    sqlite3_reset(Handle());
}

void SqliteStatement::ClearBindings() {
    sqlite3_clear_bindings(Handle());
}

int SqliteStatement::ColumnCount() const {
    return sqlite3_column_count(Handle());
}

std::string SqliteStatement::ColumnName(int column) const {
    // Also rejects a moved-from statement, because CheckColumn reaches Handle through ColumnCount.
    // That is why the column methods can use stmt_ directly afterwards.
    CheckColumn(column);
    const char* name = sqlite3_column_name(stmt_, column);
    return name ? name : "";
}

std::vector<std::string> SqliteStatement::ColumnNames() const {
    std::vector<std::string> names;
    for (int i = 0, n = ColumnCount(); i < n; ++i) {
        names.push_back(ColumnName(i));
    }
    return names;
}

// Fills the map at the first lookup and reuses it for later rows. For columns id, name, id,
// looking up "id" gives 0; an unknown name gives -1.
int SqliteStatement::ColumnIndex(std::string_view name) const {
    if (!columnsMapped_) {
        for (int i = ColumnCount() - 1; i >= 0; --i) {
            // Walking backwards leaves the first of several equal names in the map.
            columnsByName_[ColumnName(i)] = i;
        }
        columnsMapped_ = true;
    }
    auto it = columnsByName_.find(std::string(name));
    return it == columnsByName_.end() ? -1 : it->second;
}

int SqliteStatement::RequireColumn(std::string_view name) const {
    int index = ColumnIndex(name);
    if (index < 0) {
        throw SqliteFailure("The result has no column " + std::string(name) + " (SQL: " + sql_ + ")",
                            SQLITE_RANGE);
    }
    return index;
}

// Tests the index but not whether a row is current: the column count is known before the first
// Step.
void SqliteStatement::CheckColumn(int column) const {
    if (column < 0 || column >= ColumnCount()) {
        throw SqliteFailure("Column " + std::to_string(column) + " is out of range (SQL: " + sql_ + ")",
                            SQLITE_RANGE);
    }
}

// Ask for the type before reading the value: a getter that converts it leaves SQLite's later type
// answer undefined.
SqliteType SqliteStatement::Type(int column) const {
    CheckColumn(column);
    switch (sqlite3_column_type(stmt_, column)) {
    case SQLITE_INTEGER:
        return SqliteType::Integer;
    case SQLITE_FLOAT:
        return SqliteType::Float;
    case SQLITE_TEXT:
        return SqliteType::Text;
    case SQLITE_BLOB:
        return SqliteType::Blob;
    default:
        return SqliteType::Null;
    }
}

bool SqliteStatement::IsNull(int column) const {
    return Type(column) == SqliteType::Null;
}

int SqliteStatement::GetInt(int column) const {
    CheckColumn(column);
    // Keeps the low 32 bits of a larger integer, so 4294967297 reads as 1. NULL reads as 0.
    return sqlite3_column_int(stmt_, column);
}

std::int64_t SqliteStatement::GetInt64(int column) const {
    CheckColumn(column);
    return sqlite3_column_int64(stmt_, column);
}

double SqliteStatement::GetDouble(int column) const {
    CheckColumn(column);
    return sqlite3_column_double(stmt_, column);
}

std::string_view SqliteStatement::GetTextView(int column) const {
    CheckColumn(column);
    // Called before sqlite3_column_bytes, since this call may convert the value to UTF-8 and so
    // settle its length.
    auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    if (!text) {
        // NULL gives an empty view, the same as an empty text; IsNull tells them apart.
        return {};
    }
    // Points into SQLite's memory, which stays valid until the next Step, Reset, conversion of
    // this column or end of the statement.
    return {text, static_cast<size_t>(sqlite3_column_bytes(stmt_, column))};
}

std::string SqliteStatement::GetText(int column) const {
    // Copies the text, so the result outlives the current row.
    return std::string(GetTextView(column));
}

} // namespace platform
