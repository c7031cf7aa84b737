// ZipReader::Spans: the central directory read a second time, for the offsets libzip keeps to
// itself. Several directory records that point into one body are the way a small archive is made
// to unpack into far more than its size; the spans show them.

#include "platform/core/Failure.h"
#include "platform/storage/ZipReader.h"

#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// U32 reads the low byte first, so these values are the stored bytes backwards: 50 4b 05 06 in the
// archive gives 0x06054b50.
constexpr std::uint32_t EndSignature = 0x06054b50;
constexpr std::uint32_t End64Signature = 0x06064b50;
constexpr std::uint32_t End64LocatorSignature = 0x07064b50;
constexpr std::uint32_t CentralSignature = 0x02014b50;
constexpr std::uint32_t LocalSignature = 0x04034b50;
// Only the fixed part of each record. Names, extra fields and comments follow it, and their
// lengths must be added from the record's own fields.
constexpr std::size_t EndSize = 22;
constexpr std::size_t CentralSize = 46;
constexpr std::size_t LocalSize = 30;
constexpr std::uint32_t Escape32 = 0xffffffff;

// U16, U32 and U64 put the value together byte by byte, so p needs no alignment and the host's
// byte order doesn't matter. They check no bounds: the caller must know the bytes are there.
std::uint16_t U16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
std::uint32_t U32(const std::uint8_t* p) {
    // The casts come before the shifts because a plain p[3] << 24 would overflow int from 0x80 on.
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint64_t U64(const std::uint8_t* p) {
    return static_cast<std::uint64_t>(U32(p)) | (static_cast<std::uint64_t>(U32(p + 4)) << 32);
}

[[noreturn]] void Inconsistent(const std::string& why) {
    throw Failure("The zip archive is inconsistent: " + why);
}

// Reads byte ranges of the archive, from memory or with pread from the file.
class ArchiveBytes {
public:
    explicit ArchiveBytes(std::span<const std::uint8_t> bytes) : bytes_(bytes), size_(bytes.size()) {}
    explicit ArchiveBytes(const std::filesystem::path& file) {
        fd_ = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat info;
        if (fd_ < 0 || ::fstat(fd_, &info) != 0) {
            throw Failure("Cannot read " + file.string() + ": " + std::strerror(errno));
        }
        size_ = static_cast<std::uint64_t>(info.st_size);
    }
    ~ArchiveBytes() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    ArchiveBytes(const ArchiveBytes&) = delete;
    ArchiveBytes& operator=(const ArchiveBytes&) = delete;

    std::uint64_t Size() const { return size_; }

    // Returns a copy of the range, or fails when the range leaves the archive. The test subtracts
    // instead of adding so that a huge offset can't wrap: with size 100, offset 90 and length 20,
    // 20 > 10 fails.
    std::vector<std::uint8_t> At(std::uint64_t offset, std::size_t length, const char* what) const {
        if (offset > size_ || length > size_ - offset) {
            Inconsistent(std::string(what) + " lies beyond the end of the archive");
        }
        std::vector<std::uint8_t> out(length);
        // fd_ stays -1 in the memory form, which is how the two forms are told apart.
        if (fd_ < 0) {
            std::memcpy(out.data(), bytes_.data() + offset, length);
            return out;
        }
        std::size_t done = 0;
        // pread may deliver less than asked or be interrupted, so it is repeated until the range
        // is full. Zero bytes here means the file became shorter after its size was taken.
        while (done < length) {
            ssize_t got = ::pread(fd_, out.data() + done, length - done, static_cast<off_t>(offset + done));
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got <= 0) {
                throw Failure(std::string("Cannot read the zip archive: ") +
                              (got < 0 ? std::strerror(errno) : "it ended early"));
            }
            done += static_cast<std::size_t>(got);
        }
        return out;
    }

private:
    std::span<const std::uint8_t> bytes_;
    int fd_ = -1;
    std::uint64_t size_ = 0;
};

struct Directory {
    std::uint64_t Count = 0;
    std::uint64_t Offset = 0;
    std::uint64_t Size = 0;
};

Directory FindDirectory(const ArchiveBytes& bytes) {
    const std::uint64_t size = bytes.Size();
    if (size < EndSize) {
        Inconsistent("it has no end record");
    }
    // The comment length is a 16-bit field, so the end record starts at most 22 + 65535 bytes
    // before the end and a longer tail is never needed.
    const std::size_t tailSize = static_cast<std::size_t>(std::min<std::uint64_t>(size, EndSize + 0xffff));
    const std::uint64_t tailStart = size - tailSize;
    std::vector<std::uint8_t> tail = bytes.At(tailStart, tailSize, "the end record");
    // The last end record whose comment reaches exactly to the end, as libzip takes it; any other
    // signature-looking bytes found later are part of a comment.
    for (std::size_t at = tailSize - EndSize + 1; at-- > 0;) {
        const std::uint8_t* p = tail.data() + at;
        // The comment length is at offset 20. In a 100-byte archive with a 5-byte comment the
        // record is found at 73, since 73 + 22 + 5 = 100.
        if (U32(p) != EndSignature || at + EndSize + U16(p + 20) != tailSize) {
            continue;
        }
        // The record stores the size before the offset, while Directory takes the offset first,
        // hence 16 before 12.
        Directory dir{U16(p + 10), U32(p + 16), U32(p + 12)};
        // One field at its highest value is enough to send the reader to the Zip64 end record,
        // which then replaces all three.
        if (dir.Count == 0xffff || dir.Offset == Escape32 || dir.Size == Escape32) {
            const std::uint64_t endAt = tailStart + at;
            if (endAt < 20) {
                Inconsistent("the Zip64 locator is missing");
            }
            // The locator lies directly before the end record. Its position field comes from the
            // archive, so At checks it like any other range.
            auto locator = bytes.At(endAt - 20, 20, "the Zip64 locator");
            if (U32(locator.data()) != End64LocatorSignature) {
                Inconsistent("the Zip64 locator is missing");
            }
            auto end64 = bytes.At(U64(locator.data() + 8), 56, "the Zip64 end record");
            if (U32(end64.data()) != End64Signature) {
                Inconsistent("the Zip64 end record is missing");
            }
            dir = {U64(end64.data() + 32), U64(end64.data() + 48), U64(end64.data() + 40)};
        }
        return dir;
    }
    Inconsistent("it has no end record");
}

