/*
 * Keeps uploads and their lines behind one SQLite connection guarded by one mutex. Opening brings
 * the schema up to date in a single transaction. Begin then hands out a writer that holds the
 * mutex and an open transaction until it is destroyed; its lines are inserted as they are added
 * but last only after Commit. All and Summary take the same mutex for their whole run, so a thread
 * that holds a writer must not call them.
 */
#include "tools/server/StatStore.h"

#include "platform/core/Failure.h"
#include "platform/storage/SqliteDatabase.h"

#include <chrono>
#include <map>
#include <mutex>

namespace guide::server {

namespace {

// The schema steps in order; the file's user_version counts those it has had.
const char* const SchemaSteps[] = {
    "CREATE TABLE IF NOT EXISTS Uploads (Id INTEGER PRIMARY KEY AUTOINCREMENT, ReceivedAt INTEGER NOT NULL,"
    " User TEXT NOT NULL, Project TEXT NOT NULL, Device TEXT NOT NULL, DeviceKind TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS StatLines (Id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " UploadId INTEGER NOT NULL REFERENCES Uploads(Id), Module TEXT NOT NULL, ViewedId INTEGER,"
    " Start INTEGER, \"End\" INTEGER, ViewTime INTEGER, QR INTEGER, Number INTEGER, Beacon INTEGER,"
    " ProjectId INTEGER, ProjectVersionCode INTEGER);",
    "ALTER TABLE Uploads ADD COLUMN Batch TEXT;"
    "CREATE UNIQUE INDEX UploadsBatch ON Uploads (\"User\", Device, Batch);"
    "CREATE INDEX StatLinesUpload ON StatLines (UploadId);",
};
// Follows the number of steps, so appending a step raises the version. Steps that files have
// already had must keep their place, since a file only gets the steps after its own version.
constexpr int SchemaVersion = std::size(SchemaSteps);

class SqliteStatStore : public StatStore {
public:
    explicit SqliteStatStore(const std::filesystem::path& file)
        : db_(file, platform::SqliteOpenMode::ReadWriteCreate) {
        // SQLite cannot switch to WAL inside a transaction, so this comes before the one below.
        db_.Exec("PRAGMA journal_mode=WAL;");
        // Takes the write lock before the version is read, so that two processes opening the file
        // together cannot both see the old version and run the same steps.
        platform::SqliteTransaction transaction(db_, platform::SqliteTransactionKind::Immediate);
        auto version = db_.Prepare("PRAGMA user_version");
        version.Step();
        int have = version.GetInt(0);
        if (have > SchemaVersion) {
            throw platform::Failure(file.string() + " has the statistics schema " + std::to_string(have) +
                                    " of a newer guide-server; this one knows up to " +
                                    std::to_string(SchemaVersion));
        }
        // The files of the first server have the tables without a version.
        if (have == 0 && db_.TableExists("Uploads")) {
            have = 1;
        }
        // With have = 1 only the second step runs and adds Batch; a new file starts at 0 and gets
        // both.
        for (int step = have; step < SchemaVersion; ++step) {
            db_.Exec(SchemaSteps[step]);
        }
        db_.Exec("PRAGMA user_version = " + std::to_string(SchemaVersion));
        transaction.Commit();
    }

    class SqliteWriter : public Writer {
    public:
        SqliteWriter(SqliteStatStore& store, std::unique_lock<std::mutex> guard, const UploadHead& head)
            : guard_(std::move(guard)), transaction_(store.db_, platform::SqliteTransactionKind::Immediate),
              row_(store.db_.Prepare(
                  "INSERT INTO StatLines (UploadId, Module, ViewedId, Start, \"End\", ViewTime,"
                  " QR, Number, Beacon, ProjectId, ProjectVersionCode)"
                  " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")) {
            auto now = std::chrono::duration_cast<std::chrono::seconds>(
                std::chrono::system_clock::now().time_since_epoch());
            // When the unique index on user, device and batch already has this upload, DO NOTHING
            // returns no row: Step gives false and uploadId_ stays 0, the mark of a repeat.
            // AUTOINCREMENT ids start at 1, so 0 is never a real one.
            auto insert = store.db_.Prepare(
                "INSERT INTO Uploads (ReceivedAt, \"User\", Project, Device, DeviceKind, Batch)"
                " VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT DO NOTHING RETURNING Id");
            insert.Bind(1, static_cast<std::int64_t>(now.count())).Bind(2, head.User).Bind(3, head.Project);
            insert.Bind(4, head.Device).Bind(5, DeviceKind(head.Device));
            if (head.Batch.empty()) {
                // Nulls count as distinct in a unique index, so uploads without a batch id never
                // collide. An empty text would allow just one of them per user and device.
                insert.Bind(6, nullptr);
            } else {
                insert.Bind(6, head.Batch);
            }
            if (insert.Step()) {
                uploadId_ = insert.GetInt64(0);
            }
        }

