#pragma once

#include <zip.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <vector>

// Builds zip archives for tests straight through libzip, so that hostile entry names (climbing,
// absolute, with backslashes), link entries and odd orders can be made as well as plain ones.
namespace testing_support {

struct ZipItem {
    enum class Kind { File, Directory, Symlink };
    std::string Name;
    std::string Content; // for a link: the link text
    Kind Type = Kind::File;
    bool Store = false;   // stored instead of deflated
    bool Encrypt = false; // AES-256 with a password
};

inline ZipItem Dir(std::string name) {
    return {std::move(name), "", ZipItem::Kind::Directory};
}
inline ZipItem File(std::string name, std::string content, bool store = false) {
    return {std::move(name), std::move(content), ZipItem::Kind::File, store};
}
inline ZipItem Link(std::string name, std::string text) {
    return {std::move(name), std::move(text), ZipItem::Kind::Symlink};
}
inline ZipItem EncryptedFile(std::string name, std::string content) {
    return {std::move(name), std::move(content), ZipItem::Kind::File, false, true};
}

// An archive that has no entries: just the end-of-central-directory record.
inline std::vector<std::uint8_t> EmptyZip() {
    std::vector<std::uint8_t> bytes(22, 0);
    bytes[0] = 'P';
    bytes[1] = 'K';
    bytes[2] = 5;
    bytes[3] = 6;
    return bytes;
}

inline std::vector<std::uint8_t> BuildZip(const std::vector<ZipItem>& items) {
    if (items.empty()) {
        return EmptyZip();
    }
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* archive = buffer ? zip_open_from_source(buffer, ZIP_TRUNCATE, &error) : nullptr;
    if (!archive) {
        throw std::runtime_error(std::string("BuildZip: ") + zip_error_strerror(&error));
    }
    zip_source_keep(buffer);
    for (const ZipItem& item : items) {
        zip_int64_t index = -1;
        if (item.Type == ZipItem::Kind::Directory) {
            // zip_dir_add would append a "/"; names are given as the archive should hold them.
            zip_source_t* none = zip_source_buffer(archive, nullptr, 0, 0);
            index = zip_file_add(archive, item.Name.c_str(), none, ZIP_FL_ENC_UTF_8);
        } else {
            zip_source_t* data = zip_source_buffer(archive, item.Content.data(), item.Content.size(), 0);
            index = zip_file_add(archive, item.Name.c_str(), data, ZIP_FL_ENC_UTF_8);
        }
        if (index < 0) {
            throw std::runtime_error("BuildZip: cannot add " + item.Name + ": " + zip_strerror(archive));
        }
        if (item.Store || item.Type != ZipItem::Kind::File) {
            zip_set_file_compression(archive, index, ZIP_CM_STORE, 0);
        }
        if (item.Encrypt && zip_file_set_encryption(archive, index, ZIP_EM_AES_256, "secret") != 0) {
            throw std::runtime_error("BuildZip: cannot encrypt " + item.Name + ": " + zip_strerror(archive));
        }
        zip_uint32_t mode = item.Type == ZipItem::Kind::Directory ? (S_IFDIR | 0755)
                            : item.Type == ZipItem::Kind::Symlink ? (S_IFLNK | 0777)
                                                                  : (S_IFREG | 0644);
        zip_file_set_external_attributes(archive, index, 0, ZIP_OPSYS_UNIX, mode << 16);
    }
    if (zip_close(archive) != 0) {
        throw std::runtime_error(std::string("BuildZip: ") + zip_strerror(archive));
    }
    std::vector<std::uint8_t> bytes;
    zip_source_open(buffer);
    std::uint8_t chunk[65536];
    zip_int64_t got;
    while ((got = zip_source_read(buffer, chunk, sizeof chunk)) > 0) {
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    zip_source_close(buffer);
    zip_source_free(buffer);
    return bytes;
}

// Field offsets of the zip headers, for tests that make archives lie.
inline constexpr std::size_t CentralCrc = 16, CentralCompressedSize = 20, CentralSize = 24;
inline constexpr std::size_t LocalCrc = 14, LocalCompressedSize = 18, LocalSize = 22;

inline std::uint32_t ReadU32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) |
           (static_cast<std::uint32_t>(bytes[at + 3]) << 24);
}
inline void WriteU32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}
inline std::uint16_t ReadU16(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

// Offsets of the end record, of entry index's central directory record and of its local header.
inline std::size_t EndRecordAt(const std::vector<std::uint8_t>& bytes) {
    return bytes.size() - 22; // archives made here carry no comment
}
inline std::size_t CentralRecordAt(const std::vector<std::uint8_t>& bytes, int index) {
    std::size_t at = ReadU32(bytes, EndRecordAt(bytes) + 16);
    for (int i = 0; i < index; ++i) {
        at += 46 + ReadU16(bytes, at + 28) + ReadU16(bytes, at + 30) + ReadU16(bytes, at + 32);
    }
    return at;
}
inline std::size_t LocalHeaderAt(const std::vector<std::uint8_t>& bytes, int index) {
    return ReadU32(bytes, CentralRecordAt(bytes, index) + 42);
}

// Sets a 32-bit field of entry index in both its central record and its local header.
inline void SetEntryField(std::vector<std::uint8_t>& bytes, int index, std::size_t central, std::size_t local,
                          std::uint32_t value) {
    WriteU32(bytes, CentralRecordAt(bytes, index) + central, value);
    WriteU32(bytes, LocalHeaderAt(bytes, index) + local, value);
}

// An archive of one deflated body that copies central directory records point at, each under
// a name of its own ("z00.bin", "z01.bin", ...): a small archive that unpacks copies times.
inline std::vector<std::uint8_t> OverlappingZip(int copies, const std::string& content) {
    std::vector<std::uint8_t> one = BuildZip({File("z00.bin", content)});
    const std::size_t central = CentralRecordAt(one, 0);
    const std::size_t end = EndRecordAt(one);
    std::vector<std::uint8_t> record(one.begin() + central, one.begin() + end);
    std::vector<std::uint8_t> out(one.begin(), one.begin() + central);
    for (int i = 0; i < copies; ++i) {
        std::vector<std::uint8_t> copy = record;
        copy[46 + 1] = static_cast<std::uint8_t>('0' + i / 10 % 10);
        copy[46 + 2] = static_cast<std::uint8_t>('0' + i % 10);
        out.insert(out.end(), copy.begin(), copy.end());
    }
    std::vector<std::uint8_t> tail(one.begin() + end, one.end());
    tail[8] = tail[10] = static_cast<std::uint8_t>(copies);
    tail[9] = tail[11] = 0;
    WriteU32(tail, 12, static_cast<std::uint32_t>(record.size() * copies));
    out.insert(out.end(), tail.begin(), tail.end());
    return out;
}

inline void WriteBytes(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline void WriteText(const std::filesystem::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
}

inline std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Bytes that do not compress, like those of pictures.
inline std::string RandomText(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string text(size, '\0');
    for (char& c : text) {
        c = static_cast<char>(random() & 0xff);
    }
    return text;
}

} // namespace testing_support
