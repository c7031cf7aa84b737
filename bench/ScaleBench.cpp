// Costs that grow with the site, as timed tool runs on sources of 1,000, 10,000 and 50,000 POIs
// in three languages (bench/make-scale-fixture.py), beside their peers in the same run:
//   Build      guide-content build: time per 1,000 POIs and peak memory (the child's max RSS)
//   Find       guide-content find --code, beside sqlite3 looking the code up in the same file
//   WarmStart  the guide started on installed content up to its first scene (an empty script)
//   Install    guide-content install of each shipped edition and of the 85 MB benchmark archive,
//              beside unzip -q of the same archive into the same kind of directory
// With GUIDE_BENCH_BEFORE_BIN set to another build's bin directory, every tool run is made with
// those programs too ("before"), so a change is measured against the code it replaces under the
// same machine load. Fixtures are cached in /tmp/guide-bench-cache/.

#include "bench/ChildProcess.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using bench_support::CacheDir;
using RunResult = bench_support::ChildResult;

RunResult Run(const std::vector<std::string>& argv) {
    return bench_support::RunQuiet(argv);
}

// The programs of this build, or of the build named by GUIDE_BENCH_BEFORE_BIN.
std::string Program(bool before, const std::string& name) {
    if (before) {
        const char* dir = std::getenv("GUIDE_BENCH_BEFORE_BIN");
        return std::string(dir ? dir : "") + "/" + name;
    }
    return std::string(GUIDE_BIN_DIR) + "/" + name;
}

bool HaveBefore() {
    const char* dir = std::getenv("GUIDE_BENCH_BEFORE_BIN");
    return dir && *dir && fs::exists(fs::path(dir) / "guide-content");
}

const char* Side(bool before) {
    return before ? "before" : "ours";
}

fs::path Source(int pois) {
    const fs::path folder = CacheDir() / ("scale-" + std::to_string(pois));
    if (!fs::exists(folder / "content.json")) {
        const std::string command = "python3 '" GUIDE_SOURCE_DIR "/bench/make-scale-fixture.py' --pois " +
                                    std::to_string(pois) + " --out '" + folder.string() + "' > /dev/null";
        if (std::system(command.c_str()) != 0) {
            return {};
        }
    }
    return folder;
}

// The archive and its unpacked database as one side's tool builds them.
fs::path Archive(bool before, int pois) {
    return CacheDir() / (std::string("scale-") + Side(before) + "-" + std::to_string(pois) + ".zip");
}

fs::path Database(bool before, int pois) {
    const fs::path dir =
        CacheDir() / (std::string("scale-") + Side(before) + "-" + std::to_string(pois) + "-db");
    if (!fs::exists(dir / "database.db")) {
        fs::create_directories(dir);
        std::system(
            ("unzip -q -o '" + Archive(before, pois).string() + "' database.db -d '" + dir.string() + "'")
                .c_str());
    }
    return dir / "database.db";
}

// pois > 0 adds the mean time per 1,000 POIs.
template <typename Command> void Timed(benchmark::State& state, Command command, int pois = 0) {
    double peak = 0, total = 0;
    for (auto _ : state) {
        RunResult result = command();
        if (!result.Ok) {
            state.SkipWithError("the program failed");
            return;
        }
        state.SetIterationTime(result.Seconds);
        total += result.Seconds;
        peak = std::max(peak, result.PeakMiB);
    }
    state.counters["peak_MiB"] = peak;
    if (pois > 0) {
        state.counters["ms_per_1000"] = total / double(state.iterations()) * 1000.0 / (pois / 1000.0);
    }
}

void Build(benchmark::State& state, bool before) {
    const int pois = int(state.range(0));
    const fs::path source = Source(pois);
    Timed(
        state,
        [&] {
            return Run({Program(before, "guide-content"), "build", source.string(), "-o",
                        Archive(before, pois).string()});
        },
        pois);
}

void Find(benchmark::State& state, bool before) {
    const int pois = int(state.range(0));
    const fs::path db = Database(before, pois);
    const std::string code = std::to_string(pois / 2 + 3);
    Timed(state, [&] {
        return Run({Program(before, "guide-content"), "find", db.string(), "--lang", "hu", "--code", code});
    });
}

// sqlite3 finding the same code in the file the side's tool wrote.
void Sqlite3(benchmark::State& state, bool before) {
    const int pois = int(state.range(0));
    const fs::path db = Database(before, pois);
    const std::string sql =
        "SELECT Id FROM POIs WHERE Language = 'hu' AND Codename = '" + std::to_string(pois / 2 + 3) + "'";
    Timed(state, [&] { return Run({"sqlite3", "-readonly", db.string(), sql}); });
}

