// Picture decoding against the command-line decoders of the same libraries, in one run:
// djpeg (libjpeg-turbo), pngtopnm (netpbm on libpng) and dwebp (libwebp). Each peer is timed as a
// loop of processes writing to /dev/null; spawning `true` the same number of times gives the
// process cost, which the summary subtracts. Our side decodes the same files in process with
// PictureDecoder::DecodeFile (read + decode + RGBA).

#include "bench/ChildProcess.h"
#include "platform/gfx/Picture.h"
#include "platform/gfx/PictureDecoder.h"
#include "platform/gfx/PictureEncoder.h"
#include "tests/support/TempDir.h"

#include <benchmark/benchmark.h>


#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

using platform::PictureFormat;

// Generates a set of synthetic photos, saves each one as JPEG, PNG and WebP, and times decoding
// them in process and through external tools. main builds the corpus first, because the benchmark
// functions and the reporter all read it through one global pointer. One benchmark iteration
// covers a format's whole file list, so the reporter divides by the picture count to get
// milliseconds per file. It collects those figures under the registered benchmark names while the
// runs are reported, and turns them into ratios once the last run is done.
constexpr int PictureCount = 6;
constexpr int PictureWidth = 1280;
constexpr int PictureHeight = 960;

struct Corpus {
    testing_support::TempDir Dir;
    std::map<PictureFormat, std::vector<std::string>> Files;
};

// Set by MakeCorpus before any benchmark runs and deleted at the end of main. The reporter's
// Finalize still reads it, so it has to outlive RunSpecifiedBenchmarks.
Corpus* corpus = nullptr;

// Photo-like content: soft gradients, a few shapes with soft edges and sensor-like noise, so
// the encoders produce sizes typical of photographs.
platform::Picture MakePhoto(int seed) {
    std::mt19937 random(seed);
    std::normal_distribution<float> noise(0, 6);
    std::uniform_real_distribution<float> unit(0, 1);
    platform::Picture picture(PictureWidth, PictureHeight);
    struct Blob {
        float X, Y, R, Cr, Cg, Cb;
    };
    std::vector<Blob> blobs;
    for (int i = 0; i < 12; ++i) {
        blobs.push_back({unit(random) * PictureWidth, unit(random) * PictureHeight, 40 + unit(random) * 220,
                         unit(random) * 255, unit(random) * 255, unit(random) * 255});
    }
    const float phase = unit(random) * 6.28f;
    for (int y = 0; y < PictureHeight; ++y) {
        uint8_t* row = picture.RowData(y);
        for (int x = 0; x < PictureWidth; ++x) {
            float r = 90 + 80 * std::sin(x * 0.004f + phase) + 0.05f * y;
            float g = 110 + 60 * std::cos(y * 0.006f + phase);
            float b = 140 + 50 * std::sin((x + y) * 0.003f);
            for (const auto& blob : blobs) {
                float d = std::hypot(x - blob.X, y - blob.Y);
                // Blend weight of a shape: 0 at or beyond its radius, rising over the outer 12
                // pixels to at most 0.7. Six pixels inside the edge gives 6 / 12 * 0.7 = 0.35.
                // Later shapes are blended over earlier ones.
                float w = std::clamp((blob.R - d) / 12.0f, 0.0f, 1.0f) * 0.7f;
                r += (blob.Cr - r) * w;
                g += (blob.Cg - g) * w;
                b += (blob.Cb - b) * w;
            }
            // One noise value is shared by the three channels, so the grain changes brightness
            // rather than hue.
            float n = noise(random);
            // The clamp must come before the cast: noise can push a value below 0 or above 255,
            // and converting an out-of-range float to uint8_t is undefined.
            row[x * 4 + 0] = uint8_t(std::clamp(r + n, 0.0f, 255.0f));
            row[x * 4 + 1] = uint8_t(std::clamp(g + n, 0.0f, 255.0f));
            row[x * 4 + 2] = uint8_t(std::clamp(b + n, 0.0f, 255.0f));
            row[x * 4 + 3] = 255;
        }
    }
    return picture;
}

