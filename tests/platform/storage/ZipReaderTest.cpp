/*
 * Tests reading zip archives that BuildZip makes in memory, opened both from bytes and from a
 * file. SampleItems serves as input and as expected result, so the tests compare what the reader
 * lists, reads, chunks or extracts with the items that went in. The rest covers damaged or foreign
 * input, where FailureOf turns the thrown Failure into its message, and checks that a failed
 * extraction leaves no file behind.
 */
#include "platform/storage/ZipReader.h"
#include "platform/core/Failure.h"
#include "tests/platform/storage/ZipReaderTestArchive.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <unistd.h>

using platform::ZipReader;
using namespace testing_support;
namespace fs = std::filesystem;

namespace {

// Tests address these by position, so the order matters: 0 is a directory, 1 a deflated file, 2 a
// stored file, 3 a link and 4 an empty file.
std::vector<ZipItem> SampleItems() {
    return {Dir("media/"), File("media/notes.txt", std::string(300000, 'a') + "end"),
            File("media/picture.jpg", RandomText(700000, 7), true), Link("media/link", "../outside"),
            File("database.db", "")};
}

// Only platform::Failure is caught; another exception type escapes and fails the test. The fixed
// text for no failure lets callers compare strings in both cases.
std::string FailureOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const platform::Failure& failure) {
        return failure.what();
    }
    return "(no failure)";
}

void ExpectSampleContent(const ZipReader& reader) {
    auto items = SampleItems();
    // Ends this helper on a mismatch, so the loop cannot index past items.
    ASSERT_EQ(reader.EntryCount(), static_cast<std::int64_t>(items.size()));
    for (std::int64_t i = 0; i < reader.EntryCount(); ++i) {
        SCOPED_TRACE(items[i].Name);
        platform::ZipEntry entry = reader.Entry(i);
        EXPECT_EQ(entry.Index, i);
        EXPECT_EQ(entry.Name, items[i].Name);
        // For the link this is the length of its text, 10 for "../outside".
        EXPECT_EQ(entry.Size, items[i].Content.size());
        EXPECT_EQ(entry.IsDirectory, items[i].Type == ZipItem::Kind::Directory);
        EXPECT_EQ(entry.IsSymlink, items[i].Type == ZipItem::Kind::Symlink);
        auto bytes = reader.Read(i);
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), items[i].Content);
    }
}

} // namespace

TEST(ZipReader, ListsAndReadsEntriesFromMemoryAndFromAFile) {
    auto bytes = BuildZip(SampleItems());
    {
        SCOPED_TRACE("memory");
        ZipReader reader(bytes);
        ExpectSampleContent(reader);
    }
    TempDir dir;
    // The same bytes go through both constructors, so both must give the same listing.
    WriteBytes(dir / "sample.zip", bytes);
    {
        SCOPED_TRACE("file");
        ZipReader reader(dir / "sample.zip");
        ExpectSampleContent(reader);
    }
}

TEST(ZipReader, ReadsInChunksOfAtMostTheGivenSize) {
    auto bytes = BuildZip(SampleItems());
    ZipReader reader(bytes);
    // Entry 1 is deflated and entry 2 stored, so both ways of reading are cut into chunks.
    for (std::int64_t index : {1, 2}) {
        std::string joined;
        std::size_t pieces = 0;
        reader.ReadChunks(
            index,
            [&](std::span<const std::uint8_t> chunk) {
                EXPECT_LE(chunk.size(), 4096u);
                EXPECT_FALSE(chunk.empty());
                joined.append(chunk.begin(), chunk.end());
                ++pieces;
            },
            4096);
        EXPECT_EQ(joined, SampleItems()[index].Content);
        // Chunks of at most 4096 bytes need at least this many calls: 73 for the 300003 bytes of
        // entry 1 and 170 for the 700000 of entry 2. The division rounds down, so a short last
        // chunk does not matter.
        EXPECT_GE(pieces, joined.size() / 4096);
    }
}

TEST(ZipReader, ExtractsAnEntryToANewFileReplacingWhatIsThere) {
    TempDir dir;
    auto bytes = BuildZip(SampleItems());
    ZipReader reader(bytes);

    reader.ExtractTo(2, dir / "picture.jpg");
    EXPECT_EQ(ReadText(dir / "picture.jpg"), SampleItems()[2].Content);

    WriteText(dir / "notes.txt", "old and longer than nothing");
    // Entry 4 is empty, so a size of 0 shows that nothing of the old text remains.
    reader.ExtractTo(4, dir / "notes.txt");
    EXPECT_EQ(fs::file_size(dir / "notes.txt"), 0u);

    // A link at the target is replaced, never followed.
    WriteText(dir / "outside.txt", "keep me");
    fs::create_symlink(dir / "outside.txt", dir / "linked.txt");
    reader.ExtractTo(1, dir / "linked.txt");
    EXPECT_FALSE(fs::is_symlink(dir / "linked.txt"));
    EXPECT_EQ(ReadText(dir / "linked.txt"), SampleItems()[1].Content);
    EXPECT_EQ(ReadText(dir / "outside.txt"), "keep me");

    // A link entry becomes a plain file holding the link text.
    reader.ExtractTo(3, dir / "link");
    EXPECT_FALSE(fs::is_symlink(dir / "link"));
    EXPECT_EQ(ReadText(dir / "link"), "../outside");
}

