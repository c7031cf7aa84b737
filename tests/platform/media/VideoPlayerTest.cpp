/*
 * Plays a generated one-second clip through VideoService and checks states, events, position and
 * pictures. In simulated timing the clock moves only when a test runs frames, so positions and
 * frame counts can be compared exactly; the real-time test sleeps between frames instead, to give
 * the worker time. The clip and its reference pictures are made once and shared by the tests
 * through a static folder. The last test drives the decoder directly, without a player or a clock.
 */
#include "platform/gfx/PictureDecoder.h"
#include "platform/media/AudioService.h"
#include "platform/media/VideoService.h"
#include "platform/media/ffmpeg/VideoDecoder.h"
#include "platform/sim/SimPlatform.h"
#include "tests/platform/media/CameraFrames.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

using platform::MediaTiming;
using platform::VideoState;
using testing_support::RunTool;
using testing_support::TempDir;

// Both pictures must have the same size: the shared helper walks the pixels of a and reads b at
// the same indexes.
double MeanDifference(const platform::Picture& a, const platform::Picture& b) {
    return media_test::MeanDifference(a.Pixels(), b.Pixels());
}

class VideoPlayerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        files = new TempDir;
        testing_support::MakeClip(*files / "clip.mp4", 320, 240, 1.0);
        // ffmpeg's own pictures of frames 0 and 15 (0.5 s), to compare with what the player shows.
        for (int n : {0, 15}) {
            // A comma separates filters in an ffmpeg filter graph, so the one inside eq() needs a
            // backslash. For n = 15 the filter reads select=eq(n\,15), which counts from zero and
            // so picks the sixteenth frame.
            RunTool({"ffmpeg", "-v", "error", "-y", "-i", (*files / "clip.mp4").string(), "-vf",
                     "select=eq(n\\," + std::to_string(n) + ")", "-frames:v", "1",
                     (*files / ("frame" + std::to_string(n) + ".png")).string()});
        }
    }
    static void TearDownTestSuite() {
        delete files;
        files = nullptr;
    }

    // A pointer, so that the folder is made in SetUpTestSuite and removed in TearDownTestSuite
    // rather than at the start and end of the program. Tests also write their own files here and
    // must not overwrite clip.mp4 or the frame pictures.
    static TempDir* files;
    platform::SimPlatform sim;
    // Built from sim.Instance, so it must stay declared after sim; members are destroyed in
    // reverse order.
    platform::AudioService audio{*sim.Instance, MediaTiming::Simulated};
};

TempDir* VideoPlayerTest::files = nullptr;

TEST_F(VideoPlayerTest, ShowsTheFirstFrameThenPlaysAtTheVideosRateToTheEnd) {
    platform::VideoService videos(*sim.Instance, audio, MediaTiming::Simulated);
    auto player = videos.CreatePlayer();
    // The callbacks hold references to these counters, so they are declared before the
    // subscriptions and outlive them.
    int prepared = 0;
    int frames = 0;
    int ended = 0;
    auto s1 = player->OnPrepared([&] { ++prepared; });
    auto s2 = player->OnFrame([&] { ++frames; });
    auto s3 = player->OnEnded([&] { ++ended; });

    player->Prepare(*files / "clip.mp4");
    // Prepare returns before the file is ready; the result is taken over when a frame runs.
    EXPECT_EQ(player->State(), VideoState::Preparing);
    sim.RunFrames(1);
    ASSERT_EQ(player->State(), VideoState::Prepared) << player->Error();
    EXPECT_EQ(prepared, 1);
    EXPECT_EQ(player->Width(), 320);
    EXPECT_EQ(player->Height(), 240);
    EXPECT_NEAR(player->Length(), 1.0, 0.05);
    ASSERT_TRUE(player->Picture());
    EXPECT_LT(
        MeanDifference(*player->Picture(), *platform::PictureDecoder::DecodeFile(*files / "frame0.png")),
        3.0);

    sim.RunSeconds(0.3);
    // The one frame counted so far is the first picture, shown by preparing.
    EXPECT_EQ(frames, 1) << "nothing moves before Play";
    player->Play();
    sim.RunSeconds(0.5);
    EXPECT_NEAR(player->Position(), 0.5, 1e-6);
    // At 30 frames a second, 0.5 s brings 15 more frames to the first one: 1 + 15 = 16. The
    // picture on show is then the one with index 15.
    EXPECT_EQ(frames, 16);
    const auto frame15 = platform::PictureDecoder::DecodeFile(*files / "frame15.png");
    EXPECT_LT(MeanDifference(*player->Picture(), *frame15), 3.0);

    player->Pause();
    sim.RunSeconds(0.5);
    EXPECT_EQ(frames, 16);
    EXPECT_NEAR(player->Position(), 0.5, 1e-6);
    player->Play();
    // 0.5 s played before the pause and 0.6 s now make 1.1 s, past the end of the clip. The
    // remaining 14 frames bring the count from 16 to 30.
    sim.RunSeconds(0.6);
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_EQ(frames, 30);

    player->Play(); // from the start again
    sim.RunSeconds(0.1);
    // About three frames have passed since the restart, so the picture is only near frame 0; hence
    // the limit of 20 where exact frames get 3.
    EXPECT_LT(
        MeanDifference(*player->Picture(), *platform::PictureDecoder::DecodeFile(*files / "frame0.png")),
        20.0);
    EXPECT_TRUE(player->IsPlaying());
}

