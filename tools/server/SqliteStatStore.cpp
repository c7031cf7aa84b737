#include "tools/server/StatStore.h"

#include "platform/storage/SqliteDatabase.h"

#include <chrono>
#include <map>
#include <mutex>

namespace guide::server {

namespace {

class SqliteStatStore : public StatStore {
public:
    explicit SqliteStatStore(const std::filesystem::path& file)
        : db_(file, platform::SqliteOpenMode::ReadWriteCreate) {
        db_.Exec(
            "PRAGMA journal_mode=WAL;"
            "CREATE TABLE IF NOT EXISTS Uploads (Id INTEGER PRIMARY KEY AUTOINCREMENT, ReceivedAt INTEGER "
            "NOT NULL,"
            " User TEXT NOT NULL, Project TEXT NOT NULL, Device TEXT NOT NULL, DeviceKind TEXT NOT NULL);"
            "CREATE TABLE IF NOT EXISTS StatLines (Id INTEGER PRIMARY KEY AUTOINCREMENT,"
            " UploadId INTEGER NOT NULL REFERENCES Uploads(Id), Module TEXT NOT NULL, ViewedId INTEGER,"
            " Start INTEGER, \"End\" INTEGER, ViewTime INTEGER, QR INTEGER, Number INTEGER, Beacon INTEGER,"
            " ProjectId INTEGER, ProjectVersionCode INTEGER);");
    }

    class SqliteWriter : public Writer {
    public:
        SqliteWriter(SqliteStatStore& store, const std::string& user, const std::string& project,
                     const std::string& device)
            : guard_(store.lock_), transaction_(store.db_, platform::SqliteTransactionKind::Immediate),
              row_(store.db_.Prepare(
                  "INSERT INTO StatLines (UploadId, Module, ViewedId, Start, \"End\", ViewTime,"
                  " QR, Number, Beacon, ProjectId, ProjectVersionCode)"
                  " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")) {
            auto now = std::chrono::duration_cast<std::chrono::seconds>(
                std::chrono::system_clock::now().time_since_epoch());
            std::string kind = !device.empty() && (device.back() == 'A' || device.back() == 'I')
                                   ? std::string(1, device.back())
                                   : std::string();
            auto head = store.db_.Prepare(
                "INSERT INTO Uploads (ReceivedAt, User, Project, Device, DeviceKind) VALUES (?, ?, ?, ?, ?)");
            head.Bind(1, static_cast<std::int64_t>(now.count())).Bind(2, user).Bind(3, project);
            head.Bind(4, device).Bind(5, kind);
            head.Step();
            uploadId_ = store.db_.LastInsertRowId();
        }

        void Add(const Line& line) override {
            row_.Reset();
            row_.Bind(1, uploadId_).Bind(2, line.Module).Bind(3, line.ViewedId).Bind(4, line.Start);
            row_.Bind(5, line.End).Bind(6, line.ViewTime).Bind(7, line.QR).Bind(8, line.Number);
            row_.Bind(9, line.Beacon).Bind(10, line.ProjectId).Bind(11, line.ProjectVersionCode);
            row_.Step();
        }

        void Commit() override { transaction_.Commit(); }

    private:
        std::lock_guard<std::mutex> guard_;
        platform::SqliteTransaction transaction_;
        platform::SqliteStatement row_;
        std::int64_t uploadId_ = 0;
    };

    std::unique_ptr<Writer> Begin(const std::string& user, const std::string& project,
                                  const std::string& device) override {
        return std::make_unique<SqliteWriter>(*this, user, project, device);
    }

    std::vector<Upload> All() override {
        std::lock_guard guard(lock_);
        std::vector<Upload> uploads;
        std::map<std::int64_t, size_t> byId;
        auto heads = db_.Prepare("SELECT Id, User, Project, Device FROM Uploads ORDER BY Id");
        while (heads.Step()) {
            byId[heads.GetInt64(0)] = uploads.size();
            uploads.push_back({heads.GetText(1), heads.GetText(2), heads.GetText(3), {}});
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
            std::int64_t* numbers[] = {&line.ViewedId, &line.Start,     &line.End,
                                       &line.ViewTime, &line.QR,        &line.Number,
                                       &line.Beacon,   &line.ProjectId, &line.ProjectVersionCode};
            for (int i = 0; i < 9; ++i) {
                *numbers[i] = rows.GetInt64(i + 2);
            }
            uploads[it->second].Lines.push_back(std::move(line));
        }
        return uploads;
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
