/*
 * Tests the two forms of Archive::Decompress, one reading bytes in memory and one reading a zip
 * file on disk, by the tree they leave, the failure text and the captured log. Many tests run both
 * forms over the same bytes and rebuild the destination between runs, so that the second cannot
 * pass on what the first left. The forms differ on purpose in places: for an entry that climbs out
 * of the destination, the stream form logs it and goes on, while the file form fails and writes
 * nothing.
 */
#include "app/data/Archive.h"
#include "app/settings/SiteSettings.h"
#include "platform/core/Failure.h"
#include "platform/core/Log.h"
#include "tests/platform/storage/ZipReaderTestArchive.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using guide::Archive;
using namespace testing_support;
namespace fs = std::filesystem;

namespace {

const std::string NotADirectory =
    "Destination is not a directory. You need to specify the name of a directory, instead.";

// Turns the outcome into text, so one comparison covers both the wrong message and no failure at
// all. Exceptions of other types pass through and fail the test.
std::string FailureOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const platform::Failure& failure) {
        return failure.what();
    }
    return "(no failure)";
}

// The files and directories below root, as "a/", "a/b.txt", ... in sorted order.
std::vector<std::string> Tree(const fs::path& root) {
    std::vector<std::string> names;
    for (const auto& item : fs::recursive_directory_iterator(root)) {
        std::string name = fs::relative(item.path(), root).string();
        names.push_back(item.is_directory() ? name + "/" : name);
    }
    // The directory iterator promises no order, so expected lists can be compared only after
    // sorting, and they must be written in byte order themselves.
    std::sort(names.begin(), names.end());
    return names;
}

using Names = std::vector<std::string>;

// Runs both forms of the extractor over the same archive in one test.
struct ArchiveTest : ::testing::Test {
    // Must stay the first member: the initialisers of destination and archiveFile below read it.
    TempDir root;
    fs::path destination = root / "project";
    fs::path archiveFile = root / "update.zip";
    platform::LogCapture log;

    void SetUp() override { fs::create_directories(destination); }

    void FromStream(const std::vector<std::uint8_t>& bytes) {
        Archive::Decompress(&bytes, destination.string());
    }
    void FromFile(const std::vector<std::uint8_t>& bytes) {
        // The archive lies beside the destination, not in it, so it never shows up in Tree;
        // Escaped leaves it out by name.
        WriteBytes(archiveFile, bytes);
        Archive::Decompress(archiveFile.string(), destination.string());
    }
    // What the destination's parent holds besides the destination and the archive file.
    Names Escaped() {
        Names found;
        for (const auto& item : fs::directory_iterator(root.Path())) {
            if (item.path() != destination && item.path() != archiveFile) {
                found.push_back(item.path().filename().string());
            }
        }
        return found;
    }
    std::string Skipped(const std::string& relativeToDestination) {
        // Normalising turns "project/../evil.txt" into "evil.txt" beside the project. If the
        // argument is an absolute path, the / operator drops the destination and the path stands
        // alone, which the absolute case relies on.
        return "UNZIP - File skipped: " + (destination / relativeToDestination).lexically_normal().string();
    }
};

// A small project with large, repetitive and empty files, each directory listed before what it
// holds. Tests call RandomText again with the same arguments to get the expected contents, so it
// must give the same text each time.
std::vector<ZipItem> ProjectItems() {
    return {Dir("media/"),
            Dir("media/pictures/"),
            File("database.db", RandomText(40000, 1)),
            File("media/pictures/a.jpg", RandomText(120000, 2), true),
            File("media/text.html", std::string(50000, 'x')),
            File("empty.txt", "")};
}

} // namespace

TEST_F(ArchiveTest, BothFormsExtractDirectoriesAndFiles) {
    auto bytes = BuildZip(ProjectItems());
    const Names expected{"database.db",          "empty.txt",      "media/", "media/pictures/",
                         "media/pictures/a.jpg", "media/text.html"};
    // Both helpers have the same signature, so a member pointer can stand for either form.
    for (auto form : {&ArchiveTest::FromStream, &ArchiveTest::FromFile}) {
        fs::remove_all(destination);
        fs::create_directories(destination);
        (this->*form)(bytes);
        EXPECT_EQ(Tree(destination), expected);
        EXPECT_EQ(ReadText(destination / "media/pictures/a.jpg"), RandomText(120000, 2));
        EXPECT_EQ(ReadText(destination / "database.db"), RandomText(40000, 1));
    }
    EXPECT_TRUE(log.Lines().empty()) << log.All();
}

