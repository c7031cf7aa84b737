/*
 * Tests the SQLite wrapper against real database files, with a fresh temporary folder for each
 * test. Most tests start from MakeTable, then go through Prepare, Bind, Step and the getters, or
 * through Exec for plain SQL. They pin down what a caller relies on: values survive the round
 * trip, failures throw SqliteFailure with SQLite's code and message, and transactions, open modes
 * and closing behave as expected.
 */
#include "platform/storage/SqliteDatabase.h"
#include "tests/support/TempDir.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sqlite3.h>

using platform::SqliteDatabase;
using platform::SqliteFailure;
using platform::SqliteOpenMode;
using platform::SqliteTransaction;
using platform::SqliteType;

namespace {

struct SqliteFixture : ::testing::Test {
    testing_support::TempDir dir;
    std::filesystem::path file = dir / "test.db";

    SqliteDatabase MakeTable() {
        SqliteDatabase db(file, SqliteOpenMode::ReadWriteCreate);
        db.Exec(
            "CREATE TABLE T (Id integer primary key autoincrement not null, I integer, B bigint, D real, S "
            "varchar, N varchar)");
        return db;
    }

    // An aggregate without GROUP BY gives one row even for an empty table, so Step must return
    // true here.
    int RowCount(SqliteDatabase& db) {
        auto s = db.Prepare("SELECT count(*) FROM T");
        EXPECT_TRUE(s.Step());
        return s.GetInt(0);
    }
};

} // namespace

TEST_F(SqliteFixture, BoundValuesReadBackByIndexAndByName) {
    auto db = MakeTable();
    // The explicit length keeps the string from ending at the inner NUL. It covers the 13 bytes of
    // the literal and its closing NUL, so the bound text ends in a NUL as well.
    const std::string text("h\xc3\xa1z \xc5\x91 \0 end", 14);
    auto insert = db.Prepare("INSERT INTO T (I, B, D, S, N) VALUES (:i, :b, :d, :s, :n)");
    insert.Bind(":i", -42)
        .Bind(":b", std::int64_t{1} << 40)
        .Bind(":d", 0.25)
        .Bind(":s", text)
        .Bind(":n", nullptr);
    // Step returns true when a row is ready; an INSERT gives none, so false means that it ran to
    // its end.
    EXPECT_FALSE(insert.Step());
    EXPECT_EQ(db.LastInsertRowId(), 1);
    EXPECT_EQ(db.Changes(), 1);

    // Parameters count from 1, as in SQLite, while the columns read below count from 0: column 2
    // is B and column 3 is D.
    auto select = db.Prepare("SELECT * FROM T WHERE Id = ?1");
    select.Bind(1, 1);
    ASSERT_TRUE(select.Step());
    EXPECT_EQ(select.ColumnNames(), (std::vector<std::string>{"Id", "I", "B", "D", "S", "N"}));
    EXPECT_EQ(select.GetInt("I"), -42);
    // 2 to the power of 40 does not fit in 32 bits, so a narrowed value would show.
    EXPECT_EQ(select.GetInt64(2), std::int64_t{1} << 40);
    EXPECT_DOUBLE_EQ(select.GetDouble("D"), 0.25);
    EXPECT_EQ(select.GetText("S"), text) << "embedded NUL and UTF-8 survive";
    EXPECT_TRUE(select.IsNull("N"));
    // NULL reads as empty text, so only IsNull can tell the two apart.
    EXPECT_EQ(select.GetText("N"), "");
    EXPECT_EQ(select.Type(3), SqliteType::Float);
    EXPECT_EQ(select.ColumnIndex("Missing"), -1);
    // ColumnIndex answers -1 for an unknown name, but a getter throws.
    EXPECT_THROW(select.GetText("Missing"), SqliteFailure);
    // The six columns are 0 to 5, so 6 is the first index out of range.
    EXPECT_THROW(select.GetInt(6), SqliteFailure);
    EXPECT_FALSE(select.Step());

    // Reset runs the statement again with the same bound values.
    select.Reset();
    EXPECT_TRUE(select.Step());
}

TEST_F(SqliteFixture, BoundTextIsNeverSql) {
    auto db = MakeTable();
    // Pasted into the statement, this text would close the quote and drop the table; bound, it is
    // stored as it stands.
    const std::string hostile = "x'); DROP TABLE T; --";
    db.Prepare("INSERT INTO T (S) VALUES (?1)").Bind(1, hostile).Step();
    EXPECT_TRUE(db.TableExists("T"));
    auto s = db.Prepare("SELECT S FROM T");
    ASSERT_TRUE(s.Step());
    EXPECT_EQ(s.GetText(0), hostile);
}

