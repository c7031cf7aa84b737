/*
 * Checks loading and playback of audio clips with generated MP3 tones. Load returns a handle that
 * becomes Done as frames run and then holds a clip or an error; the clip goes to the player from
 * Output, whose state, position and end callback the tests follow. Under simulated timing the
 * position moves with the simulated clock and can be compared almost exactly, while the last test
 * uses real time and accepts wide ranges.
 */
#include "platform/media/AudioService.h"
#include "platform/core/Log.h"
#include "platform/sim/SimPlatform.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

using platform::AudioService;
using platform::MediaTiming;
using platform::PlaybackState;
using testing_support::TempDir;

class AudioServiceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        files = new TempDir;
        testing_support::MakeTone(*files / "tone3.mp3", 3.0);
        testing_support::MakeTone(*files / "tone05.mp3", 0.5);
    }
    static void TearDownTestSuite() {
        delete files;
        files = nullptr;
    }

    // Runs frames until the load is done (a bounded number).
    platform::AudioClipPtr LoadNow(AudioService& audio, const std::filesystem::path& file,
                                   std::string* error = nullptr) {
        auto load = audio.Load(file);
        // At most 2000 rounds with 5 ms of sleep, about 10 seconds, give a real-time load the time
        // it needs. A simulated load is done after the first frame and never sleeps.
        for (int i = 0; i < 2000 && !load->Done(); ++i) {
            sim.RunFrames(1);
            if (!load->Done()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }
        EXPECT_TRUE(load->Done());
        if (error) {
            *error = load->Error();
        }
        return load->Clip();
    }

    static TempDir* files;
    platform::SimPlatform sim;
};

TempDir* AudioServiceTest::files = nullptr;

TEST_F(AudioServiceTest, SimulatedPlaybackFollowsTheClockToTheEnd) {
    AudioService audio(*sim.Instance, MediaTiming::Simulated);
    auto* player = audio.Output();
    ASSERT_NE(player, nullptr);

    auto load = audio.Load(*files / "tone3.mp3");
    EXPECT_FALSE(load->Done());
    sim.RunFrames(1);
    ASSERT_TRUE(load->Done()) << "simulated loads are due at the next frame";
    ASSERT_TRUE(load->Clip()) << load->Error();
    // An MP3 stream is made of whole frames, so the decoded length can differ a little from the 3
    // seconds asked for.
    EXPECT_NEAR(load->Clip()->Length(), 3.0, 0.1);

    int ended = 0;
    // The subscription is kept in a variable for as long as reports are wanted, and the counter is
    // declared before it so that it outlives the callback.
    auto subscription = player->OnEnded([&] { ++ended; });
    player->SetClip(load->Clip());
    player->Play();
    sim.RunSeconds(1.0);
    EXPECT_NEAR(player->Position(), 1.0, 1e-6);

    player->Pause();
    sim.RunSeconds(0.5);
    EXPECT_EQ(player->State(), PlaybackState::Paused);
    EXPECT_NEAR(player->Position(), 1.0, 1e-6);

    player->Seek(-2); // clamped to the start
    EXPECT_EQ(player->Position(), 0);
    player->Seek(2.5);
    player->Play();
    sim.RunSeconds(0.25);
    EXPECT_NEAR(player->Position(), 2.75, 1e-6);
    EXPECT_EQ(ended, 0);

    // 2.75 + 1.0 runs past the end, which must be reported once and leave the position exactly at
    // the length.
    sim.RunSeconds(1.0);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(player->State(), PlaybackState::Ended);
    EXPECT_EQ(player->Position(), player->Length());

    // Seeking back from the end plays from there; playing after the end starts over.
    player->Seek(player->Length() - 1.0);
    player->Play();
    sim.RunSeconds(0.5);
    EXPECT_NEAR(player->Position(), player->Length() - 0.5, 1e-6);
    sim.RunSeconds(1.0);
    EXPECT_EQ(ended, 2);
    player->Play();
    EXPECT_EQ(player->Position(), 0);
    EXPECT_TRUE(player->IsPlaying());
}

