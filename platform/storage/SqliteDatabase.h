#pragma once

#include "platform/storage/SqliteStatement.h"

#include <cstdint>
#include <filesystem>
#include <string>

struct sqlite3;

namespace platform {

enum class SqliteOpenMode {
    ReadOnly,        // the file must exist; nothing can be written
    ReadWrite,       // the file must exist
    ReadWriteCreate, // the file is created when missing
};

// One connection to a SQLite 3 file. Opening reads the schema, so a file that is not a
// database fails here rather than at the first query. Every failure is a SqliteFailure that
// carries SQLite's own message. Values reach SQL only through bound parameters.
class SqliteDatabase {
public:
    SqliteDatabase(const std::filesystem::path& file, SqliteOpenMode mode);
    ~SqliteDatabase();
    SqliteDatabase(SqliteDatabase&& other) noexcept;
    SqliteDatabase& operator=(SqliteDatabase&& other) noexcept;
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    // Runs one or more statements that take no parameters and return no rows of interest.
    void Exec(const std::string& sql);
    SqliteStatement Prepare(const std::string& sql);

    std::int64_t LastInsertRowId() const;
    // Rows changed by the most recent INSERT, UPDATE or DELETE.
    int Changes() const;
    bool TableExists(const std::string& name);

    // Closes now and reports a failure; the destructor closes quietly.
    void Close();
    bool IsOpen() const { return db_ != nullptr; }
    const std::filesystem::path& File() const { return file_; }

private:
    sqlite3* Handle(const char* operation) const;

    sqlite3* db_ = nullptr;
    std::filesystem::path file_;
};

enum class SqliteTransactionKind {
    Deferred,  // takes the write lock at the first write
    Immediate, // takes the write lock at once, so a writer waits for others instead of failing midway
};

// BEGIN on construction; ROLLBACK on destruction unless Commit() was called.
class SqliteTransaction {
public:
    explicit SqliteTransaction(SqliteDatabase& db,
                               SqliteTransactionKind kind = SqliteTransactionKind::Deferred);
    ~SqliteTransaction();
    SqliteTransaction(const SqliteTransaction&) = delete;
    SqliteTransaction& operator=(const SqliteTransaction&) = delete;

    void Commit();

private:
    SqliteDatabase& db_;
    bool open_ = true;
};

} // namespace platform