TEST(ZipReader, ExtractFailsWithoutLeavingAnythingBehind) {
    TempDir dir;
    auto bytes = BuildZip(SampleItems());
    ZipReader reader(bytes);

    // ExtractTo does not create the parent folder; it fails and leaves the path absent.
    EXPECT_NE(FailureOf([&] { reader.ExtractTo(1, dir / "missing" / "notes.txt"); }).find("No such file"),
              std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "missing"));

    fs::create_directory(dir / "taken");
    // Gives the directory some content, whose survival shows that the refused extraction did not
    // clear it.
    fs::create_directory(dir / "taken" / "inner");
    EXPECT_NE(FailureOf([&] { reader.ExtractTo(1, dir / "taken"); }).find("is a directory"),
              std::string::npos);
    EXPECT_TRUE(fs::is_directory(dir / "taken" / "inner"));

    // The five entries are 0 to 4, so 5 and -1 lie just outside on either side.
    EXPECT_NE(FailureOf([&] { reader.ExtractTo(5, dir / "x"); }), "(no failure)");
    EXPECT_NE(FailureOf([&] { reader.Read(-1); }), "(no failure)");
    EXPECT_NE(FailureOf([&] { reader.Entry(5); }), "(no failure)");
}

TEST(ZipReader, CorruptContentFailsTheReadAndLeavesNoPartialFile) {
    std::string content = RandomText(600000, 3);
    // Stored, not deflated, so that the content's own bytes can be found in the archive.
    auto bytes = BuildZip({File("picture.jpg", content, true)});
    // Flip a byte in the middle of the stored data: the CRC no longer matches.
    std::vector<std::uint8_t> marker(content.begin() + 300000, content.begin() + 300016);
    auto at = std::search(bytes.begin(), bytes.end(), marker.begin(), marker.end());
    ASSERT_NE(at, bytes.end());
    *at ^= 0xff;
    // Opening still succeeds, because the damage is in the content and not in the directory; it
    // shows only when the entry is read.
    ZipReader reader(bytes);
    EXPECT_NE(FailureOf([&] { reader.Read(0); }).find("CRC error"), std::string::npos);
    TempDir dir;
    // The checksum can be judged only after the last byte, when content may already have been
    // written out, so the failure has to remove it.
    EXPECT_NE(FailureOf([&] { reader.ExtractTo(0, dir / "picture.jpg"); }).find("CRC error"),
              std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "picture.jpg"));
}

TEST(ZipReader, RefusesWhatIsNotAZipArchiveWithAClearMessage) {
    auto valid = BuildZip(SampleItems());
    // A zip is found through the end record in its last 22 bytes. Half an archive has lost it, and
    // cutting 10 bytes leaves only part of it.
    std::vector<std::uint8_t> truncated(valid.begin(), valid.begin() + valid.size() / 2);
    std::vector<std::uint8_t> tailCut(valid.begin(), valid.end() - 10);
    std::string text = "<html>not found</html>";
    std::vector<std::uint8_t> html(text.begin(), text.end());
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        const char* message;
    };
    for (const Case& c : std::vector<Case>{{"empty", {}, "there are no bytes"},
                                           {"truncated", truncated, "Not a zip archive"},
                                           {"tail cut", tailCut, "Not a zip archive"},
                                           {"html", html, "Not a zip archive"}}) {
        SCOPED_TRACE(c.what);
        // The failure must come from the constructor, since nothing is read afterwards.
        std::string message = FailureOf([&] { ZipReader reader(c.bytes); });
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
        TempDir dir;
        WriteBytes(dir / "a.zip", c.bytes);
        // From a file the same bytes fail with the general message about opening.
        message = FailureOf([&] { ZipReader reader(dir / "a.zip"); });
        EXPECT_NE(message.find("Cannot open zip archive"), std::string::npos) << message;
    }
    std::string missing = FailureOf([] { ZipReader reader(fs::path("/nonexistent/none.zip")); });
    EXPECT_NE(missing.find("No such file"), std::string::npos) << missing;
}

TEST(ZipReader, AnArchiveWithoutEntriesOpensEmpty) {
    // The end record alone is a valid archive, unlike the zero bytes refused above.
    auto bytes = EmptyZip();
    ZipReader reader(bytes);
    EXPECT_EQ(reader.EntryCount(), 0);
}
