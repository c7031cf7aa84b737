/*
 * Checks the archives ZipWriter makes from several sides: entry names and their order, the bytes
 * that come back, repeatable output, refused names and what stays on disk. An archive is closed
 * before it is read back, be it by ZipReader, by the guide's Archive::Decompress, by unzip or as
 * raw bytes. Reading it in more than one way shows that writer and reader do not merely agree with
 * each other.
 */
#include "tests/support/TempDir.h"
#include "tests/tools/ToolRunner.h"

#include "app/data/Archive.h"
#include "platform/core/Failure.h"
#include "platform/storage/ZipReader.h"
#include "platform/storage/ZipWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using platform::ZipCompression;
using platform::ZipWriter;

std::vector<std::uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

// The compression method of an entry, read from its local file header.
int StoredMethod(const std::string& archive, const std::string& name) {
    // In a local header the method stands at offset 8, the length of the name at 26 and the name
    // itself from 30 on; the numbers have their low byte first.
    size_t at = 0;
    while ((at = archive.find("PK\x03\x04", at)) != std::string::npos) {
        auto u16 = [&](size_t offset) {
            return static_cast<unsigned char>(archive[at + offset]) |
                   (static_cast<unsigned char>(archive[at + offset + 1]) << 8);
        };
        // The length comes from the header, so the whole name has to match: asking for media/ does
        // not hit media/pois/.
        if (archive.compare(at + 30, u16(26), name) == 0) {
            return u16(8);
        }
        // Steps past this signature, or the search would find the same one again.
        at += 4;
    }
    return -1;
}

TEST(ZipWriterTest, WritesDirectoriesBeforeTheirFilesAndStoresMedia) {
    testing_support::TempDir temp;
    ZipWriter writer(temp / "a.zip");
    std::string text(4000, 'a');
    writer.AddFile("database.db", Bytes(text), ZipCompression::Deflate);
    writer.AddFile("media/pois/x.jpg", Bytes(text), ZipWriter::CompressionFor("media/pois/x.jpg"));
    // The name given to CompressionFor has its extension in capitals, so the choice must not
    // depend on case; the check below expects method 0, stored.
    writer.AddFile("media/audio/en/y.mp3", Bytes("mp3"), ZipWriter::CompressionFor("y.MP3"));
    writer.Close();

    platform::ZipReader reader(temp / "a.zip");
    std::vector<std::string> names;
    for (std::int64_t i = 0; i < reader.EntryCount(); ++i) {
        names.push_back(reader.Entry(i).Name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"database.db", "media/", "media/pois/", "media/pois/x.jpg",
                                               "media/audio/", "media/audio/en/", "media/audio/en/y.mp3"}));
    EXPECT_EQ(reader.Read(3), Bytes(text));

    std::string archive = tools_test::ReadFile(temp / "a.zip");
    EXPECT_EQ(StoredMethod(archive, "database.db"), 8);
    EXPECT_EQ(StoredMethod(archive, "media/pois/x.jpg"), 0);
    EXPECT_EQ(StoredMethod(archive, "media/audio/en/y.mp3"), 0);

    // The installer's in-memory form makes directories only from directory entries.
    testing_support::TempDir installed;
    std::vector<std::uint8_t> bytes(archive.begin(), archive.end());
    guide::Archive::Decompress(&bytes, installed.Path().string());
    EXPECT_EQ(tools_test::ReadFile(installed / "media/pois/x.jpg"), text);
    EXPECT_EQ(tools_test::ReadFile(installed / "media/audio/en/y.mp3"), "mp3");
}

