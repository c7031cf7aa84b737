/*
 * Reads zip archives through libzip, from a file or from bytes in memory, and writes single
 * entries to disk. Both constructors build a libzip source and pass it to Open, which sets the
 * archive handle and the entry count that later index checks use. Read is built on ReadChunks, and
 * that and ExtractTo draw their data through OpenEntry, which holds an entry to its declared size.
 * The chunks pass through one buffer per thread, so their content lasts only until the next read
 * on that thread.
 */
#include "platform/storage/ZipReader.h"

#include "platform/core/Failure.h"

#include <zip.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

std::string SystemError(int code) {
    return std::strerror(code);
}

// An entry open for reading, closed when the scope ends. It delivers exactly the declared
// number of bytes or fails: libzip checks the CRC at the end of the data but takes a deflated
// entry's size as it comes, so a size that lies is caught here.
class OpenEntry {
public:
    // A throw in here comes before file_ is open or because opening failed, and the destructor
    // does not run for an object whose constructor threw, so zip_fclose gets only an opened entry.
    OpenEntry(zip* archive, std::int64_t index) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive, index, 0, &stat) != 0) {
            throw Failure("Cannot open zip entry #" + std::to_string(index) + ": " + zip_strerror(archive));
        }
        name_ = stat.name ? stat.name : "#" + std::to_string(index);
        if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE) {
            throw Failure("The zip entry " + name_ + " is encrypted; encrypted entries are refused");
        }
        if (!(stat.valid & ZIP_STAT_SIZE)) {
            throw Failure("The zip entry " + name_ + " declares no size");
        }
        declared_ = stat.size;
        file_ = zip_fopen_index(archive, index, 0);
        if (!file_) {
            throw Failure("Cannot open zip entry " + name_ + ": " + zip_strerror(archive));
        }
    }
    ~OpenEntry() { zip_fclose(file_); }
    OpenEntry(const OpenEntry&) = delete;
    OpenEntry& operator=(const OpenEntry&) = delete;

    // Fills the buffer as far as the entry goes; 0 at the end of the entry.
    std::size_t Read(std::uint8_t* buffer, std::size_t size) {
        // One byte more than declared is asked for, so that an entry longer than it says shows.
        std::uint64_t left = declared_ - delivered_;
        // Since left is below size, left + 1 still fits the buffer. With 10 bytes declared and a
        // buffer of 4096, 11 are asked for: 10 come, then a request for 1 gives 0 and ends the
        // entry, while an eleventh byte fails the check below.
        if (left < size) {
            size = static_cast<std::size_t>(left) + 1;
        }
        zip_int64_t got = zip_fread(file_, buffer, size);
        if (got < 0) {
            throw Failure("Cannot read zip entry " + name_ + ": " + zip_file_strerror(file_));
        }
        delivered_ += static_cast<std::uint64_t>(got);
        if (delivered_ > declared_) {
            throw Failure("The zip entry " + name_ + " holds more than its declared " +
                          std::to_string(declared_) + " bytes");
        }
        if (got == 0 && delivered_ < declared_) {
            throw Failure("The zip entry " + name_ + " holds " + std::to_string(delivered_) +
                          " of its declared " + std::to_string(declared_) + " bytes");
        }
        return static_cast<std::size_t>(got);
    }

    const std::string& Name() const { return name_; }

private:
    zip_file_t* file_ = nullptr;
    std::string name_;
    std::uint64_t declared_ = 0;
    std::uint64_t delivered_ = 0;
};

// One reusable buffer per thread: extraction writes thousands of small files.
std::vector<std::uint8_t>& ChunkBuffer(std::size_t size) {
    thread_local std::vector<std::uint8_t> buffer;
    // Only grows, so it may be larger than asked for; callers pass their own chunk size to Read,
    // not buffer.size().
    if (buffer.size() < size) {
        buffer.resize(size);
    }
    return buffer;
}

// 0, or the errno of the failed write.
int WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return 0;
}

} // namespace

ZipReader::ZipReader(const std::filesystem::path& file) {
    // libzip takes an empty file for an archive without entries; an empty download is no archive.
    std::error_code ec;
    if (std::filesystem::is_regular_file(file, ec) && std::filesystem::file_size(file, ec) == 0 && !ec) {
        throw Failure("Cannot open zip archive " + file.string() +
                      ": the file is empty, so it is not a zip archive");
    }
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_file_create(file.c_str(), 0, -1, &error);
    if (!source) {
        std::string text = zip_error_strerror(&error);
        zip_error_fini(&error);
        throw Failure("Cannot open zip archive " + file.string() + ": " + text);
    }
    zip_error_fini(&error);
    Open(source, "zip archive " + file.string());
    file_ = file;
}

ZipReader::ZipReader(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) {
        throw Failure("Cannot open zip archive in memory: there are no bytes, so it is not a zip archive");
    }
    zip_error_t error;
    zip_error_init(&error);
    // The 0 leaves the bytes with the caller, and libzip reads them in place without a copy, so
    // they must outlive this reader and one made from it by Reopen.
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    if (!source) {
        std::string text = zip_error_strerror(&error);
        zip_error_fini(&error);
        throw Failure("Cannot open zip archive in memory: " + text);
    }
    zip_error_fini(&error);
    Open(source, "zip archive in memory");
    bytes_ = bytes;
}

