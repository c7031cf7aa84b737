/*
 * Checks the scanner that shows camera frames and reads barcodes from them, both over picture
 * files played on the simulated clock and through the desktop service with its real workers.
 * StartCamera opens the source, and Update, called after each platform frame, carries the work
 * forward, from readiness and new frames to decode results. A Decode request yields one result and
 * then ends. The last test covers the parsing of the camera setting.
 */
#include "platform/core/Platform.h"
#include "platform/media/DesktopCameraService.h"
#include "platform/media/SimCameraService.h"
#include "platform/sim/SimPlatform.h"
#include "tests/platform/media/CameraFrames.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using platform::BarcodeScanner;
using platform::CameraPermission;
using platform::CameraSetting;
using testing_support::TempDir;

CameraSetting Pictures(const std::filesystem::path& path) {
    return CameraSetting::Parse("file:" + path.string());
}

class BarcodeScannerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        files = new TempDir;
        testing_support::MakeQr(*files / "qr7.png", "7");
        std::filesystem::create_directories(*files / "walk");
        // The prefixes a- and b- put the wall before the code, an order the first test depends on;
        // an empty second path draws no code.
        media_test::WriteFrame(*files / "walk/a-wall.png", {});
        media_test::WriteFrame(*files / "walk/b-code.png", *files / "qr7.png");
        std::filesystem::create_directories(*files / "still");
        media_test::WriteFrame(*files / "still/code.png", *files / "qr7.png");
        std::filesystem::create_directories(*files / "empty");
    }
    static void TearDownTestSuite() {
        delete files;
        files = nullptr;
    }

    // Frames of the simulated platform with the scanner's update in each.
    void Run(BarcodeScanner& scanner, int frames) {
        // Time moves before each update, so an update sees the clock already advanced and can find
        // a frame due.
        for (int i = 0; i < frames; ++i) {
            sim.RunFrames(1);
            scanner.Update();
        }
    }

    // Real-time frames until the condition holds (a bounded number).
    template <typename Condition> bool RunUntil(BarcodeScanner& scanner, Condition condition) {
        // Up to 20 seconds; the short sleep leaves real workers time to finish between frames.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!condition() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(4));
            sim.RunFrames(1);
            scanner.Update();
        }
        // Asked once more after the loop, so a condition met by the very last update still counts.
        return condition();
    }

    static TempDir* files;
    platform::SimPlatform sim;
};

TempDir* BarcodeScannerTest::files = nullptr;

TEST_F(BarcodeScannerTest, ShowsTheFramesAndCallsBackOnceWithTheFirstCode) {
    platform::SimCameraService cameras(sim.Instance->Clock(), Pictures(*files / "walk"));
    ASSERT_TRUE(cameras.HasDevice());
    ASSERT_TRUE(cameras.HasPermission());
    auto scanner = cameras.CreateScanner();
    int ready = 0;
    int frames = 0;
    auto readySubscription = scanner->OnReady([&] { ++ready; });
    auto frameSubscription = scanner->OnFrame([&] { ++frames; });
    scanner->StartCamera();
    Run(*scanner, 1);
    ASSERT_EQ(ready, 1) << "simulated cameras are ready at the first update";
    ASSERT_TRUE(scanner->Picture());
    EXPECT_EQ(scanner->Picture()->Width(), 1280);
    EXPECT_EQ(scanner->Height(), 720);
    EXPECT_EQ(scanner->Picture()->At(10, 10), (platform::Rgba8{255, 255, 255, 255}))
        << "the wall comes first";

    std::vector<std::pair<std::string, std::string>> found;
    scanner->Decode(
        [&](const std::string& format, const std::string& text) { found.emplace_back(format, text); });
    // With the first update this makes four, still inside the 0.1 seconds of the wall; the four
    // after it reach the picture with the code.
    Run(*scanner, 3);
    EXPECT_TRUE(found.empty()) << "the wall holds no code";
    Run(*scanner, 4); // the code comes at 0.1 s
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0], (std::pair<std::string, std::string>{"QR_CODE", "7"}));
    EXPECT_FALSE(scanner->IsDecoding());
    Run(*scanner, 30);
    EXPECT_EQ(found.size(), 1u) << "one result per request";
    EXPECT_EQ(ready, 1);
    EXPECT_GE(frames, 4) << "ten frames a second";
}