TEST_F(AudioServiceTest, StopAndNewClipsDoNotReportAnEnd) {
    AudioService audio(*sim.Instance, MediaTiming::Simulated);
    auto* player = audio.Output();
    ASSERT_NE(player, nullptr);
    int ended = 0;
    auto subscription = player->OnEnded([&] { ++ended; });
    auto clip = LoadNow(audio, *files / "tone05.mp3");
    ASSERT_TRUE(clip);

    player->SetClip(clip);
    player->Play();
    sim.RunSeconds(0.2);
    player->Stop();
    EXPECT_EQ(player->State(), PlaybackState::Stopped);
    EXPECT_EQ(player->Position(), 0);
    sim.RunSeconds(1.0);

    player->Play();
    sim.RunSeconds(0.2);
    // LoadNow runs a frame while the old clip is still playing. Only about 0.2 of its 0.5 seconds
    // are used, so it can't reach its end by itself before it is replaced.
    player->SetClip(LoadNow(audio, *files / "tone3.mp3"));
    EXPECT_EQ(player->Position(), 0);
    EXPECT_FALSE(player->IsPlaying());
    sim.RunSeconds(1.0);
    EXPECT_EQ(ended, 0);

    player->SetVolume(0.2f);
    EXPECT_FLOAT_EQ(player->Volume(), 0.2f);
    player->SetVolume(7);
    EXPECT_FLOAT_EQ(player->Volume(), 1);
    player->SetClip(nullptr);
    player->Play();
    EXPECT_EQ(player->Length(), 0);
    EXPECT_FALSE(player->IsPlaying());
}

TEST_F(AudioServiceTest, FilesThatDoNotDecodeFailWithTheirReason) {
    const std::string mp3 = testing_support::ReadBytes(*files / "tone3.mp3");
    struct Case {
        const char* Name;
        std::string Bytes;
    };
    std::string noise(20000, '\0');
    for (size_t i = 0; i < noise.size(); ++i) {
        // Repeatable noise with values from 0 to 250. The byte 0xFF, with which every MPEG audio
        // frame header starts, never occurs, so no frame can be found by chance.
        noise[i] = static_cast<char>((i * 7919u + 13u) % 251u);
    }
    // The tag case passes its length, 10, explicitly, because the literal holds zero bytes at
    // which a plain C string would end.
    const std::vector<Case> cases = {
        {"empty.mp3", ""},
        {"noise.mp3", noise},
        {"truncated.mp3", mp3.substr(0, 100)},
        {"tag-then-noise.mp3", std::string("ID3\x03\x00\x00\x00\x00\x00\x00", 10) + noise},
        {"text.mp3", "this is not audio at all\n"},
    };
    AudioService audio(*sim.Instance, MediaTiming::Simulated);
    for (const auto& c : cases) {
        testing_support::WriteBytes(*files / c.Name, c.Bytes);
        std::string error;
        EXPECT_FALSE(LoadNow(audio, *files / c.Name, &error)) << c.Name;
        EXPECT_NE(error.find(c.Name), std::string::npos) << c.Name << ": " << error;
    }
    std::string error;
    EXPECT_FALSE(LoadNow(audio, *files / "missing.mp3", &error));
    EXPECT_NE(error.find("missing.mp3"), std::string::npos) << error;
}

// The desktop's timing: the decoder's positions in real time, on SDL's dummy driver here.
TEST_F(AudioServiceTest, RealTimePositionsComeFromTheDecoder) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    // Created after the variable is set, since SDL chooses its driver when audio is initialised.
    AudioService audio(*sim.Instance, MediaTiming::RealTime);
    auto* player = audio.Output();
    ASSERT_NE(player, nullptr);
    int ended = 0;
    auto subscription = player->OnEnded([&] { ++ended; });

    player->SetClip(LoadNow(audio, *files / "tone3.mp3"));
    player->Play();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // No frame has run since Play, so the position has to advance without the simulated clock.
    const double position = player->Position();
    EXPECT_GT(position, 0.05);
    EXPECT_LT(position, 2.9);

    player->SetClip(LoadNow(audio, *files / "tone05.mp3"));
    player->Play();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The deadline turns a missing end report into a failed expectation instead of an endless
    // wait.
    while (ended == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        sim.RunFrames(1);
    }
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(player->State(), PlaybackState::Ended);
    ::unsetenv("SDL_AUDIODRIVER");
}

} // namespace