// An empty file_ marks a reader over memory. The new reader has its own libzip handle, but over
// memory it shares the same bytes.
std::unique_ptr<ZipReader> ZipReader::Reopen() const {
    return file_.empty() ? std::make_unique<ZipReader>(bytes_) : std::make_unique<ZipReader>(file_);
}

void ZipReader::Open(zip_source_t* source, const std::string& what) {
    zip_error_t error;
    zip_error_init(&error);
    archive_ = zip_open_from_source(source, ZIP_RDONLY, &error);
    if (!archive_) {
        std::string text = zip_error_strerror(&error);
        zip_error_fini(&error);
        // libzip takes over the source only when the open succeeds; after a failure it has to be
        // freed here.
        zip_source_free(source);
        throw Failure("Cannot open " + what + ": " + text);
    }
    zip_error_fini(&error);
    count_ = zip_get_num_entries(archive_, 0);
}

ZipReader::~ZipReader() {
    if (archive_) {
        zip_discard(archive_);
    }
}

ZipEntry ZipReader::Entry(std::int64_t index) const {
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (index < 0 || index >= count_ || zip_stat_index(archive_, index, 0, &stat) != 0 || !stat.name) {
        throw Failure("No zip entry #" + std::to_string(index) + ": " + zip_strerror(archive_));
    }
    ZipEntry entry;
    entry.Index = index;
    entry.Name = stat.name;
    // An undeclared size reads as 0 here, so CheckZipArchive counts it as nothing; OpenEntry
    // refuses such an entry when it is read.
    entry.Size = (stat.valid & ZIP_STAT_SIZE) ? stat.size : 0;
    entry.CompressedSize = (stat.valid & ZIP_STAT_COMP_SIZE) ? stat.comp_size : 0;
    entry.IsEncrypted = (stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE;
    entry.IsDirectory = !entry.Name.empty() && entry.Name.back() == '/';
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive_, index, 0, &system, &attributes) == 0 &&
        system == ZIP_OPSYS_UNIX) {
        // Unix archivers keep the file mode in the high 16 bits: 0xA1FF0000 gives 0xA1FF, octal
        // 120777, whose type bits 120000 mean a link.
        entry.IsSymlink = ((attributes >> 16) & S_IFMT) == S_IFLNK;
    }
    return entry;
}

std::vector<std::uint8_t> ZipReader::Read(std::int64_t index) const {
    std::vector<std::uint8_t> bytes;
    ReadChunks(index, [&](std::span<const std::uint8_t> chunk) {
        bytes.insert(bytes.end(), chunk.begin(), chunk.end());
    });
    return bytes;
}

// Size and CRC are settled only at the end of the data, so sink may have had chunks of an entry
// that then fails; take them as the whole entry only once this returns.
void ZipReader::ReadChunks(std::int64_t index, const std::function<void(std::span<const std::uint8_t>)>& sink,
                           std::size_t chunkSize) const {
    if (index < 0 || index >= count_) {
        throw Failure("No zip entry #" + std::to_string(index));
    }
    // A request for 0 bytes would return 0, which OpenEntry takes for the end of the data and
    // reports as an entry cut short.
    if (chunkSize == 0) {
        chunkSize = 1;
    }
    OpenEntry entry(archive_, index);
    auto& buffer = ChunkBuffer(chunkSize);
    while (std::size_t got = entry.Read(buffer.data(), chunkSize)) {
        sink(std::span<const std::uint8_t>(buffer.data(), got));
    }
}

void ZipReader::ExtractTo(std::int64_t index, const std::filesystem::path& target) const {
    if (index < 0 || index >= count_) {
        throw Failure("No zip entry #" + std::to_string(index));
    }
    // Opened before the target is touched, so an entry that is refused or cannot be opened leaves
    // the existing file alone.
    OpenEntry entry(archive_, index);
    struct stat existing;
    // lstat and unlink act on a link itself, so a link at the target is replaced and what it
    // points to stays untouched.
    if (::lstat(target.c_str(), &existing) == 0) {
        if (S_ISDIR(existing.st_mode)) {
            throw Failure("Cannot write " + target.string() + ": it is a directory");
        }
        if (::unlink(target.c_str()) != 0) {
            throw Failure("Cannot replace " + target.string() + ": " + SystemError(errno));
        }
    }
    // O_EXCL creates a new file and never follows a link put at the target in the meantime.
    int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        throw Failure("Cannot write " + target.string() + ": " + SystemError(errno));
    }
    constexpr std::size_t chunkSize = 256 * 1024;
    auto& buffer = ChunkBuffer(chunkSize);
    // A failure halfway removes the partial file; the file that was there before is gone by then.
    try {
        while (std::size_t got = entry.Read(buffer.data(), chunkSize)) {
            if (int code = WriteAll(fd, buffer.data(), got)) {
                throw Failure("Cannot write " + target.string() + ": " + SystemError(code));
            }
        }
    } catch (...) {
        ::close(fd);
        ::unlink(target.c_str());
        throw;
    }
    // close can report a write that failed late; errno is saved first, since unlink may change it.
    if (::close(fd) != 0) {
        int code = errno;
        ::unlink(target.c_str());
        throw Failure("Cannot write " + target.string() + ": " + SystemError(code));
    }
}

} // namespace platform
