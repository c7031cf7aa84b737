#include "app/data/Archive.h"

#include "platform/core/Failure.h"
#include "platform/core/Log.h"
#include "platform/storage/ZipReader.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <system_error>
#include <thread>
#include <unordered_set>

namespace guide {

namespace fs = std::filesystem;

namespace {

constexpr char NotADirectory[] =
    "Destination is not a directory. You need to specify the name of a directory, instead.";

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

bool IsInside(const fs::path& target, const std::string& prefix) {
    return target.native().starts_with(prefix);
}

// A target's path without a trailing separator, so "a/" and "a" compare equal.
std::string Key(const fs::path& target) {
    std::string key = target.native();
    while (key.size() > 1 && key.back() == '/') {
        key.pop_back();
    }
    return key;
}

struct FileJob {
    std::int64_t Index;
    fs::path Target;
};

// Writes the file entries of the stream form. Jobs are collected in archive order and written
// in batches by a few threads, each with its own reader over the same bytes. A batch is written
// out before any entry that could see one of its files (the same target, or a target below it),
// so the files on disk are those that writing every entry in order would leave.
class StreamWriter {
public:
    StreamWriter(std::span<const std::uint8_t> bytes, const platform::ZipReader& reader)
        : bytes_(bytes), reader_(reader) {}

    // Whether an entry at target has to wait for the pending files.
    bool Touches(const fs::path& target) const {
        if (pendingKeys_.empty()) {
            return false;
        }
        fs::path path = Key(target);
        while (true) {
            if (pendingKeys_.contains(path.native())) {
                return true;
            }
            fs::path parent = path.parent_path();
            if (parent == path || parent.empty()) {
                return false;
            }
            path = std::move(parent);
        }
    }

    void Add(std::int64_t index, fs::path target) {
        pendingKeys_.insert(Key(target));
        pending_.push_back({index, std::move(target)});
    }

    void Flush() {
        WriteAll(pending_);
        pending_.clear();
        pendingKeys_.clear();
    }

private:
    static constexpr std::size_t MinJobsPerThread = 8;
    // More threads than this only contend for the file system (measured with the install benchmark).
    static constexpr unsigned MaxThreads = 4;

    static void Write(const platform::ZipReader& reader, const FileJob& job) {
        // A file that cannot be written is left out; the entries after it still follow.
        try {
            reader.ExtractTo(job.Index, job.Target);
        } catch (...) {
        }
    }

    void WriteAll(const std::vector<FileJob>& jobs) {
        unsigned hardware = std::max(1u, std::thread::hardware_concurrency());
        auto threads = static_cast<unsigned>(
            std::min<std::size_t>({hardware, MaxThreads, jobs.size() / MinJobsPerThread}));
        // The helpers' readers are opened once and serve every later batch.
        try {
            while (helperReaders_.size() + 1 < threads) {
                helperReaders_.push_back(std::make_unique<platform::ZipReader>(bytes_));
            }
        } catch (...) {
            threads = static_cast<unsigned>(helperReaders_.size() + 1);
        }
        std::atomic<std::size_t> next{0};
        auto work = [&](const platform::ZipReader& reader) {
            for (std::size_t i = next++; i < jobs.size(); i = next++) {
                Write(reader, jobs[i]);
            }
        };
        std::vector<std::jthread> helpers;
        for (unsigned t = 1; t < threads; ++t) {
            try {
                helpers.emplace_back(work, std::cref(*helperReaders_[t - 1]));
            } catch (const std::system_error&) {
                break; // fewer threads do the same work
            }
        }
        work(reader_);
    }

    std::span<const std::uint8_t> bytes_;
    const platform::ZipReader& reader_;
    std::vector<std::unique_ptr<platform::ZipReader>> helperReaders_;
    std::vector<FileJob> pending_;
    std::unordered_set<std::string> pendingKeys_;
};

} // namespace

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
    std::error_code ec;
    if (!fs::exists(source, ec)) {
        throw platform::Failure("Source file does not exist.");
    }
    platform::ZipReader reader{fs::path(source)};
    std::string prefix = DestinationPrefix(destination);
    for (std::int64_t i = 0; i < reader.EntryCount(); ++i) {
        platform::ZipEntry entry = reader.Entry(i);
        fs::path target = TargetFor(prefix, entry.Name);
        // Compared exactly: on a file system that tells letter cases apart, a case-blind
        // comparison would let "../DEST/x" out of "dest".
        if (!IsInside(target, prefix)) {
            throw platform::Failure("Trying to extract file outside of destination directory.");
        }
        if (entry.IsDirectory) {
            fs::create_directories(target, ec);
            if (ec || !IsDirectory(target)) {
                throw platform::Failure("Cannot create directory " + target.string() + ": " +
                                        (ec ? ec.message() : "a file is in the way"));
            }
            continue;
        }
        reader.ExtractTo(i, target);
    }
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
    platform::ZipReader reader(source);
    if (reader.EntryCount() == 0) {
        throw platform::Failure("There is no file in this ZIP!");
    }
    StreamWriter writer(source, reader);
    for (std::int64_t i = 0; i < reader.EntryCount(); ++i) {
        platform::ZipEntry entry = reader.Entry(i);
        fs::path target = TargetFor(prefix, entry.Name);
        // Directory entries are held to the destination too: a hostile one must not make
        // directories elsewhere.
        if (!IsInside(target, prefix)) {
            platform::Log::Error("UNZIP - File skipped: " + target.string());
            continue;
        }
        if (writer.Touches(target)) {
            writer.Flush();
        }
        if (entry.IsDirectory) {
            std::error_code ignored;
            if (!IsDirectory(target)) {
                fs::create_directories(target, ignored);
            }
            continue;
        }
        // Writing into a directory that does not exist fails; such an entry is left out.
        if (!IsDirectory(target.parent_path())) {
            continue;
        }
        writer.Add(i, std::move(target));
    }
    writer.Flush();
}

} // namespace guide