TEST_F(ArchiveTest, BothFormsReplaceExistingFiles) {
    auto bytes = BuildZip({Dir("media/"), File("media/a.txt", "new a"), File("b.txt", "new b")});
    for (auto form : {&ArchiveTest::FromStream, &ArchiveTest::FromFile}) {
        fs::create_directories(destination / "media");
        // The old text is longer than the new one, so a file overwritten without being cut short
        // would show its tail. It is written again for each form, or the second would find the
        // first one's output.
        WriteText(destination / "media/a.txt", "an older and much longer text");
        WriteText(destination / "b.txt", "old b");
        WriteText(destination / "kept.txt", "not in the archive");
        (this->*form)(bytes);
        EXPECT_EQ(ReadText(destination / "media/a.txt"), "new a");
        EXPECT_EQ(ReadText(destination / "b.txt"), "new b");
        EXPECT_EQ(ReadText(destination / "kept.txt"), "not in the archive");
    }
}

TEST_F(ArchiveTest, StreamFormRefusesBadArguments) {
    auto valid = BuildZip(ProjectItems());
    auto empty = EmptyZip();
    WriteText(root / "plain.txt", "a file");
    struct Case {
        const char* what;
        const std::vector<std::uint8_t>* source;
        std::string destination;
        std::string message;
    };
    // The case with both arguments bad fixes the order of the checks: the source is judged before
    // the destination.
    for (const Case& c : std::vector<Case>{
             {"null source", nullptr, destination.string(), "Source is null."},
             {"null source, no destination", nullptr, "", "Source is null."},
             {"empty destination", &valid, "", "Destination path is null or empty."},
             {"missing destination", &valid, (root / "missing").string(), NotADirectory},
             {"destination is a file", &valid, (root / "plain.txt").string(), NotADirectory},
             {"no entries", &empty, destination.string(), "There is no file in this ZIP!"},
         }) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FailureOf([&] { Archive::Decompress(c.source, c.destination); }), c.message);
    }
    // A refused call must not create the destination it was given.
    EXPECT_FALSE(fs::exists(root / "missing"));
}

TEST_F(ArchiveTest, FileFormRefusesBadArguments) {
    WriteBytes(archiveFile, BuildZip(ProjectItems()));
    const std::string zip = archiveFile.string();
    const std::string missing = (root / "missing.zip").string();
    struct Case {
        const char* what;
        std::string source;
        std::string destination;
        std::string message;
    };
    // Two cases settle which check wins. When source and destination are both missing, the
    // destination is reported; the missing source shows only once the destination is a real
    // directory.
    for (const Case& c : std::vector<Case>{
             {"empty source", "", destination.string(), "Source file path is null or empty."},
             {"empty destination", zip, "", "Destination path is null or empty."},
             {"source is a directory", root.Path().string(), destination.string(),
              "Source is a directory. You need to specify the name of a zip file, instead."},
             {"missing destination", zip, (root / "none").string(), NotADirectory},
             {"destination is the zip file", zip, zip, NotADirectory},
             {"missing destination before missing source", missing, (root / "none").string(), NotADirectory},
             {"missing source", missing, destination.string(), "Source file does not exist."},
         }) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FailureOf([&] { Archive::Decompress(c.source, c.destination); }), c.message);
    }
    EXPECT_TRUE(Tree(destination).empty());
}

TEST_F(ArchiveTest, AnArchiveWithoutEntriesFailsTheStreamFormOnly) {
    // The same empty archive is a failure for bytes in memory and a successful extraction of
    // nothing for a file. The second expected text is what FailureOf returns when nothing was
    // thrown.
    EXPECT_EQ(FailureOf([&] { FromStream(EmptyZip()); }), "There is no file in this ZIP!");
    EXPECT_EQ(FailureOf([&] { FromFile(EmptyZip()); }), "(no failure)");
    EXPECT_TRUE(Tree(destination).empty());
}

TEST_F(ArchiveTest, DamagedOrForeignBytesFailBothForms) {
    auto valid = BuildZip(ProjectItems());
    std::string html = "<html><body>502 Bad Gateway</body></html>";
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    // A zip keeps its central directory at the end, so cutting off the last third removes what a
    // reader needs to open it. The other two cases never had one.
    for (const Case& c :
         std::vector<Case>{{"truncated", {valid.begin(), valid.begin() + valid.size() * 2 / 3}},
                           {"not a zip", {html.begin(), html.end()}},
                           {"no bytes", {}}}) {
        SCOPED_TRACE(c.what);
        std::string stream = FailureOf([&] { FromStream(c.bytes); });
        std::string file = FailureOf([&] { FromFile(c.bytes); });
        EXPECT_NE(stream.find("Cannot open zip archive"), std::string::npos) << stream;
        EXPECT_NE(file.find("Cannot open zip archive"), std::string::npos) << file;
        EXPECT_TRUE(Tree(destination).empty());
    }
}

