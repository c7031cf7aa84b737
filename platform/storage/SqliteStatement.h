#pragma once

#include "platform/storage/SqliteFailure.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace platform {

enum class SqliteType { Integer, Float, Text, Blob, Null };

// A prepared statement. Parameters are numbered from 1 or named (":name", "@name", "$name");
// columns are numbered from 0 or looked up by name (the first column of that name). Reading a
// column whose name the result lacks fails. Text columns read as "" when NULL; test IsNull()
// where NULL matters.
class SqliteStatement {
public:
    SqliteStatement(SqliteStatement&& other) noexcept;
    SqliteStatement& operator=(SqliteStatement&& other) noexcept;
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;
    ~SqliteStatement();

    SqliteStatement& Bind(int index, int value);
    SqliteStatement& Bind(int index, std::int64_t value);
    SqliteStatement& Bind(int index, double value);
    SqliteStatement& Bind(int index, std::string_view value);
    SqliteStatement& Bind(int index, const char* value);
    SqliteStatement& Bind(int index, std::nullptr_t);
    template <typename T> SqliteStatement& Bind(std::string_view name, T&& value) {
        return Bind(ParameterIndex(name), std::forward<T>(value));
    }
    int ParameterIndex(std::string_view name) const;

    // True when a row is ready, false when the statement has finished.
    bool Step();
    // Makes the statement ready to run again; bound values stay.
    void Reset();
    void ClearBindings();

    int ColumnCount() const;
    std::string ColumnName(int column) const;
    std::vector<std::string> ColumnNames() const;
    // -1 when the result has no column of that name.
    int ColumnIndex(std::string_view name) const;

    SqliteType Type(int column) const;
    bool IsNull(int column) const;
    int GetInt(int column) const;
    std::int64_t GetInt64(int column) const;
    double GetDouble(int column) const;
    std::string GetText(int column) const;
    // The text without a copy; valid until the next Step, Reset or read of the column.
    std::string_view GetTextView(int column) const;

    bool IsNull(std::string_view name) const { return IsNull(RequireColumn(name)); }
    int GetInt(std::string_view name) const { return GetInt(RequireColumn(name)); }
    std::int64_t GetInt64(std::string_view name) const { return GetInt64(RequireColumn(name)); }
    double GetDouble(std::string_view name) const { return GetDouble(RequireColumn(name)); }
    std::string GetText(std::string_view name) const { return GetText(RequireColumn(name)); }

    const std::string& Sql() const { return sql_; }

private:
    friend class SqliteDatabase;
    SqliteStatement(sqlite3* db, sqlite3_stmt* stmt, std::string sql);

    sqlite3_stmt* Handle() const;
    int RequireColumn(std::string_view name) const;
    void CheckColumn(int column) const;
    void CheckBind(int rc, int index);
    [[noreturn]] void Fail(const std::string& what, int rc) const;

    sqlite3* db_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
    std::string sql_;
    mutable std::unordered_map<std::string, int> columnsByName_;
    mutable bool columnsMapped_ = false;
};

} // namespace platform
