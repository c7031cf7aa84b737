// Start latency of the audio guide window: from the tap on a POI's audio button (the window's
// Player, which the page's button calls) to the moment the first mixed buffer holding the clip is
// handed to the audio device. The guide runs headless at 60 frames a second in real time, on SDL's
// dummy driver at the desktop's timing (the machine has no sound card).
//   Player             what the visitor gets: the window fades in and the clip starts once the
//                      fade has ended (a wait of 0.5 s by design)
//   LoadAndPlay        the window's own load and start, without the fade
//   ServiceLoadAndPlay the peer: the platform audio service's load, polled once a frame, then
//                      SetClip and Play on the same player, file and frame pacing

#include "app/settings/AppSettings.h"
#include "app/views/ProjectAudioGuideController.h"
#include "platform/media/AudioPlayer.h"
#include "platform/media/Media.h"
#include "platform/media/sdl/MixerDevice.h"
#include "tests/support/GuideDevice.h"
#include "tests/support/MediaFixtures.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto FramePeriod = std::chrono::microseconds(16667);

struct Guide {
    Guide() {
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        device.Start({.AppId = "hu.tarvesta.ostrevanabbey",
                      .Prepare = testing_support::GuideDevice::Returning,
                      .Media = platform::MediaTiming::RealTime});
        device.Wait(2);
        window = device.Shell().AudioGuideController;
        const std::string folder = guide::AppSettings::Path("", &*device.Shell().SelectedProject);
        std::filesystem::create_directories(folder + "/bench");
        testing_support::MakeTone(folder + "/bench/tone.mp3", 20);
        file = folder + "/bench/tone.mp3";
        poi.Id = 1;
        poi.Name = "Tone";
        poi.Codename = "1";
        poi.AudioGuideFile = "bench/tone.mp3";
        window->SetTourMode(true); // a second tap restarts rather than closes
    }
    // Runs frames at the frame rate until the device has taken the first buffer of the clip.
    double FramesUntilFirstSample(Clock::time_point start) {
        auto mixer = platform::Media::Current().Audio().Device();
        auto next = start;
        while (!mixer->StartTime()) {
            next += FramePeriod;
            std::this_thread::sleep_until(next);
            device.H().RunFrames(1);
        }
        return std::chrono::duration<double>(*mixer->StartTime() - start).count();
    }
    void Measure(benchmark::State& state, const std::function<void()>& tap) {
        auto mixer = platform::Media::Current().Audio().Device();
        for (auto _ : state) {
            if (auto* out = platform::Media::Current().Audio().Output()) {
                out->Stop();
            }
            device.H().RunFrames(2);
            std::this_thread::sleep_for(
                std::chrono::milliseconds(7)); // spread the taps over the buffer cycle
            mixer->WatchForStart();
            const auto start = Clock::now();
            tap();
            state.SetIterationTime(FramesUntilFirstSample(start));
        }
    }

    testing_support::GuideDevice device;
    guide::ProjectAudioGuideController* window = nullptr;
    guide::POIDataRow poi;
    std::string file;
};

Guide& Shared() {
    static Guide guide;
    return guide;
}

void BM_Player(benchmark::State& state) {
    auto& g = Shared();
    g.Measure(state, [&] { g.device.Shell().StartSequence(g.window->Player(&g.poi)); });
}
BENCHMARK(BM_Player)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

void BM_LoadAndPlay(benchmark::State& state) {
    auto& g = Shared();
    g.Measure(state, [&] { g.device.Shell().StartSequence(g.window->LoadAndPlay(g.poi, false)); });
}
BENCHMARK(BM_LoadAndPlay)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_ServiceLoadAndPlay(benchmark::State& state) {
    auto& g = Shared();
    auto sequence = [](Guide* g) -> platform::Sequence {
        auto& audio = platform::Media::Current().Audio();
        auto load = audio.Load(g->file);
        auto done = [load] { return load->Done(); };
        co_await platform::WaitUntil(done);
        audio.Output()->SetClip(load->Clip());
        audio.Output()->Play();
    };
    g.Measure(state, [&] { g.device.Shell().StartSequence(sequence(&g)); });
}
BENCHMARK(BM_ServiceLoadAndPlay)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

} // namespace

BENCHMARK_MAIN();