TEST_F(ArchiveTest, EntriesThatClimbOutAreSkippedByTheStreamFormAndStopTheFileForm) {
    // Lies inside the temporary directory, so that a file written there by mistake would be found
    // by Escaped and removed with the directory.
    fs::path absoluteTarget = root / "absolute.txt";
    struct Case {
        const char* what;
        std::string name;
        std::string target; // as the log names it, relative to the destination
    };
    // The targets show how a name is read: backslashes count as separators, and parent steps
    // beyond the file system's root stay at the root. The last case resolves to a sibling whose
    // full path starts with the same characters as the destination's, so a check by plain string
    // prefix would let it through.
    for (const Case& c : std::vector<Case>{
             {"parent step", "../evil.txt", "../evil.txt"},
             {"parent steps inside a path", "media/../../evil.txt", "../evil.txt"},
             {"many parent steps", "../../../../../../../../../../../../../tmp/evil-guide-test.txt",
              "../../../../../../../../../../../../../tmp/evil-guide-test.txt"},
             {"backslash steps", "..\\..\\evil.txt", "../../evil.txt"},
             {"absolute", absoluteTarget.string(), absoluteTarget.string()},
             {"climbing directory", "../evil/", "../evil/"},
             {"sibling with the same prefix", "../project-evil.txt", "../project-evil.txt"},
         }) {
        SCOPED_TRACE(c.what);
        // The file may be there already for reasons outside this test, so only a change in its
        // existence counts.
        bool existedBefore = fs::exists("/tmp/evil-guide-test.txt");
        // The bad entry sits between two good ones. For the stream form, last.txt proves that
        // extraction goes on after the skip; for the file form, the absence of first.txt proves
        // that names are checked before anything is written.
        auto bytes =
            BuildZip({File("first.txt", "1"), c.name.back() == '/' ? Dir(c.name) : File(c.name, "evil"),
                      File("last.txt", "2")});
        log.Clear();
        FromStream(bytes);
        EXPECT_EQ(Tree(destination), (Names{"first.txt", "last.txt"}));
        // ASSERT rather than EXPECT, because the next lines read element 0.
        ASSERT_EQ(log.Lines().size(), 1u) << log.All();
        EXPECT_EQ(log.Lines()[0].Level, platform::LogLevel::Error);
        EXPECT_EQ(log.Lines()[0].Text, Skipped(c.target));
        EXPECT_EQ(Escaped(), Names{});

        // Emptied so that the stream form's files cannot be taken for output of the file form.
        fs::remove_all(destination);
        fs::create_directories(destination);
        EXPECT_EQ(FailureOf([&] { FromFile(bytes); }),
                  "Trying to extract file outside of destination directory.");
        EXPECT_EQ(Tree(destination), Names{}) << "nothing of a refused archive is written";
        EXPECT_EQ(Escaped(), Names{});
        EXPECT_EQ(fs::exists("/tmp/evil-guide-test.txt"), existedBefore);
        fs::remove_all(destination);
        fs::create_directories(destination);
    }
}

TEST_F(ArchiveTest, EntriesThatOnlyLookHostileStayInside) {
    // Each name resolves to a place below the destination: "media/../inside.txt" becomes
    // "inside.txt", the doubled slash counts as one, and the absolute path already points inside.
    // Refusing every name with a parent step or a leading slash would break this test.
    auto bytes =
        BuildZip({Dir("media/"), File("media/../inside.txt", "a"), File("./dot.txt", "b"),
                  File("media//double.txt", "c"), File(destination.string() + "/absolute-inside.txt", "d")});
    for (auto form : {&ArchiveTest::FromStream, &ArchiveTest::FromFile}) {
        fs::remove_all(destination);
        fs::create_directories(destination);
        (this->*form)(bytes);
        EXPECT_EQ(Tree(destination),
                  (Names{"absolute-inside.txt", "dot.txt", "inside.txt", "media/", "media/double.txt"}));
    }
    EXPECT_TRUE(log.Lines().empty()) << log.All();
}

