// Playing a 1280x720, 30 frames-a-second clip inside the guide, paced in real time at 60 guide
// frames a second, on the headless renderer (1080x1920 pixels, the video drawn 1035 pixels wide):
//   PlaybackFrame  the main thread's cost of a guide frame that shows a new video frame (taking
//                  it from the worker, swapping it into the picture, uploading and drawing it),
//                  as a share of the clip's 33.3 ms frame time
//   PlayerOnly     the same without drawing: the player's own part
//   WorkerDecode   the worker's decode + RGBA conversion per frame, flat out
//   FfmpegNull     `ffmpeg -f null` decoding the same clip, per frame (start-up taken out by
//                  timing a 1 s and a 4 s clip: (t4 - t1) / 90 frames), plain and converting to RGBA

#include "platform/gfx/SoftwareRenderer.h"
#include "platform/gfx/TextEngine.h"
#include "platform/media/AudioService.h"
#include "platform/media/VideoService.h"
#include "platform/media/ffmpeg/VideoDecoder.h"
#include "platform/sim/SimPlatform.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RawImage.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/TempDir.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

using namespace platform;
using Clock = std::chrono::steady_clock;

constexpr double GuideFrame = 1.0 / 60;
constexpr double VideoFrame = 1.0 / 30;

struct Clips {
    testing_support::TempDir Dir;
    Clips() {
        testing_support::MakeClip(Dir / "clip4.mp4", 1280, 720, 4.0);
        testing_support::MakeClip(Dir / "clip1.mp4", 1280, 720, 1.0);
    }
};

Clips& SharedClips() {
    static Clips clips;
    return clips;
}

enum class Drawing { On, Off };

void Playback(benchmark::State& state, Drawing drawing) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    auto& clips = SharedClips();
    SimPlatform sim;
    AudioService audio(*sim.Instance, MediaTiming::RealTime);
    VideoService videos(*sim.Instance, audio, MediaTiming::RealTime);
    TextEngine texts{GUIDE_SOURCE_DIR "/assets/fonts"};
    SoftwareRenderer renderer{1080, 1920};
    Canvas ui{Canvas::Options{}};
    ui.SetTextEngine(&texts);
    if (drawing == Drawing::On) {
        ui.SetRenderer(&renderer);
    }
    Element* element = ui.Root().AddChild("Video");
    element->SetSizeDelta({345, 194});
    auto* image = element->AddComponent<RawImage>();

    auto player = videos.CreatePlayer();
    bool fresh = false;
    auto onFrame = player->OnFrame([&] {
        fresh = true;
        element->MarkVisualDirty();
    });
    auto onEnd = player->OnEnded([&] { player->Play(); });
    player->Prepare(clips.Dir / "clip4.mp4");
    while (!player->IsPrepared()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        sim.RunFrames(1, GuideFrame);
        if (player->State() == VideoState::Failed) {
            state.SkipWithError(player->Error().c_str());
            return;
        }
    }
    image->SetPicture(player->Picture());
    player->Play();

    double withFrame = 0;
    double withoutFrame = 0;
    int framesWith = 0;
    int framesWithout = 0;
    auto next = Clock::now();
    for (auto _ : state) {
        next += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(GuideFrame));
        std::this_thread::sleep_until(next);
        fresh = false;
        const auto start = Clock::now();
        sim.RunFrames(1, GuideFrame);
        const double cost = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(cost);
        (fresh ? withFrame : withoutFrame) += cost;
        (fresh ? framesWith : framesWithout) += 1;
    }
    const double perVideoFrame = framesWith ? withFrame / framesWith : 0;
    state.counters["new_frame_ms"] = perVideoFrame * 1000;
    state.counters["other_ms"] = framesWithout ? withoutFrame / framesWithout * 1000 : 0;
    state.counters["budget_%"] = perVideoFrame / VideoFrame * 100;
    state.counters["video_fps"] = framesWith / (double(state.iterations()) * GuideFrame);
}

void PlaybackFrame(benchmark::State& state) {
    Playback(state, Drawing::On);
}
void PlayerOnly(benchmark::State& state) {
    Playback(state, Drawing::Off);
}
BENCHMARK(PlaybackFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(360);
BENCHMARK(PlayerOnly)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(360);

void WorkerDecode(benchmark::State& state) {
    auto& clips = SharedClips();
    int frames = 0;
    const auto start = Clock::now();
    for (auto _ : state) {
        ff::VideoDecoder decoder(clips.Dir / "clip4.mp4", {});
        ff::VideoFrame frame;
        while (decoder.TakeNext(frame)) {
            decoder.Recycle(std::move(frame.Rgba));
            ++frames;
        }
    }
    state.counters["frame_ms"] =
        std::chrono::duration<double, std::milli>(Clock::now() - start).count() / frames;
}
BENCHMARK(WorkerDecode)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

double TimeFfmpeg(const std::filesystem::path& clip, bool rgba) {
    std::vector<std::string> argv = {"ffmpeg", "-v", "error", "-threads", "4", "-i", clip.string(), "-an"};
    if (rgba) {
        argv.insert(argv.end(), {"-vf", "format=rgba"});
    }
    argv.insert(argv.end(), {"-f", "null", "-"});
    const auto start = Clock::now();
    testing_support::RunTool(argv);
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void FfmpegNull(benchmark::State& state) {
    auto& clips = SharedClips();
    const bool rgba = state.range(0) != 0;
    for (auto _ : state) {
        const double four = TimeFfmpeg(clips.Dir / "clip4.mp4", rgba);
        const double one = TimeFfmpeg(clips.Dir / "clip1.mp4", rgba);
        state.SetIterationTime(std::max(0.0, (four - one) / 90));
    }
}
BENCHMARK(FfmpegNull)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
