#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace guide::server {

// Where uploaded statistics are kept: one upload per accepted request (account, project, device
// marker) with its lines. An upload is written through a Writer and stored whole at Commit, or
// not at all.
class StatStore {
public:
    struct Line {
        std::string Module;
        std::int64_t ViewedId = 0, Start = 0, End = 0, ViewTime = 0, QR = 0, Number = 0, Beacon = 0,
                     ProjectId = 0, ProjectVersionCode = 0;
    };
    struct Upload {
        std::string User;
        std::string Project;
        std::string Device; // the "d" field as sent: identifier and platform letter
        std::vector<Line> Lines;
    };

    class Writer {
    public:
        virtual ~Writer() = default; // without Commit: nothing is stored
        virtual void Add(const Line& line) = 0;
        virtual void Commit() = 0;
    };

    virtual ~StatStore() = default;
    // Other uploads wait while a writer lives.
    virtual std::unique_ptr<Writer> Begin(const std::string& user, const std::string& project,
                                          const std::string& device) = 0;
    virtual std::vector<Upload> All() = 0;

    // "Module,ViewedId,Start,End,ViewTime,QR,Number,Beacon,ProjectId,ProjectVersionCode", or none.
    static std::optional<Line> ParseLine(std::string_view text);
};

// The statistics in the server's own SQLite file: tables "Uploads" and "StatLines".
std::unique_ptr<StatStore> OpenSqliteStatStore(const std::filesystem::path& file);

} // namespace guide::server