TEST_F(ArchiveTest, AFileWhoseDirectoryEntryIsMissing) {
    // Only pictures/b.jpg has no directory entry. The stream form leaves that file out without a
    // log line and writes the rest; the file form fails, names the entry and leaves nothing
    // behind.
    auto bytes = BuildZip({Dir("media/"), File("media/a.txt", "a"), File("pictures/b.jpg", "b"),
                           File("c.txt", "c"), Dir("late/"), File("late/d.txt", "d")});
    FromStream(bytes);
    EXPECT_EQ(Tree(destination), (Names{"c.txt", "late/", "late/d.txt", "media/", "media/a.txt"}));
    EXPECT_TRUE(log.Lines().empty()) << log.All();

    fs::remove_all(destination);
    fs::create_directories(destination);
    std::string failure = FailureOf([&] { FromFile(bytes); });
    EXPECT_NE(failure.find("pictures/b.jpg"), std::string::npos) << failure;
    EXPECT_EQ(Tree(destination), Names{});

    // A directory the destination has already counts, in both forms, also below one the archive lists.
    auto nested = BuildZip({Dir("media/"), File("media/old/x.txt", "x"), File("pictures/b.jpg", "b")});
    for (auto form : {&ArchiveTest::FromStream, &ArchiveTest::FromFile}) {
        fs::remove_all(destination);
        fs::create_directories(destination / "pictures");
        // The archive lists media/ but not media/old/, so x.txt can be written only because this
        // directory is on disk beforehand.
        fs::create_directories(destination / "media/old");
        (this->*form)(nested);
        EXPECT_EQ(ReadText(destination / "pictures/b.jpg"), "b");
        EXPECT_EQ(ReadText(destination / "media/old/x.txt"), "x");
    }
}

TEST_F(ArchiveTest, LinkEntriesBecomePlainFiles) {
    // A link entry carries its target as its data. Made into real links, these two would point out
    // of the destination; here the target must end up as the text of a plain file.
    auto bytes = BuildZip({Link("escape", "/etc"), Link("up", ".."), File("after.txt", "x")});
    for (auto form : {&ArchiveTest::FromStream, &ArchiveTest::FromFile}) {
        fs::remove_all(destination);
        fs::create_directories(destination);
        (this->*form)(bytes);
        // is_symlink looks at the entry itself, whereas ReadText would follow a link.
        EXPECT_FALSE(fs::is_symlink(destination / "escape"));
        EXPECT_EQ(ReadText(destination / "escape"), "/etc");
        EXPECT_EQ(ReadText(destination / "up"), "..");
        EXPECT_EQ(ReadText(destination / "after.txt"), "x");
    }
}

TEST_F(ArchiveTest, HostileFixturesNeverWriteOutsideTheDestination) {
    for (const char* name : {"snyk-zip-slip.zip", "snyk-zip-slip-win.zip"}) {
        SCOPED_TRACE(name);
        fs::path fixture = fs::path(GUIDE_FIXTURES_DIR) / "hostile-archives" / name;
        auto bytes = ReadBytes(fixture);
        // Stops here if the archive could not be read, instead of testing with no bytes.
        ASSERT_FALSE(bytes.empty());
        // As these paths lie outside the temporary directory, their state is noted first and
        // compared after both forms have run.
        bool tmpEvil = fs::exists("/tmp/evil.txt");
        bool rootEvil = fs::exists("/Temp/evil.txt");

        log.Clear();
        FromStream(bytes);
        EXPECT_EQ(Tree(destination), Names{"good.txt"});
        EXPECT_EQ(log.Count("UNZIP - File skipped: "), 1u) << log.All();
        EXPECT_TRUE(log.Contains(platform::LogLevel::Error, "evil.txt")) << log.All();

        fs::remove_all(destination);
        fs::create_directories(destination);
        // Reads the archive from its own place rather than through FromFile, so no copy is made
        // beside the destination.
        EXPECT_EQ(FailureOf([&] { Archive::Decompress(fixture.string(), destination.string()); }),
                  "Trying to extract file outside of destination directory.");
        EXPECT_EQ(Tree(destination), Names{});
        EXPECT_EQ(Escaped(), Names{});
        EXPECT_EQ(fs::exists("/tmp/evil.txt"), tmpEvil);
        EXPECT_EQ(fs::exists("/Temp/evil.txt"), rootEvil);
        fs::remove_all(destination);
        fs::create_directories(destination);
    }
}