// An assets folder whose Velmorin edition packages the given archive.
fs::path AssetsWith(bool before, const std::string& name, const fs::path& archive) {
    const fs::path assets = CacheDir() / (std::string("assets-") + Side(before) + "-" + name);
    if (!fs::exists(assets / "Projects" / "Velmorin" / "update_full.zip")) {
        const fs::path built = fs::path(Program(before, "")).parent_path().parent_path() / "assets";
        fs::remove_all(assets);
        fs::copy(built, assets, fs::copy_options::recursive);
        fs::remove(assets / "Projects" / "Velmorin" / "update_full.zip");
        fs::create_symlink(archive, assets / "Projects" / "Velmorin" / "update_full.zip");
    }
    return assets;
}

void WarmStart(benchmark::State& state, bool before) {
    const int pois = int(state.range(0));
    const fs::path assets = AssetsWith(before, std::to_string(pois), Archive(before, pois));
    const fs::path data = CacheDir() / (std::string("warm-") + Side(before) + "-" + std::to_string(pois));
    const fs::path script = CacheDir() / "empty-script.txt";
    std::ofstream(script) << "[]\n";
    std::vector<std::string> command = {
        Program(before, "guide"),  "--headless",   "--data-dir",    data.string(), "--cache-dir",
        (data / "cache").string(), "--assets-dir", assets.string(), "--script",    script.string()};
    fs::remove_all(data);
    Run(command); // the first start installs the content
    Timed(state, [&] { return Run(command); });
}

struct Edition {
    const char* AppId;
    const char* Home;
};
const Edition Editions[] = {{"hu.tarvesta.velmorinov", "Velmorin"},
                            {"hu.tarvesta.ostrevanabbey", "OstrevanAbbey"},
                            {"hu.tarvesta.ostrevanjubilee", "OstrevanJubilee"}};

fs::path FreshDirectory(const std::string& name) {
    const fs::path dir = CacheDir() / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// Installs an edition's packaged archive with the content tool; range 3 is the 85 MB archive.
void Install(benchmark::State& state, bool before) {
    const int which = int(state.range(0));
    const fs::path built = fs::path(Program(before, "")).parent_path().parent_path() / "assets";
    const Edition& edition = Editions[which == 3 ? 0 : which];
    const fs::path assets =
        which == 3 ? AssetsWith(before, "85mb", CacheDir() / "packaged-content-100mb-v3.zip") : built;
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path data = FreshDirectory(std::string("install-") + Side(before));
        state.ResumeTiming();
        RunResult result = Run({Program(before, "guide-content"), "install", "--app-id", edition.AppId,
                                "--data-dir", data.string(), "--assets", assets.string()});
        if (!result.Ok) {
            state.SkipWithError("install failed (run bench-ArchiveInstallBench once for the 85 MB archive)");
            return;
        }
        state.SetIterationTime(result.Seconds);
    }
}

void Unzip(benchmark::State& state) {
    const int which = int(state.range(0));
    const fs::path archive =
        which == 3 ? CacheDir() / "packaged-content-100mb-v3.zip"
                   : fs::path(GUIDE_BUILD_ASSETS_DIR) / "Projects" / Editions[which].Home / "update_full.zip";
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path data = FreshDirectory("install-unzip");
        state.ResumeTiming();
        RunResult result = Run({"unzip", "-q", "-o", archive.string(), "-d", data.string()});
        if (!result.Ok) {
            state.SkipWithError("unzip failed");
            return;
        }
        state.SetIterationTime(result.Seconds);
    }
}

void Register() {
    std::vector<bool> sides = {false};
    if (HaveBefore()) {
        sides.push_back(true);
    }
    for (bool before : sides) {
        const std::string side = Side(before);
        for (int pois : {1000, 10000, 50000}) {
            benchmark::RegisterBenchmark(("Build/" + side).c_str(), Build, before)
                ->Arg(pois)
                ->Iterations(pois >= 50000 ? 2 : 5)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
        }
    }
    for (bool before : sides) {
        const std::string side = Side(before);
        for (int pois : {1000, 10000, 50000}) {
            benchmark::RegisterBenchmark(("Find/" + side).c_str(), Find, before)
                ->Arg(pois)
                ->Iterations(15)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("Sqlite3/" + side + "-file").c_str(), Sqlite3, before)
                ->Arg(pois)
                ->Iterations(15)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("WarmStart/" + side).c_str(), WarmStart, before)
                ->Arg(pois)
                ->Iterations(9)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
        }
    }
    for (int which = 0; which < 4; ++which) {
        for (bool before : sides) {
            benchmark::RegisterBenchmark(("Install/" + std::string(Side(before))).c_str(), Install, before)
                ->Arg(which)
                ->Iterations(which == 3 ? 5 : 21)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
        }
        benchmark::RegisterBenchmark("Unzip", Unzip)
            ->Arg(which)
            ->Iterations(which == 3 ? 5 : 21)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Databases are unpacked again from this run's archives.
    for (const auto& entry : fs::directory_iterator(CacheDir())) {
        if (entry.path().filename().string().ends_with("-db")) {
            fs::remove_all(entry.path());
        }
    }
    Register();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
