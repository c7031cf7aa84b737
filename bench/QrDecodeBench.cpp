// QR decoding of 1280x720 camera frames: ZXing-cpp as the scanner runs it, against zbarimg (zbar)
// on the same frames. zbarimg is one process over all frames; its start-up cost is taken out by
// also timing it on the first frame alone: per frame = (all - one) / (frames - 1).
// ScannerFrame is the frame loop's share: the scanner's Update when a new camera frame is due
// while a decode is asked for (the frame into the picture, a copy to the decoder's thread).

#include "platform/gfx/Picture.h"
#include "platform/gfx/PictureDecoder.h"
#include "platform/gfx/PictureEncoder.h"
#include "platform/media/DesktopCameraService.h"
#include "platform/media/zxing/BarcodeReader.h"
#include "platform/sim/SimPlatform.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/TempDir.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <random>
#include <thread>

namespace {

constexpr int FrameCount = 10;
constexpr int Width = 1280;
constexpr int Height = 720;

struct Corpus {
    testing_support::TempDir Dir;
    std::vector<std::filesystem::path> Files;
    std::vector<platform::MutablePicturePtr> Frames;
};

// Frames like a phone held at an exhibit: a grey wall with sensor noise (sigma 3 or 10 levels) and
// the code at some place and size.
Corpus& Frames(int sigma) {
    static std::map<int, Corpus*> corpora;
    Corpus*& corpus = corpora[sigma];
    if (!corpus) {
        auto* made = new Corpus;
        std::mt19937 random(7);
        std::normal_distribution<float> noise(0, float(sigma));
        for (int i = 0; i < FrameCount; ++i) {
            const auto code = made->Dir / ("code" + std::to_string(i) + ".png");
            testing_support::MakeQr(code, "exhibit-" + std::to_string(100 + i * 37), 6 + i % 4);
            auto picture = platform::PictureDecoder::DecodeFile(code);
            platform::Picture frame(Width, Height);
            const int left =
                100 + static_cast<int>(random() % static_cast<unsigned>(Width - picture->Width() - 200));
            const int top =
                40 + static_cast<int>(random() % static_cast<unsigned>(Height - picture->Height() - 80));
            for (int y = 0; y < Height; ++y) {
                for (int x = 0; x < Width; ++x) {
                    float value = 150 + 40 * float(x) / Width + noise(random);
                    const int cx = x - left;
                    const int cy = y - top;
                    if (cx >= 0 && cy >= 0 && cx < picture->Width() && cy < picture->Height()) {
                        value = picture->At(cx, cy).R < 128 ? 30 + noise(random) : 220 + noise(random);
                    }
                    const auto v = static_cast<uint8_t>(std::clamp(value, 0.f, 255.f));
                    frame.Set(x, y, {v, v, v, 255});
                }
            }
            const auto file = made->Dir / ("frame" + std::to_string(i) + ".png");
            platform::PictureEncoder::SavePng(frame, file);
            made->Files.push_back(file);
            made->Frames.push_back(std::make_shared<platform::Picture>(std::move(frame)));
        }
        corpus = made;
    }
    return *corpus;
}

void BM_ZxingDecode(benchmark::State& state) {
    auto& corpus = Frames(static_cast<int>(state.range(0)));
    size_t i = 0;
    int found = 0;
    for (auto _ : state) {
        const auto& frame = *corpus.Frames[i++ % corpus.Frames.size()];
        found += platform::zx::ReadBarcode(frame.Pixels().data(), Width, Height).has_value();
    }
    state.counters["found"] = benchmark::Counter(found, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ZxingDecode)->Arg(3)->Arg(10)->Unit(benchmark::kMillisecond);

// The same with reading the PNG, as zbarimg must.
void BM_ZxingFromPng(benchmark::State& state) {
    auto& corpus = Frames(static_cast<int>(state.range(0)));
    size_t i = 0;
    for (auto _ : state) {
        auto frame = platform::PictureDecoder::DecodeFile(corpus.Files[i++ % corpus.Files.size()]);
        benchmark::DoNotOptimize(platform::zx::ReadBarcode(frame->Pixels().data(), Width, Height));
    }
}
BENCHMARK(BM_ZxingFromPng)->Arg(3)->Arg(10)->Unit(benchmark::kMillisecond);

double TimeZbar(const std::vector<std::filesystem::path>& files) {
    std::vector<std::string> argv = {"zbarimg", "--nodbus", "-q", "--raw"};
    for (const auto& file : files) {
        argv.push_back(file.string());
    }
    const auto start = std::chrono::steady_clock::now();
    testing_support::RunTool(argv);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_ZbarimgPerFrame(benchmark::State& state) {
    auto& corpus = Frames(static_cast<int>(state.range(0)));
    const std::vector<std::filesystem::path> one = {corpus.Files.front()};
    for (auto _ : state) {
        const double all = TimeZbar(corpus.Files);
        const double single = TimeZbar(one);
        state.SetIterationTime(std::max(0.0, (all - single) / (FrameCount - 1)));
    }
}
BENCHMARK(BM_ZbarimgPerFrame)
    ->Arg(3)
    ->Arg(10)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

void BM_ScannerFrame(benchmark::State& state) {
    auto& corpus = Frames(3);
    platform::SimPlatform sim;
    platform::DesktopCameraService cameras(
        sim.Instance->Clock(),
        platform::CameraSetting::Parse("file:" + corpus.Dir.Path().string() + "/frames"));
    std::filesystem::create_directories(corpus.Dir / "frames");
    for (const auto& file : corpus.Files) {
        std::filesystem::copy_file(file, corpus.Dir / "frames" / file.filename(),
                                   std::filesystem::copy_options::overwrite_existing);
    }
    auto scanner = cameras.CreateScanner();
    scanner->StartCamera();
    while (!scanner->IsReady()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        scanner->Update();
    }
    platform::BarcodeScanner::DecodeCallback again;
    int found = 0;
    again = [&](const std::string&, const std::string&) {
        ++found;
        scanner->Decode(again);
    };
    scanner->Decode(again);
    for (auto _ : state) {
        state.PauseTiming();
        sim.Clock->Advance(0.1);                                    // the next frame is due
        std::this_thread::sleep_for(std::chrono::milliseconds(15)); // the decoder finishes the last one
        state.ResumeTiming();
        scanner->Update();
    }
    state.counters["found"] = found;
}
BENCHMARK(BM_ScannerFrame)->Unit(benchmark::kMillisecond)->Iterations(100);

} // namespace

BENCHMARK_MAIN();
