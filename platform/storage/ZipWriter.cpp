/*
 * Builds a zip archive through libzip in two stages: entries are registered as they are added, and
 * libzip fetches their bytes when Close writes the target. A file's name is checked and its
 * missing directories are added before the entry itself, and names_ records what is there so that
 * repeats are noticed. Content to deflate is compressed at once and later handed over by a
 * callback, while stored content waits in buffers_ or in its source file. All of these must
 * therefore stay as they are until Close has finished. Close gives up the archive handle, so
 * everything has to be added before it.
 */
#include "platform/storage/ZipWriter.h"

#include "platform/core/Failure.h"
#include "platform/core/TextHelpers.h"
#include "platform/storage/BlockDeflate.h"

#include <zip.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

namespace platform {

namespace {

std::string ZipError(zip* archive) {
    return zip_strerror(archive);
}

// libzip stores DOS times, which it derives from local time. Asking mktime for the local
// time that shows as FixedTime in UTC makes the stored fields the same in every time zone.
time_t StoredTime() {
    time_t fixed = ZipWriter::FixedTime;
    std::tm utc{};
    gmtime_r(&fixed, &utc);
    // gmtime_r sets this to 0. With -1, mktime works out for itself whether summer time applies
    // locally; otherwise the stored hour would be off in zones that have it in January.
    utc.tm_isdst = -1;
    return mktime(&utc);
}

// Accepts relative names with forward slashes whose parts are not empty, "." or "..". One trailing
// slash passes, so "a/" is accepted and "a//" is not; AddEntryName refuses the slash for files
// itself.
void CheckName(const std::string& name) {
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos ||
        name.find(':') != std::string::npos) {
        throw Failure("ZipWriter: invalid entry name \"" + name + "\"");
    }
    size_t start = 0;
    // The <= also visits the empty part after a trailing slash, where last is true.
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) {
            end = name.size();
        }
        std::string part = name.substr(start, end - start);
        bool last = end == name.size();
        if ((part.empty() && !last) || part == "." || part == "..") {
            throw Failure("ZipWriter: invalid entry name \"" + name + "\"");
        }
        start = end + 1;
    }
}

} // namespace

ZipWriter::ZipWriter(std::filesystem::path file) : file_(std::move(file)) {
    int error = 0;
    // Starts from an empty archive even when a file exists at the path, instead of extending that
    // one.
    archive_ = zip_open(file_.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive_) {
        // Without a handle there is nothing to ask for the message, so the text is made from the
        // bare error code.
        zip_error_t details;
        zip_error_init_with_code(&details, error);
        std::string message = zip_error_strerror(&details);
        zip_error_fini(&details);
        throw Failure("ZipWriter: cannot create " + file_.string() + ": " + message);
    }
}

// Discarding drops the entries unwritten. It runs before the members are destroyed, so the buffers
// and Compressed objects still exist while libzip lets go of its sources.
ZipWriter::~ZipWriter() {
    if (archive_) {
        zip_discard(archive_);
    }
}

// Works from the top down, so that parents come first: "a/b/c" adds "a/", "a/b/" and "a/b/c/",
// skipping those in names_. A name made of slashes alone is trimmed to nothing and fails in
// CheckName.
void ZipWriter::AddDirectory(const std::string& name) {
    std::string trimmed = name;
    while (!trimmed.empty() && trimmed.back() == '/') {
        trimmed.pop_back();
    }
    CheckName(trimmed);
    size_t pos = 0;
    while (true) {
        pos = trimmed.find('/', pos);
        std::string dir = (pos == std::string::npos ? trimmed : trimmed.substr(0, pos)) + "/";
        if (!names_.contains(dir)) {
            zip_int64_t index = zip_dir_add(archive_, dir.c_str(), ZIP_FL_ENC_UTF_8);
            if (index < 0) {
                throw Failure("ZipWriter: cannot add " + dir + ": " + ZipError(archive_));
            }
            names_.insert(dir);
            SetFixedMetadata(index, true);
        }
        if (pos == std::string::npos) {
            break;
        }
        ++pos;
    }
}

// An entry's deflated bytes, made when it was added: in memory or in an unnamed temporary file.
// libzip copies them into the archive as they are.
struct ZipWriter::Compressed {
    // Memory holds the bytes when File is null; otherwise they are in File and Memory stays empty.
    std::vector<std::uint8_t> Memory;
    std::FILE* File = nullptr;
    std::uint64_t Size = 0;
    std::uint64_t CompressedSize = 0;
    std::uint32_t Crc = 0;
    std::uint64_t Position = 0;

    ~Compressed() {
        if (File) {
            std::fclose(File);
        }
    }

