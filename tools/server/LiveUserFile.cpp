/*
 * Keeps the accounts of a file in memory and loads them again when a lookup finds that the file's
 * inode, size or modification time has changed.
 */
#include "tools/server/LiveUserFile.h"

#include "platform/core/FailureText.h"
#include "platform/core/Log.h"

#include <sys/stat.h>

namespace guide::server {

LiveUserFile::LiveUserFile(std::filesystem::path file)
    : file_(std::move(file)), users_(std::make_shared<const UserFile>(UserFile::Load(file_))),
      seen_(SignatureOf(file_)) {}

std::optional<LiveUserFile::Signature> LiveUserFile::SignatureOf(const std::filesystem::path& file) {
    struct stat info {};
    if (stat(file.c_str(), &info) != 0) {
        return std::nullopt;
    }
    return Signature{static_cast<unsigned long long>(info.st_ino),
                     static_cast<unsigned long long>(info.st_size),
                     static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec};
}

std::shared_ptr<const UserFile> LiveUserFile::Current() {
    // Taken before the load, so a change made during it shows up as a difference on the next call.
    std::optional<Signature> now = SignatureOf(file_);
    std::lock_guard guard(lock_);
    if (now != seen_) {
        // Set even if the load then fails, so a broken file is tried and logged once per change,
        // not on each lookup.
        seen_ = now;
        try {
            users_ = std::make_shared<const UserFile>(UserFile::Load(file_));
            platform::Log::Info("guide-server: accounts read again from " + file_.string() + " (" +
                                std::to_string(users_->Size()) + ")");
        } catch (const std::exception& e) {
            platform::Log::Error(platform::FailureText(
                "guide-server: the changed accounts file cannot be read; the accounts read before stay: ",
                e));
        }
    }
    // The caller's pointer keeps its set of accounts alive when a later call replaces users_.
    return users_;
}

std::optional<UserFile::Account> LiveUserFile::Find(const std::string& user) {
    return Current()->Find(user);
}

} // namespace guide::server
