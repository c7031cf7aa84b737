/*
 * Tests reading an asset in the background, with a simulated platform whose assets folder is a
 * temporary one. Plain files cover the whole read and the failures, while named pipes let a test
 * decide when bytes arrive and when the data ends. WaitFor, IsDone, HasError and TakeBytes are
 * checked together in these states.
 */
#include "platform/storage/AssetFile.h"
#include "platform/sim/SimPlatform.h"
#include "tests/platform/storage/ZipReaderTestArchive.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using platform::AssetFile;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

struct AssetFileTest : ::testing::Test {
    testing_support::TempDir assets;
    // Must stay below assets, whose path it takes: members are built in declaration order.
    platform::SimPlatform sim{platform::SimOptions{.AssetsDir = assets.Path()}};
};

// Waits (up to a few seconds) until the reader has taken in the given number of bytes.
bool WaitForBytes(AssetFile& file, std::size_t count) {
    // 500 rounds of at most 10 ms give a limit of about 5 s.
    for (int i = 0; i < 500 && file.BytesRead() < count; ++i) {
        file.WaitFor(10ms);
    }
    return file.BytesRead() == count;
}

} // namespace

TEST_F(AssetFileTest, ReadsAPackagedFileWhole) {
    fs::create_directories(assets / "Projects/Velmorin");
    // 3145745 bytes, an odd size, so reading in even-sized blocks ends with a short one.
    std::string content = testing_support::RandomText(3 * 1024 * 1024 + 17, 11);
    testing_support::WriteText(assets / "Projects/Velmorin/update_full.zip", content);

    AssetFile file = AssetFile::Read("Projects/Velmorin/update_full.zip");
    ASSERT_TRUE(file.WaitFor(10s));
    EXPECT_TRUE(file.IsDone());
    EXPECT_FALSE(file.HasError());
    EXPECT_EQ(file.File(), assets / "Projects/Velmorin/update_full.zip");
    auto bytes = file.TakeBytes();
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), content);
}

TEST_F(AssetFileTest, AMissingOrUnreadableFileReportsAnError) {
    fs::create_directories(assets / "Projects/Velmorin");
    struct Case {
        const char* path;
        const char* message;
    };
    for (const Case& c :
         {Case{"Projects/Velmorin/update_full.zip", "No such file"}, Case{"Projects", "directory"}}) {
        SCOPED_TRACE(c.path);
        AssetFile file = AssetFile::Read(c.path);
        // True means that the read has ended, which a failed read has too.
        ASSERT_TRUE(file.WaitFor(10s));
        EXPECT_TRUE(file.HasError());
        EXPECT_FALSE(file.IsDone());
        EXPECT_NE(file.Error().find((assets / c.path).string()), std::string::npos) << file.Error();
        EXPECT_NE(file.Error().find(c.message), std::string::npos) << file.Error();
    }
}

TEST_F(AssetFileTest, WhenTheLimitPassesWhatArrivedIsHandedOver) {
    fs::path pipe = assets / "slow.zip";
    // A pipe reports its end only once the writer closes it, so it acts as a file that is slow to
    // arrive.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    AssetFile file = AssetFile::Read("slow.zip");
    int writer = ::open(pipe.c_str(), O_WRONLY); // waits for the reader to open its end
    ASSERT_GE(writer, 0);
    ASSERT_EQ(::write(writer, "partial", 7), 7);
    ASSERT_TRUE(WaitForBytes(file, 7));

    // The writer is still open, so the wait runs out with the read neither done nor failed.
    EXPECT_FALSE(file.WaitFor(50ms));
    EXPECT_FALSE(file.IsDone());
    EXPECT_FALSE(file.HasError());
    auto bytes = file.TakeBytes();
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "partial");
    ::close(writer);
}

TEST_F(AssetFileTest, AReadThatEndsLaterCompletes) {
    fs::path pipe = assets / "late.zip";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    AssetFile file = AssetFile::Read("late.zip");
    int writer = ::open(pipe.c_str(), O_WRONLY);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(::write(writer, "abc", 3), 3);
    ASSERT_TRUE(WaitForBytes(file, 3));
    // A wait that runs out must not cancel the read: the bytes written next still have to arrive
    // behind "abc".
    EXPECT_FALSE(file.WaitFor(20ms));
    ASSERT_EQ(::write(writer, "def", 3), 3);
    ::close(writer);
    ASSERT_TRUE(file.WaitFor(10s));
    EXPECT_TRUE(file.IsDone());
    auto bytes = file.TakeBytes();
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "abcdef");
}