    // Serves libzip's requests for one entry; user is the Compressed object given to
    // zip_source_function. Opening rewinds, so the bytes can be read more than once.
    static zip_int64_t Callback(void* user, void* data, zip_uint64_t length, zip_source_cmd_t command) {
        auto& self = *static_cast<Compressed*>(user);
        switch (command) {
        case ZIP_SOURCE_OPEN:
            self.Position = 0;
            return self.File && std::fseek(self.File, 0, SEEK_SET) != 0 ? -1 : 0;
        case ZIP_SOURCE_READ: {
            // Limited to what is left, so a read at the end returns 0, which tells libzip that the
            // data is complete.
            std::uint64_t count = std::min<std::uint64_t>(length, self.CompressedSize - self.Position);
            if (self.File) {
                count = std::fread(data, 1, count, self.File);
            } else {
                std::memcpy(data, self.Memory.data() + self.Position, count);
            }
            self.Position += count;
            return static_cast<zip_int64_t>(count);
        }
        // Nothing is released here because the writer's compressed_ owns the object.
        case ZIP_SOURCE_CLOSE:
        case ZIP_SOURCE_FREE:
            return 0;
        case ZIP_SOURCE_STAT: {
            auto* stat = static_cast<zip_stat_t*>(data);
            zip_stat_init(stat);
            // Reporting deflate together with both sizes and the CRC lets libzip take the bytes as
            // already compressed and not deflate them again.
            stat->valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC;
            stat->size = self.Size;
            stat->comp_size = self.CompressedSize;
            stat->comp_method = ZIP_CM_DEFLATE;
            stat->crc = self.Crc;
            return sizeof(*stat);
        }
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(nullptr, data, length);
        case ZIP_SOURCE_SUPPORTS:
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                                  ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
        default:
            return -1;
        }
    }
};

namespace {

constexpr int DeflateLevel = 6;

} // namespace

// Expects a name that has passed AddEntryName. A null source means that creating it failed, with
// the reason kept in archive_.
void ZipWriter::AddEntry(const std::string& name, zip_source_t* source, bool store) {
    if (!source) {
        throw Failure("ZipWriter: cannot add " + name + ": " + ZipError(archive_));
    }
    zip_int64_t index = zip_file_add(archive_, name.c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        // libzip takes over the source only when the add succeeds, so after a failure it must be
        // freed here.
        zip_source_free(source);
        throw Failure("ZipWriter: cannot add " + name + ": " + ZipError(archive_));
    }
    names_.insert(name);
    if (zip_set_file_compression(archive_, index, store ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0) < 0) {
        throw Failure("ZipWriter: cannot set compression of " + name + ": " + ZipError(archive_));
    }
    SetFixedMetadata(index, false);
}

void ZipWriter::AddEntryName(const std::string& name) {
    CheckName(name);
    if (name.back() == '/') {
        throw Failure("ZipWriter: file entry \"" + name + "\" ends with /");
    }
    // Checked before any directory is added, so a refused name leaves nothing behind. A file "a"
    // also clashes with a directory "a/".
    if (names_.contains(name) || names_.contains(name + "/")) {
        throw Failure("ZipWriter: duplicate entry \"" + name + "\"");
    }
    if (auto slash = name.rfind('/'); slash != std::string::npos) {
        AddDirectory(name.substr(0, slash));
    }
}

void ZipWriter::AddFile(const std::string& name, std::vector<std::uint8_t> bytes,
                        ZipCompression compression) {
    AddEntryName(name);
    if (compression == ZipCompression::Store) {
        // libzip keeps only a pointer to these bytes. Growing buffers_ moves the inner vectors but
        // not their contents, so earlier pointers stay valid.
        buffers_.push_back(std::move(bytes));
        const auto& data = buffers_.back();
        AddEntry(name, zip_source_buffer(archive_, data.data(), data.size(), 0), true);
        return;
    }
    auto compressed = std::make_unique<Compressed>();
    compressed->Size = bytes.size();
    std::size_t at = 0;
    BlockDeflateResult result = BlockDeflate(
        bytes.size(), DeflateLevel,
        [&](std::uint8_t* buffer, std::size_t count) {
            std::memcpy(buffer, bytes.data() + at, count);
            at += count;
        },
        [&](const std::uint8_t* data, std::size_t count) {
            compressed->Memory.insert(compressed->Memory.end(), data, data + count);
        });
    compressed->CompressedSize = result.CompressedSize;
    compressed->Crc = result.Crc;
    // Stored before AddEntry because the callback gets a raw pointer. The unique_ptr keeps the
    // object's address fixed when compressed_ grows.
    compressed_.push_back(std::move(compressed));
    AddEntry(name, zip_source_function(archive_, &Compressed::Callback, compressed_.back().get()), false);
}

