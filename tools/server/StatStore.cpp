#include "tools/server/StatStore.h"

#include <charconv>
#include <chrono>
#include <map>

namespace guide::server {

StatStore::StatStore(const std::filesystem::path& file)
    : db_(file, platform::SqliteOpenMode::ReadWriteCreate) {
    db_.Exec("PRAGMA journal_mode=WAL;"
             "CREATE TABLE IF NOT EXISTS Uploads (Id INTEGER PRIMARY KEY AUTOINCREMENT, ReceivedAt INTEGER "
             "NOT NULL,"
             " User TEXT NOT NULL, Project TEXT NOT NULL, Device TEXT NOT NULL, DeviceKind TEXT NOT NULL);"
             "CREATE TABLE IF NOT EXISTS StatLines (Id INTEGER PRIMARY KEY AUTOINCREMENT,"
             " UploadId INTEGER NOT NULL REFERENCES Uploads(Id), Module TEXT NOT NULL, ViewedId INTEGER,"
             " Start INTEGER, \"End\" INTEGER, ViewTime INTEGER, QR INTEGER, Number INTEGER, Beacon INTEGER,"
             " ProjectId INTEGER, ProjectVersionCode INTEGER);");
}

std::optional<std::vector<StatStore::Line>> StatStore::ParseLines(const std::string& s, int& badLine) {
    std::vector<Line> lines;
    size_t start = 0;
    badLine = 0;
    while (true) {
        size_t bar = s.find('|', start);
        std::string_view text(s.data() + start, (bar == std::string::npos ? s.size() : bar) - start);
        ++badLine;
        std::vector<std::string_view> fields;
        size_t from = 0;
        while (true) {
            size_t comma = text.find(',', from);
            fields.push_back(
                text.substr(from, comma == std::string_view::npos ? std::string_view::npos : comma - from));
            if (comma == std::string_view::npos) {
                break;
            }
            from = comma + 1;
        }
        if (fields.size() != 10 || fields[0].empty()) {
            return std::nullopt;
        }
        Line line;
        line.Module = std::string(fields[0]);
        std::int64_t* numbers[] = {&line.ViewedId, &line.Start,     &line.End,
                                   &line.ViewTime, &line.QR,        &line.Number,
                                   &line.Beacon,   &line.ProjectId, &line.ProjectVersionCode};
        for (int i = 0; i < 9; ++i) {
            auto field = fields[i + 1];
            auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), *numbers[i]);
            if (field.empty() || error != std::errc() || end != field.data() + field.size()) {
                return std::nullopt;
            }
        }
        lines.push_back(std::move(line));
        if (bar == std::string::npos) {
            break;
        }
        start = bar + 1;
    }
    badLine = 0;
    return lines;
}

void StatStore::Save(const Upload& upload) {
    std::lock_guard guard(lock_);
    platform::SqliteTransaction transaction(db_, platform::SqliteTransactionKind::Immediate);
    auto now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
    std::string kind = !upload.Device.empty() && (upload.Device.back() == 'A' || upload.Device.back() == 'I')
                           ? std::string(1, upload.Device.back())
                           : std::string();
    auto head = db_.Prepare(
        "INSERT INTO Uploads (ReceivedAt, User, Project, Device, DeviceKind) VALUES (?, ?, ?, ?, ?)");
    head.Bind(1, static_cast<std::int64_t>(now.count())).Bind(2, upload.User).Bind(3, upload.Project);
    head.Bind(4, upload.Device).Bind(5, kind);
    head.Step();
    std::int64_t uploadId = db_.LastInsertRowId();
    auto row =
        db_.Prepare("INSERT INTO StatLines (UploadId, Module, ViewedId, Start, \"End\", ViewTime, QR, Number,"
                    " Beacon, ProjectId, ProjectVersionCode) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    for (const auto& line : upload.Lines) {
        row.Reset();
        row.Bind(1, uploadId)
            .Bind(2, line.Module)
            .Bind(3, line.ViewedId)
            .Bind(4, line.Start)
            .Bind(5, line.End);
        row.Bind(6, line.ViewTime).Bind(7, line.QR).Bind(8, line.Number).Bind(9, line.Beacon);
        row.Bind(10, line.ProjectId).Bind(11, line.ProjectVersionCode);
        row.Step();
    }
    transaction.Commit();
}

std::vector<StatStore::Upload> StatStore::All() {
    std::lock_guard guard(lock_);
    std::vector<Upload> uploads;
    std::map<std::int64_t, size_t> byId;
    auto heads = db_.Prepare("SELECT Id, User, Project, Device FROM Uploads ORDER BY Id");
    while (heads.Step()) {
        byId[heads.GetInt64(0)] = uploads.size();
        uploads.push_back({heads.GetText(1), heads.GetText(2), heads.GetText(3), {}});
    }
    auto rows = db_.Prepare("SELECT UploadId, Module, ViewedId, Start, \"End\", ViewTime, QR, Number, Beacon,"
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

} // namespace guide::server
