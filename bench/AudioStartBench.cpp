// Start latency of the audio guide's player: from Play() to the moment the first mixed buffer
// holding the clip is handed to the audio device (SDL_mixer's post-mix point). The peer is the
// bare library call, Mix_PlayMusic on the same loaded music and device, measured the same way.
// The audio device is SDL's dummy driver at the desktop's timing (the machine has no sound card);
// it takes a 1024-sample buffer every 21.3 ms, like a card with that buffer size.

#include "platform/media/AudioService.h"
#include "platform/media/sdl/MixerClip.h"
#include "platform/media/sdl/MixerDevice.h"
#include "platform/sim/SimPlatform.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/TempDir.h"

#include <SDL_mixer.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

struct Setup {
    Setup() {
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        testing_support::MakeTone(dir / "tone.mp3", 5.0);
        audio = std::make_unique<platform::AudioService>(*sim.Instance, platform::MediaTiming::RealTime);
        player = audio->Output();
        auto load = audio->Load(dir / "tone.mp3");
        while (!load->Done()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            sim.RunFrames(1);
        }
        clip = load->Clip();
        player->SetClip(clip);
    }
    testing_support::TempDir dir;
    platform::SimPlatform sim;
    std::unique_ptr<platform::AudioService> audio;
    platform::AudioPlayer* player = nullptr;
    platform::AudioClipPtr clip;
};

Setup& Shared() {
    static Setup setup;
    return setup;
}

// Waits for the device to take the first buffer with the music; the time from start to it.
double WaitForFirstSample(platform::sdl::MixerDevice& device, Clock::time_point start) {
    while (!device.StartTime()) {
        std::this_thread::yield();
    }
    return std::chrono::duration<double>(*device.StartTime() - start).count();
}

void BM_PlayerStart(benchmark::State& state) {
    auto& setup = Shared();
    auto device = setup.audio->Device();
    for (auto _ : state) {
        setup.player->Stop();
        std::this_thread::sleep_for(std::chrono::milliseconds(7)); // spread the calls over the buffer cycle
        device->WatchForStart();
        const auto start = Clock::now();
        setup.player->Play();
        state.SetIterationTime(WaitForFirstSample(*device, start));
    }
    setup.player->Stop();
}
BENCHMARK(BM_PlayerStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(60);

void BM_MixPlayMusic(benchmark::State& state) {
    auto& setup = Shared();
    auto device = setup.audio->Device();
    auto* music = static_cast<platform::sdl::MixerClip&>(*setup.clip).Music();
    for (auto _ : state) {
        Mix_HaltMusic();
        std::this_thread::sleep_for(std::chrono::milliseconds(7));
        device->WatchForStart();
        const auto start = Clock::now();
        Mix_PlayMusic(music, 1);
        state.SetIterationTime(WaitForFirstSample(*device, start));
    }
    Mix_HaltMusic();
}
BENCHMARK(BM_MixPlayMusic)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(60);

// The load that comes before the start: reading and checking the file on the worker.
void BM_Load(benchmark::State& state) {
    auto& setup = Shared();
    for (auto _ : state) {
        auto load = setup.audio->Load(setup.dir / "tone.mp3");
        while (!load->Done()) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            setup.sim.RunFrames(1);
        }
        benchmark::DoNotOptimize(load->Clip());
    }
}
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

BENCHMARK_MAIN();
