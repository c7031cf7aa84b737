#pragma once

#include "tools/server/UserFile.h"

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace guide::server {

// The accounts file as it is on disk now: read at start (a file that cannot be read fails the
// start), and read again when it has changed (another inode, size or modification time), so that
// add-user takes effect without a restart. A changed file that cannot be read is logged once and
// the accounts read before stay. Thread-safe.
class LiveUserFile {
public:
    explicit LiveUserFile(std::filesystem::path file);

    std::optional<UserFile::Account> Find(const std::string& user);

private:
    struct Signature {
        unsigned long long Inode = 0, Size = 0;
        long long ModifiedNs = 0;
        bool operator==(const Signature&) const = default;
    };
    static std::optional<Signature> SignatureOf(const std::filesystem::path& file);
    std::shared_ptr<const UserFile> Current();

    std::filesystem::path file_;
    std::mutex lock_;
    std::shared_ptr<const UserFile> users_;
    std::optional<Signature> seen_;
};

} // namespace guide::server
