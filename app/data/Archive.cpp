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
#include <optional>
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

// The files planning works on: what this archive has made so far, over the staging folder (the
// earlier archives of the installation), over the target. Paths are kept as a tree of their parts
// in one flat table, so an entry costs what its name does however deeply it nests, and every path
// on disk is looked at once, nothing below a missing directory at all. Nothing is written while a
// plan is made.
class PathView {
public:
    struct Resolved {
        Kind What = Kind::None;
        bool FileAbove = false; // a file stands where one of its directories would be
    };

    PathView(fs::path staging, fs::path target)
        : onDisk_(!staging.empty()), bases_{std::move(staging), std::move(target)}, nodes_(1) {
        nodes_[0].Made = Kind::Directory;
    }

    Resolved Resolve(const std::string& relative) {
        Resolved resolved{Kind::Directory, false};
        std::size_t node = 0;
        Walk(relative, [&](std::size_t child, const std::string& path) {
            if (resolved.What == Kind::File || resolved.FileAbove) {
                resolved.FileAbove = true;
                resolved.What = Kind::None;
            } else if (resolved.What == Kind::None) {
                // Below a missing directory nothing exists, on disk or made.
            } else {
                resolved.What = KindOf(child, node, path);
            }
            node = child;
        });
        return resolved;
    }

    // Marks a path as made by this archive: a directory with every directory above it.
    void Mark(const std::string& relative, Kind kind) {
        std::size_t last = 0;
        Walk(relative, [&](std::size_t child, const std::string&) {
            if (nodes_[child].Made == Kind::None) {
                nodes_[child].Made = Kind::Directory;
            }
            last = child;
        });
        nodes_[last].Made = kind;
    }

    bool Made(const std::string& relative) {
        std::size_t last = 0;
        Walk(relative, [&](std::size_t child, const std::string&) { last = child; });
        return nodes_[last].Made != Kind::None;
    }

private:
    struct Node {
        Kind Made = Kind::None;
        std::optional<Kind> OnDisk[2]; // in the staging folder, in the target
        std::unordered_map<std::string, std::size_t> Children;
    };

    template <typename Visit> void Walk(const std::string& relative, Visit visit) {
        std::size_t node = 0;
        std::string path;
        std::size_t start = 0;
        while (start < relative.size()) {
            std::size_t end = relative.find('/', start);
            if (end == std::string::npos) {
                end = relative.size();
            }
            std::string part = relative.substr(start, end - start);
            path += (path.empty() ? "" : "/") + part;
            auto [at, added] = nodes_[node].Children.try_emplace(std::move(part), nodes_.size());
            std::size_t child = at->second;
            if (added) {
                nodes_.emplace_back();
            }
            visit(child, path);
            node = child;
            start = end + 1;
        }
    }

    // The kind of a path whose parent is a directory in the merged view.
    Kind KindOf(std::size_t node, std::size_t parent, const std::string& path) {
        Kind staged = Kind::None, inTarget = Kind::None;
        if (onDisk_) {
            // Both are looked at, made or not, so that the paths below know whether their parent
            // is there on each disk.
            staged = OnDisk(node, parent, 0, path);
            inTarget = OnDisk(node, parent, 1, path);
        }
        if (nodes_[node].Made != Kind::None) {
            return nodes_[node].Made;
        }
        return staged != Kind::None ? staged : inTarget;
    }

    Kind OnDisk(std::size_t node, std::size_t parent, int base, const std::string& path) {
        std::optional<Kind>& known = nodes_[node].OnDisk[base];
        if (!known) {
            known = Kind::None;
            const bool parentThere = parent == 0 || nodes_[parent].OnDisk[base] == Kind::Directory;
            struct stat info;
            if (parentThere && ::lstat((bases_[base] / path).c_str(), &info) == 0) {
                known = S_ISDIR(info.st_mode) ? Kind::Directory : Kind::File;
            }
        }
        return *known;
    }

    bool onDisk_;
    fs::path bases_[2];
    std::vector<Node> nodes_;
};

// Works out what writing the entries in archive order would do.
class Planner {
public:
    Planner(Form form, std::string prefix, fs::path staging, fs::path target)
        : form_(form), prefix_(std::move(prefix)), view_(std::move(staging), std::move(target)) {}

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
        const PathView::Resolved at = view_.Resolve(relative);
        if (at.What == Kind::Directory) {
            return;
        }
        if (at.What == Kind::File || at.FileAbove) {
            // Making the directory fails; the stream form goes on without it.
            if (form_ == Form::File) {
                throw platform::Failure("Cannot create directory " + target.string() +
                                        ": a file is in the way");
            }
            return;
        }
        view_.Mark(relative, Kind::Directory);
        plan_.Directories.push_back(relative);
    }

    void AddFile(const platform::ZipEntry& entry, const std::string& relative, const fs::path& target) {
        const std::string parent = ParentOf(relative);
        const PathView::Resolved parentAt = view_.Resolve(parent);
        if (parentAt.What != Kind::Directory) {
            // Writing into a directory that does not exist fails; the stream form leaves such an entry out.
            if (form_ == Form::File) {
                throw platform::Failure(
                    "Cannot write " + target.string() + ": " +
                    std::strerror(parentAt.What == Kind::File || parentAt.FileAbove ? ENOTDIR : ENOENT));
            }
            return;
        }
        if (relative.empty() || view_.Resolve(relative).What == Kind::Directory) {
            if (form_ == Form::File) {
                throw platform::Failure("Cannot write " + target.string() + ": it is a directory");
            }
            return;
        }
        // The parent may exist only in the target; the staging folder needs it too.
        if (!parent.empty() && !view_.Made(parent)) {
            view_.Mark(parent, Kind::Directory);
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
        view_.Mark(relative, Kind::File);
    }

    Form form_;
    std::string prefix_;
    PathView view_;
    ArchivePlan plan_;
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