TEST_F(ArchiveTest, StreamFormOnAManyFileArchiveMatchesWritingInOrder) {
    // Enough files for the writing to be shared between threads, with entries whose outcome
    // depends on the ones before them and skipped entries whose log lines must stay in order.
    std::vector<ZipItem> items{Dir("a/"), Dir("b/")};
    // Odd numbers go to a/ and even ones to b/. The special entries are spread over positions 100,
    // 200 and 300, far enough apart that writing them out of order would change the result.
    for (int i = 0; i < 400; ++i) {
        std::string dir = i % 2 ? "a/" : "b/";
        items.push_back(File(dir + "f" + std::to_string(i) + ".txt", "content " + std::to_string(i)));
        if (i == 100) {
            items.push_back(File("dup.txt", "first"));
            items.push_back(File("../skip1.txt", "x"));
            items.push_back(File("file-then-dir", "a file"));
        }
        if (i == 200) {
            // The name is already taken by a file from position 100. The file must survive, and
            // the entry below it has no directory to go into.
            items.push_back(Dir("file-then-dir/"));
            items.push_back(File("file-then-dir/inner.txt", "cannot be written"));
            items.push_back(File("dup.tx2", "second")); // renamed below: libzip refuses to add a twin
            items.push_back(File("../skip2.txt", "x"));
            // At this point neither the archive so far nor the disk has later/, so the file is
            // left out although the directory follows at position 300.
            items.push_back(File("later/x.txt", "its directory comes later"));
        }
        if (i == 300) {
            items.push_back(Dir("later/"));
            items.push_back(File("../skip3.txt", "x"));
        }
    }
    auto bytes = BuildZip(items);
    const std::string twin = "dup.tx2";
    // Changes the last character of each "dup.tx2", at offset 6, to make it "dup.txt". The name
    // occurs in the entry's local header and again in the central directory, hence the loop. It
    // needs no step of its own, as a changed name no longer matches; the length stays the same, so
    // the archive's offsets remain valid.
    for (auto at = bytes.begin();
         (at = std::search(at, bytes.end(), twin.begin(), twin.end())) != bytes.end();) {
        *(at + 6) = 't';
    }
    FromStream(bytes);

    // Of two entries with one name, the later one wins, as it would when writing in order.
    EXPECT_EQ(ReadText(destination / "dup.txt"), "second");
    EXPECT_TRUE(fs::is_regular_file(destination / "file-then-dir"));
    EXPECT_EQ(ReadText(destination / "file-then-dir"), "a file");
    EXPECT_TRUE(fs::is_directory(destination / "later"));
    EXPECT_FALSE(fs::exists(destination / "later/x.txt"));
    for (int i = 0; i < 400; ++i) {
        std::string name = (i % 2 ? "a/f" : "b/f") + std::to_string(i) + ".txt";
        // ASSERT ends the test at the first wrong file instead of reporting up to 400 of them.
        ASSERT_EQ(ReadText(destination / name), "content " + std::to_string(i)) << name;
    }
    // The five besides the numbered files are a/, b/, later/, dup.txt and file-then-dir.
    EXPECT_EQ(Tree(destination).size(), 400u + 5u);
    // Only the climbing entries are logged, in archive order; the files left out for want of a
    // directory add no line.
    ASSERT_EQ(log.Lines().size(), 3u) << log.All();
    EXPECT_EQ(log.Lines()[0].Text, Skipped("../skip1.txt"));
    EXPECT_EQ(log.Lines()[1].Text, Skipped("../skip2.txt"));
    EXPECT_EQ(log.Lines()[2].Text, Skipped("../skip3.txt"));
    EXPECT_EQ(Escaped(), Names{});
}

TEST_F(ArchiveTest, TheDestinationIsTakenAsAnAbsoluteNormalisedPath) {
    // Has to exist, since a POSIX system resolves "other/.." only through a real directory.
    fs::create_directories(root / "other");
    std::string roundabout = (root / "other" / ".." / "project" / ".").string();
    auto bytes = BuildZip({File("a.txt", "a"), File("../b.txt", "b")});
    Archive::Decompress(&bytes, roundabout);
    EXPECT_EQ(Tree(destination), Names{"a.txt"});
    ASSERT_EQ(log.Lines().size(), 1u);
    // The logged path has no trace of "other/.." or the final dot, so the destination was
    // normalised before the entry's name was joined to it.
    EXPECT_EQ(log.Lines()[0].Text, "UNZIP - File skipped: " + (root / "b.txt").string());
}