void ZipWriter::AddFileFrom(const std::string& name, const std::filesystem::path& source,
                            ZipCompression compression) {
    AddEntryName(name);
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(source, ec);
    if (ec || !std::filesystem::is_regular_file(source, ec)) {
        throw Failure("ZipWriter: cannot read " + source.string());
    }
    if (compression == ZipCompression::Store) {
        // Read when the archive is written.
        AddEntry(name, zip_source_file(archive_, source.c_str(), 0, -1), true);
        return;
    }
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(source.c_str(), "rb"), &std::fclose);
    auto compressed = std::make_unique<Compressed>();
    compressed->File = std::tmpfile();
    if (!in || !compressed->File) {
        throw Failure("ZipWriter: cannot read " + source.string());
    }
    compressed->Size = size;
    BlockDeflateResult result = BlockDeflate(
        size, DeflateLevel,
        [&](std::uint8_t* buffer, std::size_t count) {
            // A short read fails, for instance when the file has shrunk since its size was taken.
            if (std::fread(buffer, 1, count, in.get()) != count) {
                throw Failure("ZipWriter: cannot read " + source.string());
            }
        },
        [&](const std::uint8_t* data, std::size_t count) {
            if (std::fwrite(data, 1, count, compressed->File) != count) {
                throw Failure("ZipWriter: cannot write a temporary file for " + name);
            }
        });
    // Brings out a write error, such as a full disk, now and not while the archive is being
    // written.
    if (std::fflush(compressed->File) != 0) {
        throw Failure("ZipWriter: cannot write a temporary file for " + name);
    }
    compressed->CompressedSize = result.CompressedSize;
    compressed->Crc = result.Crc;
    compressed_.push_back(std::move(compressed));
    AddEntry(name, zip_source_function(archive_, &Compressed::Callback, compressed_.back().get()), false);
}

void ZipWriter::SetFixedMetadata(std::int64_t index, bool directory) {
    static const time_t stored = StoredTime();
    zip_uint32_t mode = directory ? (S_IFDIR | 0755) : (S_IFREG | 0644);
    // The Unix mode goes into the upper 16 bits and the DOS directory flag into the lower ones: a
    // file gets 0x81a40000, a directory 0x41ed0010.
    zip_uint32_t attributes = (mode << 16) | (directory ? 0x10 : 0);
    if (zip_file_set_mtime(archive_, index, stored, 0) < 0 ||
        zip_file_set_external_attributes(archive_, index, 0, ZIP_OPSYS_UNIX, attributes) < 0) {
        throw Failure("ZipWriter: cannot set entry metadata: " + ZipError(archive_));
    }
}

void ZipWriter::Close() {
    if (!archive_) {
        throw Failure("ZipWriter: already closed");
    }
    if (names_.empty()) {
        // libzip removes an archive without entries; an empty archive is still a valid answer.
        zip_discard(archive_);
        archive_ = nullptr;
        // The other 18 bytes are zero, which means no entries, an empty directory and no comment.
        static const char endRecord[22] = {'P', 'K', 5, 6};
        std::ofstream out(file_, std::ios::binary | std::ios::trunc);
        out.write(endRecord, sizeof endRecord);
        if (!out.flush()) {
            throw Failure("ZipWriter: cannot write " + file_.string());
        }
        return;
    }
    if (zip_close(archive_) < 0) {
        // The message is copied first because zip_discard frees the handle it comes from. A failed
        // zip_close leaves that handle open.
        std::string message = ZipError(archive_);
        zip_discard(archive_);
        archive_ = nullptr;
        throw Failure("ZipWriter: cannot write " + file_.string() + ": " + message);
    }
    archive_ = nullptr;
    // Released only now, since zip_close reads from them.
    buffers_.clear();
    compressed_.clear();
}

// Compares the lower-cased end of the name, so "Photo.JPG" is stored and a name with no listed
// ending is deflated.
ZipCompression ZipWriter::CompressionFor(const std::string& name) {
    static const char* const compressed[] = {".jpg", ".jpeg", ".png", ".webp",
                                             ".mp3", ".mp4",  ".ogg", ".zip"};
    const std::string lower = Lower(name);
    for (const char* extension : compressed) {
        std::string_view ext(extension);
        if (lower.size() >= ext.size() && lower.compare(lower.size() - ext.size(), ext.size(), ext) == 0) {
            return ZipCompression::Store;
        }
    }
    return ZipCompression::Deflate;
}

} // namespace platform
