/*
 * Wraps one SQLite connection and turns error codes into exceptions that carry SQLite's message
 * and primary code. Operations fetch the connection through Handle, which rejects a closed or
 * moved-from object. Prepare hands out statements that hold the raw connection pointer, and the
 * schema check at opening uses the same path. A transaction object issues its BEGIN, COMMIT and
 * ROLLBACK through Exec on a database it refers to but does not own.
 */
#include "platform/storage/SqliteDatabase.h"

#include "platform/core/FailureText.h"

#include <sqlite3.h>

#include <utility>

namespace platform {

namespace {
// Several connections to one file may be open at once; a writer waits this long for another.
constexpr int busyTimeoutMs = 5000;

int OpenFlags(SqliteOpenMode mode) {
    switch (mode) {
    case SqliteOpenMode::ReadOnly:
        return SQLITE_OPEN_READONLY;
    case SqliteOpenMode::ReadWrite:
        return SQLITE_OPEN_READWRITE;
    case SqliteOpenMode::ReadWriteCreate:
        return SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    }
    return SQLITE_OPEN_READONLY;
}
} // namespace

SqliteDatabase::SqliteDatabase(const std::filesystem::path& file, SqliteOpenMode mode) : file_(file) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(file.string().c_str(), &db, OpenFlags(mode), nullptr);
    if (rc != SQLITE_OK) {
        std::string message = "Opening " + file.string() + " failed: ";
        // SQLite usually returns a handle even when opening fails; the message lives in it and
        // must be copied before the close.
        message += db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close_v2(db);
        // The low byte is the primary code: an extended 1032 becomes 8, SQLITE_READONLY.
        throw SqliteFailure(message, rc & 0xff);
    }
    db_ = db;
    sqlite3_extended_result_codes(db_, 0);
    sqlite3_busy_timeout(db_, busyTimeoutMs);
    try {
        // SQLite reads the file header lazily; reading the schema now rejects a file that is
        // not a database at the open instead of at some later query.
        auto check = Prepare("SELECT count(*) FROM sqlite_master");
        check.Step();
    } catch (const SqliteFailure& e) {
        // The destructor does not run when a constructor throws, so the connection is closed here.
        // The check statement is already finalized by then.
        sqlite3_close_v2(std::exchange(db_, nullptr));
        throw SqliteFailure(FailureText("Opening " + file.string() + " failed: ", e), e.Code());
    }
}

SqliteDatabase::~SqliteDatabase() {
    // Closing null does nothing, which covers closed and moved-from objects. With statements still
    // alive, SQLite delays the real close until the last is finalized.
    sqlite3_close_v2(db_);
}

SqliteDatabase::SqliteDatabase(SqliteDatabase&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)), file_(std::move(other.file_)) {}

SqliteDatabase& SqliteDatabase::operator=(SqliteDatabase&& other) noexcept {
    if (this != &other) {
        sqlite3_close_v2(db_);
        db_ = std::exchange(other.db_, nullptr);
        file_ = std::move(other.file_);
    }
    return *this;
}

sqlite3* SqliteDatabase::Handle(const char* operation) const {
    if (!db_) {
        throw SqliteFailure(std::string(operation) + " on a closed database " + file_.string(),
                            SQLITE_MISUSE);
    }
    return db_;
}

void SqliteDatabase::Exec(const std::string& sql) {
    char* error = nullptr;
    int rc = sqlite3_exec(Handle("Exec"), sql.c_str(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        std::string message = "Executing SQL failed: ";
        // Copied into the message before sqlite3_free releases it.
        message += error ? error : sqlite3_errmsg(db_);
        message += " (SQL: " + sql + ")";
        sqlite3_free(error);
        throw SqliteFailure(message, rc & 0xff);
    }
}

SqliteStatement SqliteDatabase::Prepare(const std::string& sql) {
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    // The length includes the terminating zero, which lets SQLite skip making its own copy of the
    // text.
    int rc =
        sqlite3_prepare_v2(Handle("Prepare"), sql.c_str(), static_cast<int>(sql.size() + 1), &stmt, &tail);
    if (rc != SQLITE_OK) {
        std::string message =
            std::string("Preparing SQL failed: ") + sqlite3_errmsg(db_) + " (SQL: " + sql + ")";
        sqlite3_finalize(stmt);
        throw SqliteFailure(message, rc & 0xff);
    }
    // SQLite reports success with a null statement for empty text or text with just comments.
    if (!stmt) {
        throw SqliteFailure("Preparing SQL failed: no statement in \"" + sql + "\"", SQLITE_MISUSE);
    }
    return SqliteStatement(db_, stmt, sql);
}

std::int64_t SqliteDatabase::LastInsertRowId() const {
    return sqlite3_last_insert_rowid(Handle("LastInsertRowId"));
}

int SqliteDatabase::Changes() const {
    return sqlite3_changes(Handle("Changes"));
}

bool SqliteDatabase::TableExists(const std::string& name) {
    auto statement = Prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1");
    statement.Bind(1, name);
    // A row means the table exists. Views do not count, because their type differs.
    return statement.Step();
}

void SqliteDatabase::Close() {
    if (!db_) {
        return;
    }
    // Cleared before closing, so the object counts as closed even if the call below fails, and a
    // second Close does nothing.
    sqlite3* db = std::exchange(db_, nullptr);
    int rc = sqlite3_close_v2(db);
    if (rc != SQLITE_OK) {
        throw SqliteFailure("Closing " + file_.string() + " failed: " + sqlite3_errstr(rc), rc & 0xff);
    }
}

SqliteTransaction::SqliteTransaction(SqliteDatabase& db, SqliteTransactionKind kind) : db_(db) {
    // If BEGIN fails, the constructor throws and the destructor never runs, so no ROLLBACK is sent
    // for a transaction that did not start.
    db_.Exec(kind == SqliteTransactionKind::Immediate ? "BEGIN IMMEDIATE" : "BEGIN");
}

SqliteTransaction::~SqliteTransaction() {
    // Without the IsOpen test, a database closed earlier would make Exec throw for a missing
    // handle.
    if (open_ && db_.IsOpen()) {
        try {
            db_.Exec("ROLLBACK");
        } catch (const SqliteFailure&) {
            // SQLite may already have rolled back after the error that brought us here.
        }
    }
}

void SqliteTransaction::Commit() {
    // A failing COMMIT throws before open_ is cleared, so the destructor still rolls back.
    db_.Exec("COMMIT");
    open_ = false;
}

} // namespace platform
