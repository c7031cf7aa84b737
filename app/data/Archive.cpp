#include "app/data/Archive.h"

#include "app/settings/SiteSettings.h"
#include "platform/core/Failure.h"
#include "platform/core/Log.h"
#include "platform/storage/StagedDirectory.h"
#include "platform/storage/ZipReader.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <thread>
#include <unordered_map>
#include <unordered_set>

namespace guide {

namespace fs = std::filesystem;

namespace {

constexpr char NotADirectory[] =
    "Destination is not a directory. You need to specify the name of a directory, instead.";

enum class Form { Stream, File };

bool IsDirectory(const fs::path& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

// The destination as an absolute, normalised path that ends with the separator.
std::string DestinationPrefix(const std::string& destination) {
    std::error_code ec;
    fs::path absolute = fs::absolute(destination, ec);
    std::string prefix = (ec ? fs::path(destination) : absolute).lexically_normal().string();
    if (prefix.empty() || prefix.back() != fs::path::preferred_separator) {
        prefix += fs::path::preferred_separator;
    }
    return prefix;
}

// Archives made on Windows may use "\" between directories; taking it as a separator keeps a
// name that climbs with "..\" from passing as a plain file name.
fs::path TargetFor(const std::string& prefix, std::string name) {
    std::replace(name.begin(), name.end(), '\\', '/');
    return (fs::path(prefix) / name).lexically_normal();
}

std::string ParentOf(const std::string& path) {
    auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string FirstPart(const std::string& path) {
    return path.substr(0, path.find('/'));
}

enum class Kind { None, Directory, File };

Kind OnDisk(const fs::path& path, bool& hidden) {
    struct stat info;
    if (::lstat(path.c_str(), &info) == 0) {
        return S_ISDIR(info.st_mode) ? Kind::Directory : Kind::File;
    }
    hidden = errno == ENOTDIR;
    return Kind::None;
}

// Works out what writing the entries in archive order would do, against a view of the files
// that merges what this archive has made so far over the staging folder over the target.
class Planner {
public:
    Planner(Form form, std::string prefix, fs::path staging, fs::path target)
        : form_(form), prefix_(std::move(prefix)), staging_(std::move(staging)), target_(std::move(target)) {}

    ArchivePlan Plan(const platform::ZipReader& reader) {
        for (std::int64_t i = 0; i < reader.EntryCount(); ++i) {
            Add(reader.Entry(i));
        }
        return std::move(plan_);
    }

private:
    void Add(const platform::ZipEntry& entry) {
        const fs::path target = TargetFor(prefix_, entry.Name);
        const std::string& full = target.native();
        std::string relative = full.starts_with(prefix_) ? full.substr(prefix_.size()) : std::string();
        while (!relative.empty() && relative.back() == '/') {
            relative.pop_back();
        }
        // Directory entries are held to the destination too: a hostile one must not make
        // directories elsewhere. The installation's own folder is outside what an archive may write.
        if (!full.starts_with(prefix_) || FirstPart(relative) == platform::StagedDirectory::FolderName) {
            if (form_ == Form::File) {
                throw platform::Failure("Trying to extract file outside of destination directory.");
            }
            plan_.Skipped.push_back("UNZIP - File skipped: " + target.string());
            return;
        }
        if (entry.IsDirectory) {
            AddDirectory(relative, target);
        } else {
            AddFile(entry, relative, target);
        }
    }

    void AddDirectory(const std::string& relative, const fs::path& target) {
        if (KindAt(relative) == Kind::Directory) {
            return;
        }
        std::vector<std::string> missing;
        for (std::string at = relative; !at.empty(); at = ParentOf(at)) {
            Kind kind = KindAt(at);
            if (kind == Kind::Directory) {
                break;
            }
            if (kind == Kind::File) {
                // Making the directory fails; the stream form goes on without it.
                if (form_ == Form::File) {
                    throw platform::Failure("Cannot create directory " + target.string() +
                                            ": a file is in the way");
                }
                return;
            }
            missing.push_back(at);
        }
        for (const std::string& at : missing) {
            made_[at] = Kind::Directory;
        }
        plan_.Directories.push_back(relative);
    }

    void AddFile(const platform::ZipEntry& entry, const std::string& relative, const fs::path& target) {
        const std::string parent = ParentOf(relative);
        const Kind parentKind = KindAt(parent);
        if (parentKind != Kind::Directory) {
            // Writing into a directory that does not exist fails; the stream form leaves such an entry out.
            if (form_ == Form::File) {
                throw platform::Failure("Cannot write " + target.string() + ": " +
                                        std::strerror(parentKind == Kind::None ? ENOENT : ENOTDIR));
            }
            return;
        }
        if (relative.empty() || KindAt(relative) == Kind::Directory) {
            if (form_ == Form::File) {
                throw platform::Failure("Cannot write " + target.string() + ": it is a directory");
            }
            return;
        }
        // The parent may exist only in the target; the staging folder needs it too.
        if (!parent.empty() && !made_.contains(parent)) {
            made_[parent] = Kind::Directory;
            plan_.Directories.push_back(parent);
        }
        auto [at, added] = fileAt_.try_emplace(relative, plan_.Files.size());
        if (added) {
            plan_.Files.push_back({entry.Index, relative});
        } else {
            ArchivePlan::File& earlier = plan_.Files[at->second];
            plan_.Superseded.push_back(earlier.Index);
            plan_.BytesToWrite -= sizes_[earlier.Index];
            earlier.Index = entry.Index;
        }
        sizes_[entry.Index] = entry.Size;
        plan_.BytesToWrite += entry.Size;
        made_[relative] = Kind::File;
    }

    Kind KindAt(const std::string& relative) {
        if (relative.empty()) {
            return Kind::Directory;
        }
        if (auto found = made_.find(relative); found != made_.end()) {
            return found->second;
        }
        for (std::string at = ParentOf(relative); !at.empty(); at = ParentOf(at)) {
            if (auto found = made_.find(at); found != made_.end()) {
                if (found->second == Kind::File) {
                    return Kind::None;
                }
                break;
            }
        }
        if (staging_.empty()) {
            return Kind::None;
        }
        bool hidden = false;
        Kind staged = OnDisk(staging_ / relative, hidden);
        if (staged != Kind::None || hidden) {
            return staged;
        }
        return OnDisk(target_ / relative, hidden);
    }

    Form form_;
    std::string prefix_;
    fs::path staging_;
    fs::path target_;
    ArchivePlan plan_;
    std::unordered_map<std::string, Kind> made_;
    std::unordered_map<std::string, std::size_t> fileAt_;
    std::unordered_map<std::int64_t, std::uint64_t> sizes_;
};

void CheckSpace(const fs::path& staging, std::uint64_t needed, const fs::path& destination) {
    struct statvfs info;
    if (::statvfs(staging.c_str(), &info) != 0) {
        return;
    }
    const std::uint64_t available = static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize;
    if (available < needed) {
        throw platform::Failure("Cannot unpack into " + destination.string() + ": " + std::to_string(needed) +
                                " bytes needed, " + std::to_string(available) +
                                " free: " + std::strerror(ENOSPC));
    }
}

// Writes the plan's files, a few threads each with its own reader over the same archive. The
// plan has already settled every path, so the files are independent of one another.
class FileWriter {
public:
    FileWriter(const platform::ZipReader& reader, const fs::path& staging)
        : reader_(reader), staging_(staging) {}

    void WriteAll(const std::vector<ArchivePlan::File>& files) {
        unsigned hardware = std::max(1u, std::thread::hardware_concurrency());
        auto threads = static_cast<unsigned>(std::min<std::size_t>(
            {hardware, MaxThreads, std::max<std::size_t>(1, files.size() / MinJobsPerThread)}));
        std::vector<std::unique_ptr<platform::ZipReader>> readers;
        try {
            while (readers.size() + 1 < threads) {
                readers.push_back(reader_.Reopen());
            }
        } catch (...) {
            threads = static_cast<unsigned>(readers.size() + 1);
        }
        std::atomic<std::size_t> next{0};
        auto work = [&](const platform::ZipReader& reader) {
            for (std::size_t i = next++; i < files.size() && !failed_; i = next++) {
                try {
                    reader.ExtractTo(files[i].Index, staging_ / files[i].Path);
                } catch (...) {
                    Fail(i, std::current_exception());
                }
            }
        };
        {
            std::vector<std::jthread> helpers;
            for (unsigned t = 1; t < threads; ++t) {
                try {
                    helpers.emplace_back(work, std::cref(*readers[t - 1]));
                } catch (const std::system_error&) {
                    break; // fewer threads do the same work
                }
            }
            work(reader_);
        }
        if (failure_) {
            std::rethrow_exception(failure_);
        }
    }

private:
    static constexpr std::size_t MinJobsPerThread = 8;
    // More threads than this only contend for the file system (measured with the install benchmark).
    static constexpr std::size_t MaxThreads = 4;

    // The failure of the earliest file is the one reported, whatever the threads' timing.
    void Fail(std::size_t job, std::exception_ptr failure) {
        std::lock_guard lock(lock_);
        if (!failure_ || job < failedJob_) {
            failure_ = std::move(failure);
            failedJob_ = job;
        }
        failed_ = true;
    }

    const platform::ZipReader& reader_;
    const fs::path& staging_;
    std::atomic<bool> failed_{false};
    std::mutex lock_;
    std::exception_ptr failure_;
    std::size_t failedJob_ = 0;
};

void Execute(const ArchivePlan& plan, const platform::ZipReader& reader, const fs::path& staging,
             const fs::path& destination) {
    CheckSpace(staging, plan.BytesToWrite, destination);
    for (const std::string& directory : plan.Directories) {
        std::error_code ec;
        fs::create_directories(staging / directory, ec);
        if (ec) {
            throw platform::Failure("Cannot create directory " + (destination / directory).string() + ": " +
                                    ec.message());
        }
    }
    FileWriter(reader, staging).WriteAll(plan.Files);
    // An entry written over by a later one is still read through, so its damage shows as well.
    for (std::int64_t index : plan.Superseded) {
        reader.ReadChunks(index, [](std::span<const std::uint8_t>) {});
    }
}

void ExtractEntries(const platform::ZipReader& reader, Form form, platform::StagedDirectory& stage) {
    platform::CheckZipArchive(reader, Archive::Limits());
    Planner planner(form, DestinationPrefix(stage.Target().string()), stage.Staging(), stage.Target());
    ArchivePlan plan = planner.Plan(reader);
    for (const std::string& line : plan.Skipped) {
        platform::Log::Error(line);
    }
    Execute(plan, reader, stage.Staging(), stage.Target());
}

void CheckFileSource(const std::string& source) {
    if (source.empty()) {
        throw platform::Failure("Source file path is null or empty.");
    }
    if (IsDirectory(source)) {
        throw platform::Failure(
            "Source is a directory. You need to specify the name of a zip file, instead.");
    }
    std::error_code ec;
    if (!fs::exists(source, ec)) {
        throw platform::Failure("Source file does not exist.");
    }
}

} // namespace

platform::ZipLimits Archive::Limits() {
    return SiteSettings::Current().ArchiveLimits;
}

void Archive::Decompress(const std::string& source, const std::string& destination) {
    if (source.empty()) {
        throw platform::Failure("Source file path is null or empty.");
    }
    if (destination.empty()) {
        throw platform::Failure("Destination path is null or empty.");
    }
    if (IsDirectory(source)) {
        throw platform::Failure(
            "Source is a directory. You need to specify the name of a zip file, instead.");
    }
    if (!IsDirectory(destination)) {
        throw platform::Failure(NotADirectory);
    }
    CheckFileSource(source);
    platform::StagedDirectory stage(DestinationPrefix(destination), nullptr);
    Extract(source, stage);
    stage.Commit("");
}

void Archive::Decompress(const std::vector<std::uint8_t>* source, const std::string& destination) {
    if (!source) {
        throw platform::Failure("Source is null.");
    }
    Decompress(std::span<const std::uint8_t>(*source), destination);
}

void Archive::Decompress(std::span<const std::uint8_t> source, const std::string& destination) {
    if (destination.empty()) {
        throw platform::Failure("Destination path is null or empty.");
    }
    std::string prefix = DestinationPrefix(destination);
    if (!IsDirectory(prefix)) {
        throw platform::Failure(NotADirectory);
    }
    platform::StagedDirectory stage(prefix, nullptr);
    Extract(source, stage);
    stage.Commit("");
}

void Archive::Extract(const std::string& source, platform::StagedDirectory& stage) {
    CheckFileSource(source);
    platform::ZipReader reader{fs::path(source)};
    ExtractEntries(reader, Form::File, stage);
}

void Archive::Extract(std::span<const std::uint8_t> source, platform::StagedDirectory& stage) {
    platform::ZipReader reader(source);
    if (reader.EntryCount() == 0) {
        throw platform::Failure("There is no file in this ZIP!");
    }
    ExtractEntries(reader, Form::Stream, stage);
}

ArchivePlan Archive::PlanStream(const platform::ZipReader& reader) {
    if (reader.EntryCount() == 0) {
        throw platform::Failure("There is no file in this ZIP!");
    }
    platform::CheckZipArchive(reader, Limits());
    return Planner(Form::Stream, "/project/", {}, {}).Plan(reader);
}

} // namespace guide
