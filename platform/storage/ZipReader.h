#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

struct zip;
struct zip_source;

namespace platform {

struct ZipEntry {
    std::int64_t Index = 0;
    std::string Name;
    std::uint64_t Size = 0;           // uncompressed, as declared
    std::uint64_t CompressedSize = 0; // as declared
    bool IsDirectory = false;         // the name ends in "/"
    bool IsSymlink = false;           // made on a Unix system with the link file type
    bool IsEncrypted = false;
};

// Where an entry's local header and data lie in the archive: [Begin, End).
struct ZipSpan {
    std::int64_t Index = 0;
    std::uint64_t Begin = 0;
    std::uint64_t End = 0;
};

// Read-only access to a zip archive held in a file or in memory. One reader is not meant to
// be shared between threads; open one reader per thread over the same file or bytes instead.
//
// Reading holds every entry to what the central directory declares: an encrypted entry is
// refused, and content that is longer or shorter than the declared size, or whose CRC differs,
// fails the read.
class ZipReader {
public:
    explicit ZipReader(const std::filesystem::path& file);
    // The bytes are not copied: they must outlive the reader.
    explicit ZipReader(std::span<const std::uint8_t> bytes);
    ~ZipReader();
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;

    std::int64_t EntryCount() const { return count_; }
    ZipEntry Entry(std::int64_t index) const;

    // The byte range of every entry, read from the central directory and the local headers, in
    // entry order. Fails when the directory disagrees with the one the reader opened.
    std::vector<ZipSpan> Spans() const;

    // Another reader over the same file or bytes, for a second thread.
    std::unique_ptr<ZipReader> Reopen() const;

    std::vector<std::uint8_t> Read(std::int64_t index) const;

    // Hands the entry's content to the sink in pieces of at most chunkSize bytes.
    void ReadChunks(std::int64_t index, const std::function<void(std::span<const std::uint8_t>)>& sink,
                    std::size_t chunkSize = 256 * 1024) const;

    // Writes the entry's content to a new file at target, replacing a file (never a directory)
    // that is there; the target itself is never followed as a link. The parent directory must
    // exist. On failure nothing partial is left at the target.
    void ExtractTo(std::int64_t index, const std::filesystem::path& target) const;

private:
    void Open(::zip_source* source, const std::string& what);

    zip* archive_ = nullptr;
    std::filesystem::path file_;          // the file form
    std::span<const std::uint8_t> bytes_; // the memory form
    std::int64_t count_ = 0;
};

} // namespace platform