// Entries of several compression blocks, one in memory and one read from a file, are one valid
// deflate stream each: our reader and unzip get the bytes back and the CRC matches.
TEST(ZipWriterTest, LargeDeflatedEntriesReadBackWhole) {
    testing_support::TempDir temp;
    std::vector<std::uint8_t> text, noise;
    std::uint32_t seed = 7;
    while (text.size() < 3'500'000) {
        std::string line = "row " + std::to_string(text.size() % 9973) + " of the chapel and the cloister\n";
        text.insert(text.end(), line.begin(), line.end());
    }
    for (size_t i = 0; i < 2'300'000; ++i) {
        // The product wraps at 32 bits, as unsigned numbers do. The top byte is taken because the
        // low bits of such a generator repeat after a few steps.
        seed = seed * 1664525u + 1013904223u;
        noise.push_back(static_cast<std::uint8_t>(seed >> 24));
    }
    {
        // The block closes the stream, so all the noise is in the file before the zip writer reads
        // it.
        std::ofstream out(temp / "noise.bin", std::ios::binary);
        out.write(reinterpret_cast<const char*>(noise.data()), static_cast<std::streamsize>(noise.size()));
    }
    ZipWriter writer(temp / "large.zip");
    writer.AddFile("text.txt", text, ZipCompression::Deflate);
    writer.AddFileFrom("noise.bin", temp / "noise.bin", ZipCompression::Deflate);
    writer.AddFile("empty.txt", {}, ZipCompression::Deflate);
    writer.Close();

    platform::ZipReader reader(temp / "large.zip");
    ASSERT_EQ(reader.EntryCount(), 3);
    EXPECT_TRUE(reader.Read(0) == text);
    EXPECT_TRUE(reader.Read(1) == noise);
    EXPECT_TRUE(reader.Read(2).empty());
    // The text must shrink to a fifth while the noise may hardly grow; 4096 bytes are left for
    // headers. With 3,500,000 and 2,300,000 bytes the limit is 3,004,096.
    EXPECT_LT(fs::file_size(temp / "large.zip"), text.size() / 5 + noise.size() + 4096);
    EXPECT_EQ(std::system(("unzip -tq '" + (temp / "large.zip").string() + "' > /dev/null").c_str()), 0);
}

TEST(ZipWriterTest, SameEntriesGiveTheSameBytes) {
    testing_support::TempDir temp;
    // The archives have different names and come from separate writers, so nothing that differs
    // between two runs may get into the bytes.
    for (const char* name : {"1.zip", "2.zip"}) {
        ZipWriter writer(temp / name);
        writer.AddDirectory("media/maps");
        writer.AddFile("media/maps/plan.png", Bytes("png"), ZipCompression::Store);
        writer.AddFile("notes.txt", Bytes(std::string(500, 'n')), ZipCompression::Deflate);
        writer.Close();
    }
    EXPECT_EQ(tools_test::ReadFile(temp / "1.zip"), tools_test::ReadFile(temp / "2.zip"));
}

TEST(ZipWriterTest, RefusesNamesThatLeaveTheArchiveRootOrRepeat) {
    testing_support::TempDir temp;
    ZipWriter writer(temp / "a.zip");
    writer.AddFile("a/b.txt", Bytes("x"), ZipCompression::Deflate);
    // The last three clash in other ways: a/b.txt is already there, a would be a file where the
    // directory a/ is, and d/ ends like a directory.
    for (const char* name :
         {"../up.txt", "/abs.txt", "a/../../b", "a//b", "c:\\x", "a\\b", "a/b.txt", "a", "d/"}) {
        EXPECT_THROW(writer.AddFile(name, Bytes("x"), ZipCompression::Deflate), platform::Failure) << name;
    }
}

TEST(ZipWriterTest, EmptyArchiveIsValidAndUnclosedWriterLeavesNoFile) {
    testing_support::TempDir temp;
    {
        ZipWriter writer(temp / "empty.zip");
        writer.Close();
    }
    platform::ZipReader reader(temp / "empty.zip");
    EXPECT_EQ(reader.EntryCount(), 0);
    std::string archive = tools_test::ReadFile(temp / "empty.zip");
    std::vector<std::uint8_t> bytes(archive.begin(), archive.end());
    try {
        guide::Archive::Decompress(&bytes, temp.Path().string());
        ADD_FAILURE() << "an empty packaged archive must fail";
    } catch (const platform::Failure& e) {
        EXPECT_STREQ(e.what(), "There is no file in this ZIP!");
    }

    {
        // The writer goes out of scope without Close, so the archive must not appear under its
        // name.
        ZipWriter writer(temp / "dropped.zip");
        writer.AddFile("x.txt", Bytes("x"), ZipCompression::Deflate);
    }
    EXPECT_FALSE(fs::exists(temp / "dropped.zip"));
}

} // namespace