void MakeCorpus() {
    corpus = new Corpus;
    for (int i = 0; i < PictureCount; ++i) {
        auto photo = MakePhoto(1000 + i);
        struct Output {
            PictureFormat Format;
            const char* Extension;
            int Quality;
        };
        for (auto [format, extension, quality] :
             {Output{PictureFormat::Jpeg, ".jpg", 85}, Output{PictureFormat::Png, ".png", 0},
              Output{PictureFormat::Webp, ".webp", 80}}) {
            auto path = corpus->Dir / ("photo" + std::to_string(i) + extension);
            platform::PictureEncoder::Save(photo, path, format, quality);
            // Paths are added in picture order, so each format lists the same photos in the same
            // sequence.
            corpus->Files[format].push_back(path.string());
        }
    }
}

// Runs a program with stdout and stderr on /dev/null; true when it exits with status 0.
bool Run(const std::vector<std::string>& argv) {
    return bench_support::RunQuiet(argv).Ok;
}

std::vector<std::string> PeerCommand(PictureFormat format, const std::string& file) {
    switch (format) {
    case PictureFormat::Jpeg:
        return {"djpeg", file};
    case PictureFormat::Png:
        return {"pngtopnm", file};
    case PictureFormat::Webp:
        // djpeg and pngtopnm write the image to stdout by default, while dwebp needs an explicit
        // output file; -ppm makes it write PPM.
        return {"dwebp", "-ppm", file, "-o", "/dev/null"};
    case PictureFormat::Unknown:
        break;
    }
    return {"true"};
}