TEST_F(VideoPlayerTest, PlayAskedBeforePreparedStartsWhenPrepared) {
    platform::VideoService videos(*sim.Instance, audio, MediaTiming::Simulated);
    auto player = videos.CreatePlayer();
    player->Prepare(*files / "clip.mp4");
    // Asked while the state is still Preparing; the player has to remember it, as Play is not
    // called again.
    player->Play();
    sim.RunFrames(1);
    EXPECT_TRUE(player->IsPlaying());
}

TEST_F(VideoPlayerTest, FilesThatDoNotDecodeFailWithTheirReason) {
    const std::string clip = testing_support::ReadBytes(*files / "clip.mp4");
    std::string noise(30000, '\0');
    for (size_t i = 0; i < noise.size(); ++i) {
        // The bytes depend on i alone, so a failing run can be repeated with the same file.
        noise[i] = static_cast<char>((i * 2654435761u) >> 13);
    }
    testing_support::MakeTone(*files / "sound-only.mp4", 0.5);
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"empty.mp4", ""},
        {"noise.mp4", noise},
        {"cut.mp4", clip.substr(0, clip.size() / 2)},
        {"header-then-noise.mp4", clip.substr(0, 64) + noise},
    };
    for (const auto& [name, bytes] : cases) {
        testing_support::WriteBytes(*files / name, bytes);
    }
    platform::VideoService videos(*sim.Instance, audio, MediaTiming::Simulated);
    // The first four names were written from the cases above and sound-only.mp4 by MakeTone, which
    // leaves it without a picture to show; missing.mp4 is never written.
    for (const std::string name :
         {"empty.mp4", "noise.mp4", "cut.mp4", "header-then-noise.mp4", "sound-only.mp4", "missing.mp4"}) {
        auto player = videos.CreatePlayer();
        player->Prepare(*files / name);
        // Play is asked here as well, so that a failed preparation must also drop the start that
        // waits for it.
        player->Play();
        sim.RunFrames(2);
        EXPECT_EQ(player->State(), VideoState::Failed) << name;
        EXPECT_NE(player->Error().find(name), std::string::npos) << name << ": " << player->Error();
        EXPECT_FALSE(player->IsPlaying()) << name;
        EXPECT_FALSE(player->Picture()) << name;
    }
}

// The desktop's timing: frames are taken when the worker has them, and a player goes at once
// however far its worker is.
TEST_F(VideoPlayerTest, RealTimePlayersPlayAndStopAnywhere) {
    platform::VideoService videos(*sim.Instance, audio, MediaTiming::RealTime);
    auto player = videos.CreatePlayer();
    int ended = 0;
    auto subscription = player->OnEnded([&] { ++ended; });
    player->Prepare(*files / "clip.mp4");
    // One deadline serves both loops: preparing and playing together get 20 s of real time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!player->IsPrepared() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        sim.RunFrames(1);
    }
    ASSERT_TRUE(player->IsPrepared()) << player->Error();
    player->Play();
    while (ended == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        sim.RunFrames(1);
    }
    EXPECT_EQ(ended, 1);

    for (int cut : {0, 1, 5}) { // while opening, just prepared, mid-play
        auto other = videos.CreatePlayer();
        other->Prepare(*files / "clip.mp4");
        other->Play();
        sim.RunFrames(cut);
        // Destroys the player while its service lives on. Nothing is compared afterwards; the test
        // is that this neither crashes nor hangs.
        other.reset();
    }
}

// The sound comes out of the decoder at the device's format, about as long as the video.
TEST_F(VideoPlayerTest, TheSoundIsDecodedIntoTheStream) {
    auto stream = std::make_shared<platform::sdl::PcmStream>(48000 * 2 * 2);
    platform::ff::VideoDecoder decoder(*files / "clip.mp4", {stream, 48000, 2});
    platform::ff::VideoFrame frame;
    int frames = 0;
    // TakeNext fills the same frame object again and again and returns false at the end of the
    // video.
    while (decoder.TakeNext(frame)) {
        ++frames;
    }
    EXPECT_EQ(frames, 30);
    // One second holds 48000 * 2 = 96000 samples over both channels, so the quotient is the length
    // in seconds; 86400 to 105600 samples would pass.
    EXPECT_NEAR(double(stream->Buffered()) / (48000 * 2), 1.0, 0.1);
}

} // namespace