TEST_F(BarcodeScannerTest, StoppedOrReplacedRequestsAreNotCalled) {
    platform::SimCameraService cameras(sim.Instance->Clock(), Pictures(*files / "still"));
    auto scanner = cameras.CreateScanner();
    scanner->StartCamera();
    Run(*scanner, 1);
    int first = 0;
    int second = 0;
    scanner->Decode([&](const std::string&, const std::string&) { ++first; });
    // Stopped before any update has run, so the request is dropped without a call. The second half
    // shows that 20 updates are enough for an answer, which gives the zero its meaning.
    scanner->StopDecoding();
    Run(*scanner, 20);
    EXPECT_EQ(first, 0);

    scanner->Decode([&](const std::string&, const std::string&) { ++first; });
    // The second request takes the place of the first instead of queuing behind it.
    scanner->Decode([&](const std::string&, const std::string&) { ++second; });
    Run(*scanner, 20);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

TEST_F(BarcodeScannerTest, PermissionAnswersOfTheSimulatedCamera) {
    platform::SimCameraService cameras(sim.Instance->Clock(), Pictures(*files / "still"),
                                       CameraPermission::GrantedWhenAsked);
    EXPECT_FALSE(cameras.HasPermission());
    cameras.RequestPermission();
    EXPECT_TRUE(cameras.HasPermission());
    cameras.SetPermission(CameraPermission::Denied);
    // Asking can't lift a denial, but it is still counted, which makes two requests.
    cameras.RequestPermission();
    EXPECT_FALSE(cameras.HasPermission());
    EXPECT_EQ(cameras.PermissionRequests(), 2);

    platform::SimCameraService none(sim.Instance->Clock(), CameraSetting::Parse(""));
    EXPECT_FALSE(none.HasDevice()) << "headless runs never use a device";
    EXPECT_FALSE(none.HasPermission());
}

TEST_F(BarcodeScannerTest, MissingCamerasFailWithTheReason) {
    const std::string none = "no camera is configured";
    const std::string emptyFolder = "no PNG or JPEG picture at " + (*files / "empty").string();
    struct Case {
        std::string Setting;
        bool Device;
        std::string Reason;
    };
    // The /dev/null row counts as having a device and fails only once the camera is started. The
    // last row names no source, so the search goes to the folder given as the service's third
    // argument, which is empty here.
    const std::vector<Case> cases = {
        {"none", false, none},
        {"file:" + (*files / "empty").string(), false, emptyFolder},
        {"file:" + (*files / "missing.png").string(), false, "no PNG or JPEG picture at"},
        {"/dev/null", true, "/dev/null is not a video device"},
        {"", false, "no camera device in " + (*files / "empty").string()},
    };
    for (const auto& c : cases) {
        platform::DesktopCameraService cameras(sim.Instance->Clock(), CameraSetting::Parse(c.Setting),
                                               *files / "empty");
        EXPECT_EQ(cameras.HasDevice(), c.Device) << c.Setting;
        EXPECT_FALSE(cameras.HasPermission()) << c.Setting;
        auto scanner = cameras.CreateScanner();
        std::string reason;
        auto subscription = scanner->OnFailed([&](const std::string& why) { reason = why; });
        // Started even without a device or permission: the failure has to arrive through OnFailed,
        // with a reason, and not as an exception.
        scanner->StartCamera();
        EXPECT_TRUE(RunUntil(*scanner, [&] { return !reason.empty(); })) << c.Setting;
        EXPECT_NE(reason.find(c.Reason), std::string::npos) << c.Setting << ": " << reason;
        EXPECT_FALSE(scanner->IsReady());
    }
}

// The desktop's timing: workers finish when they finish; stopping never waits for more than the
// decode under way, and the camera opens again afterwards.
TEST_F(BarcodeScannerTest, StoppingWhileADecodeRunsReleasesTheCamera) {
    platform::DesktopCameraService cameras(sim.Instance->Clock(), Pictures(*files / "still"));
    ASSERT_TRUE(cameras.HasPermission());
    auto scanner = cameras.CreateScanner();
    // Two rounds stop in the middle of the work and start again; the third lets the decode finish,
    // which shows that the camera could be opened after both stops.
    for (int round = 0; round < 3; ++round) {
        scanner->StartCamera();
        ASSERT_TRUE(RunUntil(*scanner, [&] { return scanner->IsReady(); }));
        std::string text;
        // The callback writes to a variable of this round, so the request must be over when the
        // round ends: Stop drops it, or its answer completes it.
        scanner->Decode([&](const std::string&, const std::string& decoded) { text = decoded; });
        if (round < 2) {
            sim.RunFrames(6);  // a new frame is due
            scanner->Update(); // hands it to the decoder; a quick worker may already have answered
            const std::string answered = text;
            scanner->Stop();
            EXPECT_FALSE(scanner->IsReady());
            std::this_thread::sleep_for(std::chrono::milliseconds(20)); // the decode under way ends
            // A result that arrived after the stop would be delivered here.
            scanner->Update();
            EXPECT_EQ(text, answered) << "no answer after the stop";
        } else {
            EXPECT_TRUE(RunUntil(*scanner, [&] { return !text.empty(); }));
            EXPECT_EQ(text, "7");
        }
    }
    scanner->StartCamera();
    // No update runs between start and destruction, so the scanner has to give up an opening that
    // nobody has waited for.
    scanner.reset(); // while the camera opens
}

TEST(CameraSettingTest, ParsesTheSetting) {
    using Kind = CameraSetting::Kind;
    const std::vector<std::tuple<std::string, Kind, std::string>> cases = {
        {"", Kind::FirstDevice, ""},
        {"auto", Kind::FirstDevice, ""},
        {"none", Kind::None, ""},
        {"file:/tmp/codes", Kind::Pictures, "/tmp/codes"},
        {"/dev/video2", Kind::Device, "/dev/video2"},
    };
    for (const auto& [text, kind, path] : cases) {
        // The file: prefix is cut off the path, while a device path is kept whole; an empty text
        // and auto mean the same.
        const auto setting = CameraSetting::Parse(text);
        EXPECT_EQ(setting.Source, kind) << text;
        EXPECT_EQ(setting.Path, path) << text;
    }
}

} // namespace
