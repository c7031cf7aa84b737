#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace guide::server {

// Where uploaded statistics are kept: one upload per accepted request (account, project, device
// marker, the device's batch id when it sent one) with its lines. An upload is written through a
// Writer and stored whole at Commit, or not at all. A batch id names one upload of one device:
// the same batch sent again (after an answer that never arrived) is stored once.
class StatStore {
public:
    struct Line {
        std::string Module;
        std::int64_t ViewedId = 0, Start = 0, End = 0, ViewTime = 0, QR = 0, Number = 0, Beacon = 0,
                     ProjectId = 0, ProjectVersionCode = 0;

        // The nine numbers in the order of the upload line and of the table's columns.
        std::array<std::int64_t*, 9> Numbers() {
            return {&ViewedId, &Start,  &End,       &ViewTime,          &QR,
                    &Number,   &Beacon, &ProjectId, &ProjectVersionCode};
        }
        std::array<std::int64_t, 9> Values() const {
            return {ViewedId, Start, End, ViewTime, QR, Number, Beacon, ProjectId, ProjectVersionCode};
        }
    };
    struct UploadHead {
        std::string User;
        std::string Project;
        std::string Device; // the "d" field as sent: identifier and platform letter
        std::string Batch;  // empty when the device sent none
    };
    struct Upload {
        UploadHead Head;
        std::vector<Line> Lines;
    };

    // Viewings per project and day (UTC, of each viewing's start), or per viewed item too.
    struct SummaryQuery {
        std::string Project;          // empty: every project
        std::int64_t FromDay = 0;     // days since 1970-01-01, both ends included
        std::int64_t ToDay = 1 << 24; // 47,000 years on
        bool ByItem = false;
    };
    struct SummaryRow {
        std::string Project;
        std::int64_t Day = 0;
        std::string Module; // with ByItem
        std::int64_t ViewedId = 0;
        std::int64_t Views = 0, ViewSeconds = 0, QrOpens = 0, NumberOpens = 0, Devices = 0;
    };

    class Writer {
    public:
        virtual ~Writer() = default; // without Commit: nothing is stored
        virtual void Add(const Line& line) = 0;
        // Stores the upload, or nothing when its batch is stored already. `lastStep` (if any) runs
        // inside the transaction just before it commits.
        virtual void Commit(const std::function<void()>& lastStep) = 0;
    };

    virtual ~StatStore() = default;
    // Other uploads may wait while a writer lives.
    virtual std::unique_ptr<Writer> Begin(const UploadHead& head) = 0;
    virtual std::vector<Upload> All() = 0;
    virtual std::vector<SummaryRow> Summary(const SummaryQuery& query) = 0;

    // "Module,ViewedId,Start,End,ViewTime,QR,Number,Beacon,ProjectId,ProjectVersionCode", or none.
    // The module is UTF-8 text without NUL, which every store keeps as it is.
    static std::optional<Line> ParseLine(std::string_view text);
    // "A" or "I" from the end of the device marker, or empty.
    static std::string DeviceKind(const std::string& device);

protected:
    // The summary query for both stores, with the parameters $1 project (or empty), $2 and $3 the
    // first and the end second of the days asked for.
    static std::string SummarySql(bool byItem);
    // $2 and $3 for the query's days.
    static std::pair<std::int64_t, std::int64_t> SummarySeconds(const SummaryQuery& query);
};

// The statistics in the server's own SQLite file: tables "Uploads" and "StatLines".
std::unique_ptr<StatStore> OpenSqliteStatStore(const std::filesystem::path& file);

} // namespace guide::server
