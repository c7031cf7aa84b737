#pragma once

#include "platform/storage/SqliteDatabase.h"

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace guide::server {

// The uploaded statistics, in the server's own SQLite file: one "Uploads" row per accepted
// request (account, project, device marker) and one "StatLines" row per line of it.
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

    explicit StatStore(const std::filesystem::path& file);

    // Reads "Module,ViewedId,Start,End,ViewTime,QR,Number,Beacon,ProjectId,ProjectVersionCode" lines
    // joined by "|"; empty with the number of the first bad line in `badLine`.
    static std::optional<std::vector<Line>> ParseLines(const std::string& s, int& badLine);
    // Stores the upload in one transaction.
    void Save(const Upload& upload);
    std::vector<Upload> All();

private:
    std::mutex lock_;
    platform::SqliteDatabase db_;
};

} // namespace guide::server
