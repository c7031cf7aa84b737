#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

struct zip;
struct zip_source;

namespace platform {

enum class ZipCompression { Deflate, Store };

// Writes a zip archive in the layout installers expect: every directory is an entry of its
// own ("dir/") that comes before the entries inside it. Entries carry a fixed time stamp and
// fixed attributes, so the same input gives the same bytes. Nothing reaches the target file
// before Close(); an unclosed writer leaves no file behind. Deflated entries are compressed when
// added, on a few threads (BlockDeflate); files added by path are read when they are needed and
// their compressed form waits in a temporary file, so memory stays small whatever their size.
class ZipWriter {
public:
    explicit ZipWriter(std::filesystem::path file);
    ~ZipWriter();
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    // Adds "name/" and the directories above it that are not in the archive yet.
    void AddDirectory(const std::string& name);

    // Adds a file entry; its directories are added first when missing. A name that is
    // absolute, climbs with "..", or repeats an entry fails.
    void AddFile(const std::string& name, std::vector<std::uint8_t> bytes, ZipCompression compression);
    void AddFileFrom(const std::string& name, const std::filesystem::path& source,
                     ZipCompression compression);

    // Writes the archive; throws Failure when it cannot.
    void Close();

    // Store for formats that are compressed already (pictures, audio, video), deflate otherwise.
    static ZipCompression CompressionFor(const std::string& name);

    // The time stamp of every entry: 2001-01-01 00:00 UTC.
    static constexpr std::int64_t FixedTime = 978307200;

private:
    struct Compressed;

    void AddEntryName(const std::string& name);
    void SetFixedMetadata(std::int64_t index, bool directory);
    // Checks the name, adds its directories and then the entry from source (taken over).
    void AddEntry(const std::string& name, ::zip_source* source, bool store);

    std::filesystem::path file_;
    zip* archive_ = nullptr;
    std::set<std::string> names_;
    std::vector<std::vector<std::uint8_t>> buffers_;
    std::vector<std::unique_ptr<Compressed>> compressed_;
};

} // namespace platform