TEST_F(SqliteFixture, FailuresCarrySqliteMessages) {
    auto db = MakeTable();
    try {
        db.Prepare("SELEC nonsense");
        FAIL() << "bad SQL was accepted";
    } catch (const SqliteFailure& e) {
        EXPECT_NE(std::string(e.what()).find("syntax error"), std::string::npos) << e.what();
        EXPECT_EQ(e.Code(), SQLITE_ERROR);
    }
    EXPECT_THROW(db.Exec("INSERT INTO Nowhere VALUES (1)"), SqliteFailure);
    // Binding fails for a name the statement lacks, and below for position 2 when there is only
    // ?1.
    EXPECT_THROW(db.Prepare("SELECT ?1").Bind(":absent", 1), SqliteFailure);
    EXPECT_THROW(db.Prepare("SELECT ?1").Bind(2, 1), SqliteFailure);

    db.Exec("CREATE TABLE U (K integer unique)");
    auto insert = db.Prepare("INSERT INTO U VALUES (?1)");
    insert.Bind(1, 7).Step();
    // Reset keeps the bound 7, so the next Step inserts the same value again and breaks the unique
    // rule.
    insert.Reset();
    try {
        insert.Step();
        FAIL() << "duplicate accepted";
    } catch (const SqliteFailure& e) {
        EXPECT_EQ(e.Code(), SQLITE_CONSTRAINT);
        EXPECT_NE(std::string(e.what()).find("UNIQUE"), std::string::npos) << e.what();
    }
    // After a failed step the statement can run again.
    insert.Bind(1, 8);
    EXPECT_FALSE(insert.Step());
}

TEST_F(SqliteFixture, ReadOnlyNeverCreatesAndRefusesWrites) {
    // The file does not exist yet, and neither of these modes may create it.
    EXPECT_THROW(SqliteDatabase(file, SqliteOpenMode::ReadOnly), SqliteFailure);
    EXPECT_THROW(SqliteDatabase(file, SqliteOpenMode::ReadWrite), SqliteFailure);
    EXPECT_FALSE(std::filesystem::exists(file));

    {
        // The block closes the writing connection before the read-only one opens.
        auto db = MakeTable();
        db.Exec("INSERT INTO T (I) VALUES (1)");
    }
    SqliteDatabase ro(file, SqliteOpenMode::ReadOnly);
    try {
        ro.Exec("INSERT INTO T (I) VALUES (2)");
        FAIL() << "read-only connection wrote";
    } catch (const SqliteFailure& e) {
        EXPECT_EQ(e.Code(), SQLITE_READONLY) << e.what();
    }
    EXPECT_THROW(ro.Exec("CREATE TABLE X (A)"), SqliteFailure);
    EXPECT_EQ(RowCount(ro), 1);
}

TEST_F(SqliteFixture, NotADatabaseFailsAtOpen) {
    // The first content is shorter than SQLite's 100-byte file header; the second is a full
    // 4096-byte page without a valid one.
    for (const std::string& content :
         {std::string("this is a text file, not a database, padded out to look real"),
          std::string(4096, '\x5a')}) {
        std::ofstream(file, std::ios::binary) << content;
        // SQLite itself may not look at the file until it is first used, so failing here means the
        // constructor already reads it.
        for (auto mode : {SqliteOpenMode::ReadOnly, SqliteOpenMode::ReadWriteCreate}) {
            try {
                SqliteDatabase db(file, mode);
                FAIL() << "a non-database opened";
            } catch (const SqliteFailure& e) {
                EXPECT_EQ(e.Code(), SQLITE_NOTADB) << e.what();
                EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos);
            }
        }
    }
    // An empty file is a valid, empty database.
    std::ofstream(file, std::ios::binary | std::ios::trunc).close();
    SqliteDatabase db(file, SqliteOpenMode::ReadOnly);
    EXPECT_FALSE(db.TableExists("T"));
}

TEST_F(SqliteFixture, TransactionRollsBackUnlessCommitted) {
    auto db = MakeTable();
    {
        // Leaving the block without Commit rolls the insert back.
        SqliteTransaction t(db);
        db.Exec("INSERT INTO T (I) VALUES (1)");
    }
    EXPECT_EQ(RowCount(db), 0);
    try {
        // The exception destroys the transaction before the handler runs. SQLite does not nest
        // BEGIN, so the next transaction on this connection can start only if this one has really
        // ended.
        SqliteTransaction t(db, platform::SqliteTransactionKind::Immediate);
        db.Exec("INSERT INTO T (I) VALUES (1)");
        throw std::runtime_error("midway");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(RowCount(db), 0);
    {
        SqliteTransaction t(db);
        db.Exec("INSERT INTO T (I) VALUES (1)");
        t.Commit();
    }
    EXPECT_EQ(RowCount(db), 1);
    // A second connection sees only committed data, so this count shows that the row is not just
    // pending in the first one.
    SqliteDatabase other(file, SqliteOpenMode::ReadOnly);
    EXPECT_EQ(RowCount(other), 1);
}

TEST_F(SqliteFixture, ClosedDatabaseFailsAndStatementsMayOutliveIt) {
    auto db = MakeTable();
    db.Exec("INSERT INTO T (I) VALUES (5)");
    auto statement = db.Prepare("SELECT I FROM T");
    db.Close();
    EXPECT_FALSE(db.IsOpen());
    EXPECT_THROW(db.Exec("SELECT 1"), SqliteFailure);
    EXPECT_THROW(db.Prepare("SELECT 1"), SqliteFailure);
    // The connection stays alive for its last statement.
    ASSERT_TRUE(statement.Step());
    EXPECT_EQ(statement.GetInt(0), 5);

    auto moved = std::move(statement);
    // The moved-from statement has nothing left to step. The new owner continues from the same
    // position: the only row was already read, so its Step returns false.
    EXPECT_THROW(statement.Step(), SqliteFailure);
    EXPECT_FALSE(moved.Step());
}