// The sizes and the offset of a directory record, with the Zip64 extra field where they overflow.
struct Record {
    std::uint64_t Compressed = 0;
    std::uint64_t Uncompressed = 0;
    std::uint64_t LocalOffset = 0;
    std::string Name;
};

// Reads the record at p and sets length to its full size, which the caller adds to reach the next
// one. Nothing is read past available.
Record ReadRecord(const std::uint8_t* p, std::size_t available, std::size_t& length) {
    if (available < CentralSize || U32(p) != CentralSignature) {
        Inconsistent("a central directory record is damaged");
    }
    const std::size_t nameLength = U16(p + 28), extraLength = U16(p + 30), commentLength = U16(p + 32);
    length = CentralSize + nameLength + extraLength + commentLength;
    if (available < length) {
        Inconsistent("a central directory record runs past the directory");
    }
    Record record;
    record.Compressed = U32(p + 20);
    record.Uncompressed = U32(p + 24);
    record.LocalOffset = U32(p + 42);
    record.Name.assign(reinterpret_cast<const char*>(p + CentralSize), nameLength);
    const std::uint8_t* extra = p + CentralSize + nameLength;
    // Each extra field is an id, a size and that many bytes. A field that claims more than is left
    // ends the walk without a failure, and the values keep what they had.
    for (std::size_t at = 0; at + 4 <= extraLength;) {
        const std::uint16_t id = U16(extra + at), size = U16(extra + at + 2);
        if (at + 4 + size > extraLength) {
            break;
        }
        if (id == 0x0001) {
            const std::uint8_t* field = extra + at + 4;
            std::size_t left = size;
            // The Zip64 field holds just the values that are escaped in the record, in this fixed
            // order. If only LocalOffset is 0xffffffff, the first 8 bytes belong to it.
            for (std::uint64_t* value : {&record.Uncompressed, &record.Compressed, &record.LocalOffset}) {
                if (*value == Escape32 && left >= 8) {
                    *value = U64(field);
                    field += 8;
                    left -= 8;
                }
            }
        }
        at += 4 + size;
    }
    return record;
}

} // namespace

std::vector<ZipSpan> ZipReader::Spans() const {
    // ArchiveBytes can't be copied, so the optional lets the chosen form be built in place.
    std::optional<ArchiveBytes> source;
    if (file_.empty()) {
        source.emplace(bytes_);
    } else {
        source.emplace(file_);
    }
    const ArchiveBytes& bytes = *source;
    const Directory dir = FindDirectory(bytes);
    if (dir.Count != static_cast<std::uint64_t>(count_)) {
        Inconsistent("the central directory lists " + std::to_string(dir.Count) + " entries, not " +
                     std::to_string(count_));
    }
    // Tested before the cast below, which could cut a 64-bit size down to one that At would
    // accept.
    if (dir.Size > bytes.Size()) {
        Inconsistent("the central directory is larger than the archive");
    }
    const std::vector<std::uint8_t> records =
        bytes.At(dir.Offset, static_cast<std::size_t>(dir.Size), "the central directory");
    std::vector<ZipSpan> spans;
    spans.reserve(static_cast<std::size_t>(count_));
    std::size_t at = 0;
    for (std::int64_t i = 0; i < count_; ++i) {
        std::size_t length = 0;
        // ReadRecord has checked each length, so at never passes the end. A directory that is used
        // up too soon leaves 0 bytes available and fails there.
        Record record = ReadRecord(records.data() + at, records.size() - at, length);
        at += length;
        const char* name = zip_get_name(archive_, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
        // The raw name is compared, as the record holds unconverted bytes. A name with a zero byte
        // inside fails too, because libzip's C string stops there.
        if (!name || record.Name != name) {
            Inconsistent("entry #" + std::to_string(i) + " has another name in the central directory");
        }
        auto local = bytes.At(record.LocalOffset, LocalSize, "a local header");
        if (U32(local.data()) != LocalSignature) {
            Inconsistent("the local header of " + record.Name + " is missing");
        }
        // The local header has its own name and extra lengths, which may differ from the
        // directory's. With offset 100, an 8-byte name, no extra field and 50 compressed bytes,
        // the data starts at 138 and ends at 188.
        const std::uint64_t dataStart =
            record.LocalOffset + LocalSize + U16(local.data() + 26) + U16(local.data() + 28);
        const std::uint64_t end = dataStart + record.Compressed;
        // The first test catches a Zip64 size so large that the sum wraps.
        if (end < dataStart || end > dir.Offset) {
            Inconsistent("the data of " + record.Name + " runs into the central directory");
        }
        // Overlapping spans are not refused here; comparing them is left to the caller.
        spans.push_back({i, record.LocalOffset, end});
    }
    return spans;
}

} // namespace platform