        void Add(const Line& line) override {
            if (uploadId_ == 0) {
                return; // the batch is stored already
            }
            // SQLite refuses new bindings on a statement that has been stepped and not reset.
            row_.Reset();
            row_.Bind(1, uploadId_).Bind(2, line.Module);
            auto values = line.Values();
            for (int i = 0; i < 9; ++i) {
                // Parameters 1 and 2 are taken, so value 0 (ViewedId) goes to 3 and value 8
                // (ProjectVersionCode) to 11.
                row_.Bind(i + 3, values[i]);
            }
            row_.Step();
        }

        void Commit(const std::function<void()>& lastStep) override {
            // A repeated batch ends here without running `lastStep`.
            if (uploadId_ == 0) {
                return;
            }
            if (lastStep) {
                // If this throws, the commit is not reached and the upload is dropped with the
                // writer.
                lastStep();
            }
            transaction_.Commit();
        }

    private:
        // The member order matters: destruction runs backwards, so the statement and the
        // transaction end before the mutex is released to another thread.
        std::unique_lock<std::mutex> guard_;
        platform::SqliteTransaction transaction_;
        platform::SqliteStatement row_;
        std::int64_t uploadId_ = 0;
    };

    std::unique_ptr<Writer> Begin(const UploadHead& head) override {
        // Waits until no other writer or reader is active. The lock moves into the writer, which
        // must therefore be destroyed before the store.
        return std::make_unique<SqliteWriter>(*this, std::unique_lock(lock_), head);
    }

    // Reads the whole store into memory in two passes, first the heads and then the lines, each
    // placed under its head by way of the map from upload id to position.
    std::vector<Upload> All() override {
        std::lock_guard guard(lock_);
        std::vector<Upload> uploads;
        std::map<std::int64_t, size_t> byId;
        auto heads = db_.Prepare("SELECT Id, \"User\", Project, Device, Batch FROM Uploads ORDER BY Id");
        while (heads.Step()) {
            // The size before the push is the index the new upload gets.
            byId[heads.GetInt64(0)] = uploads.size();
            uploads.push_back({{heads.GetText(1), heads.GetText(2), heads.GetText(3), heads.GetText(4)}, {}});
        }
        auto rows =
            db_.Prepare("SELECT UploadId, Module, ViewedId, Start, \"End\", ViewTime, QR, Number, Beacon,"
                        " ProjectId, ProjectVersionCode FROM StatLines ORDER BY Id");
        while (rows.Step()) {
            auto it = byId.find(rows.GetInt64(0));
            if (it == byId.end()) {
                continue;
            }
            Line line;
            line.Module = rows.GetText(1);
            auto numbers = line.Numbers();
            // Columns 0 and 1 are the upload id and the module, so number i stands in column i +
            // 2.
            for (int i = 0; i < 9; ++i) {
                *numbers[i] = rows.GetInt64(i + 2);
            }
            uploads[it->second].Lines.push_back(std::move(line));
        }
        return uploads;
    }

    std::vector<SummaryRow> Summary(const SummaryQuery& query) override {
        std::lock_guard guard(lock_);
        auto statement = db_.Prepare(SummarySql(query.ByItem));
        auto [from, end] = SummarySeconds(query);
        statement.Bind(1, query.Project).Bind(2, from).Bind(3, end);
        std::vector<SummaryRow> rows;
        while (statement.Step()) {
            SummaryRow row;
            // A running index, because the five counts start at column 2, or at column 4 with
            // ByItem.
            int c = 0;
            row.Project = statement.GetText(c++);
            row.Day = statement.GetInt64(c++);
            if (query.ByItem) {
                row.Module = statement.GetText(c++);
                row.ViewedId = statement.GetInt64(c++);
            }
            for (std::int64_t* value :
                 {&row.Views, &row.ViewSeconds, &row.QrOpens, &row.NumberOpens, &row.Devices}) {
                *value = statement.GetInt64(c++);
            }
            rows.push_back(std::move(row));
        }
        return rows;
    }

private:
    std::mutex lock_;
    platform::SqliteDatabase db_;
};

} // namespace

std::unique_ptr<StatStore> OpenSqliteStatStore(const std::filesystem::path& file) {
    return std::make_unique<SqliteStatStore>(file);
}

} // namespace guide::server