TEST_F(ArchiveTest, RefusedArchivesLeaveTheDestinationAsItWas) {
    // 3 << 20 is 3,145,728 zero bytes, which deflate to a tiny fraction of that and so give a high
    // ratio.
    const std::string zeros(3 << 20, '\0');
    // Builds an archive and then falsifies one header field of the entry at index. The offsets
    // locate that field in the central and in the local record, and change derives the new value
    // from the one in the central record.
    auto lying = [](std::vector<ZipItem> items, int index, std::size_t central, std::size_t local,
                    std::function<std::uint32_t(std::uint32_t)> change) {
        auto bytes = BuildZip(items);
        SetEntryField(bytes, index, central, local,
                      change(ReadU32(bytes, CentralRecordAt(bytes, index) + central)));
        return bytes;
    };
    std::string deep;
    // Gives a path of 4200 characters, above Linux's limit of 4096, while each single name is one
    // character long. So the whole path is refused, not a part of it.
    for (int i = 0; i < 2100; ++i) {
        deep += "d/";
    }
    std::vector<ZipItem> many;
    // One entry more than the limit of 20 set in the case below.
    for (int i = 0; i < 21; ++i) {
        many.push_back(File("f" + std::to_string(i) + ".txt", "x"));
    }
    // The order matters: the cases below pick entries by index, text.html being 2 and picture.jpg
    // 3.
    const std::vector<ZipItem> plain{Dir("media/"), File("media/a.txt", "new a"),
                                     File("text.html", std::string(5000, 'w')),
                                     File("picture.jpg", RandomText(5000, 3), true)};
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        std::string message;
        platform::ZipLimits limits = {};
    };
    // In the case of the unpacked size, each file has 60000 bytes and fits the limit of 100000
    // alone; the total of 120000 does not, so the failure names the second file. Several archives
    // start with a harmless media/a.txt, which would replace the old one if writing began before
    // the archive was refused.
    const std::vector<Case> cases = {
        {"high ratio", BuildZip({File("media/a.txt", "new a"), File("bomb.bin", zeros)}),
         "bomb.bin unpacks 3"},
        {"too many entries",
         BuildZip(many),
         "holds 21 entries, more than the limit of 20",
         {.MaxEntries = 20}},
        {"too large unpacked",
         BuildZip({File("one.bin", RandomText(60000, 1)), File("two.bin", RandomText(60000, 2))}),
         "more than the limit of 100000 bytes (at two.bin)",
         {.MaxUnpackedBytes = 100000}},
        {"records sharing one body", OverlappingZip(20, std::string(1 << 20, 'x')),
         "share bytes; overlapping entries are refused"},
        {"deflated size that lies", lying(plain, 2, CentralSize, LocalSize, [](auto) { return 100; }),
         "text.html holds more than its declared 100 bytes"},
        {"stored size that lies",
         lying(plain, 3, CentralSize, LocalSize, [](auto size) { return size - 10; }), "picture.jpg"},
        {"wrong CRC", lying(plain, 2, CentralCrc, LocalCrc, [](auto crc) { return crc ^ 1; }), "CRC error"},
        {"encrypted entry", BuildZip({File("media/a.txt", "new a"), EncryptedFile("secret.txt", "hidden")}),
         "secret.txt is encrypted; encrypted entries are refused"},
        {"directories nested past the path limit", BuildZip({File("media/a.txt", "new a"), Dir(deep)}),
         "File name too long"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        guide::SiteSettings settings;
        settings.ArchiveLimits = c.limits;
        // The limits reach the extractor through these shared settings, not through its arguments,
        // so they must be set before either form runs.
        guide::SiteSettings::Set(settings);
        for (auto form : {&ArchiveTest::FromStream, &ArchiveTest::FromFile}) {
            fs::remove_all(destination);
            fs::create_directories(destination / "media");
            // Gives the archive something to overwrite: an empty destination would show added
            // files but not a replaced one.
            WriteText(destination / "media/a.txt", "old a");
            std::string failure = FailureOf([&] { (this->*form)(c.bytes); });
            EXPECT_NE(failure.find(c.message), std::string::npos) << failure;
            EXPECT_EQ(Tree(destination), (Names{"media/", "media/a.txt"}));
            EXPECT_EQ(ReadText(destination / "media/a.txt"), "old a");
        }
    }
    // Puts the defaults back for the tests that follow. The EXPECT checks above do not leave the
    // test, so this also runs after one of them has failed.
    guide::SiteSettings::Set({});
}