void Ours(benchmark::State& state, PictureFormat format) {
    const auto& files = corpus->Files[format];
    for (auto _ : state) {
        for (const auto& file : files) {
            auto picture = platform::PictureDecoder::DecodeFile(file);
            // Keeps the compiler from treating the decoded pixels as unused.
            benchmark::DoNotOptimize(picture->Pixels().data());
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(files.size()));
}

void Peer(benchmark::State& state, PictureFormat format) {
    const auto& files = corpus->Files[format];
    for (auto _ : state) {
        for (const auto& file : files) {
            if (!Run(PeerCommand(format, file))) {
                // A run marked as an error is left out of the reporter's map, so this format gets
                // no row in the summary.
                state.SkipWithError("the peer command failed (is it installed?)");
                return;
            }
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(files.size()));
}

void SpawnBaseline(benchmark::State& state) {
    for (auto _ : state) {
        // Spawns as many processes as Peer does per iteration, so dividing by the picture count
        // gives the cost of one spawn.
        for (int i = 0; i < PictureCount; ++i) {
            Run({"true"});
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * PictureCount);
}

// Prints the usual table, then per-file times and the ratios ours / peer.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs) {
            // Aggregate rows such as mean and median are skipped; with repetitions, the last one
            // overwrites the earlier values.
            if (!run.error_occurred && run.run_type == Run::RT_Iteration) {
                // The adjusted time is per iteration, in the benchmark's own unit. With 6
                // pictures, 60 ms per iteration is stored as 10 ms per file.
                perFileMs_[run.run_name.function_name] =
                    run.GetAdjustedRealTime() / PictureCount /
                    (run.time_unit == benchmark::kMillisecond ? 1.0 : 1e3);
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // libjpeg-turbo's own benchmark decoding each JPEG to 4-byte pixels in its own process, timed
    // inside it (no process cost): milliseconds per file.
    static double TjbenchMs() {
        double total = 0;
        int counted = 0;
        for (const auto& file : corpus->Files[PictureFormat::Jpeg]) {
            std::string command = "tjbench '" + file + "' -rgbx -quiet -benchtime 1 -warmup 0.2 2>/dev/null";
            // popen is used because the figures are read from the tool's output, which Run
            // discards. If tjbench is missing, no line matches, the file is not counted, and a
            // final result of 0 makes Finalize omit the comparison.
            FILE* pipe = popen(command.c_str(), "r");
            char line[512];
            std::string last;
            while (pipe && fgets(line, sizeof line, pipe)) {
                if (std::string(line).find("RGBX") != std::string::npos) {
                    last = line;
                }
            }
            if (pipe) {
                pclose(pipe);
            }
            // Takes the last space-separated word of the last RGBX line, ignoring trailing blanks
            // and the newline. An empty line gives npos and the file is skipped.
            auto at = last.find_last_not_of(" \n");
            auto start = last.find_last_of(' ', at);
            if (at == std::string::npos || start == std::string::npos) {
                continue;
            }
            const double megapixelsPerSecond = std::atof(last.substr(start + 1, at - start).c_str());
            if (megapixelsPerSecond > 0) {
                // Converts megapixels per second to milliseconds per file: at 200, 1280 * 960
                // pixels take 1228800 / 200e6 s = 6.144 ms.
                total += double(PictureWidth) * PictureHeight / (megapixelsPerSecond * 1e6) * 1e3;
                ++counted;
            }
        }
        return counted ? total / counted : 0;
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        if (const double tj = TjbenchMs(); tj > 0 && perFileMs_.count("Ours/JPEG")) {
            std::printf("\nJPEG beside tjbench -rgbx (libjpeg-turbo to 4-byte pixels in its own process): "
                        "%.3f ms vs %.3f ms: %.2f\n",
                        perFileMs_["Ours/JPEG"], tj, perFileMs_["Ours/JPEG"] / tj);
        }
        // A benchmark filter can leave the baseline out; the spawn cost is then 0 and the net peer
        // time equals the raw one.
        const double spawn = perFileMs_.count("SpawnBaseline") ? perFileMs_["SpawnBaseline"] : 0;
        std::printf("\nPer file (%dx%d, %d files per format); `true` spawn costs %.3f ms\n", PictureWidth,
                    PictureHeight, PictureCount, spawn);
        std::printf("%-6s %10s %10s %16s %12s %16s\n", "format", "ours ms", "peer ms", "peer-spawn ms",
                    "ours/peer", "ours/(peer-spawn)");
        for (const char* format : {"JPEG", "PNG", "WebP"}) {
            auto ours = perFileMs_.find(std::string("Ours/") + format);
            auto peer = perFileMs_.find(std::string("Peer/") + format);
            if (ours == perFileMs_.end() || peer == perFileMs_.end()) {
                continue;
            }
            // With ours at 8 ms, peer at 12 and spawn at 2, net is 10 and the ratios are 0.67 and
            // 0.80. A net of zero or less prints 0.00 instead of dividing.
            const double net = peer->second - spawn;
            std::printf("%-6s %10.3f %10.3f %16.3f %12.2f %16.2f\n", format, ours->second, peer->second, net,
                        ours->second / peer->second, net > 0 ? ours->second / net : 0.0);
        }
    }

private:
    std::map<std::string, double> perFileMs_;
};

} // namespace

int main(int argc, char** argv) {
    MakeCorpus();
    for (auto [format, name] : {std::pair{PictureFormat::Jpeg, "JPEG"}, std::pair{PictureFormat::Png, "PNG"},
                                std::pair{PictureFormat::Webp, "WebP"}}) {
        // The names must match the keys Finalize looks up, "Ours/" or "Peer/" plus the format
        // label.
        benchmark::RegisterBenchmark((std::string("Ours/") + name).c_str(), Ours, format)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(1.0)
            ->UseRealTime();
        // Real time is essential here, since the work happens in child processes and this
        // process's CPU time would miss it.
        benchmark::RegisterBenchmark((std::string("Peer/") + name).c_str(), Peer, format)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(1.0)
            ->UseRealTime();
    }
    benchmark::RegisterBenchmark("SpawnBaseline", SpawnBaseline)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(1.0)
        ->UseRealTime();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    delete corpus;
}
