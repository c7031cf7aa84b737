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
    bool Store = false; // stored instead of deflated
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
