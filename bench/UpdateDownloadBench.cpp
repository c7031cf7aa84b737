// Downloading and installing a 100 MB update (five archives of 20 MB) from guide-server on loopback,
// the way the update window does it (update list, then each archive held in memory whole, written
// to the cache, extracted into the project directory), beside `curl -s -o` and `unzip -q -o` of the
// same archives from the same server, in the same run. Each run happens in a child process, so its
// peak memory (getrusage of the child) is its own.

#include "app/net/DeviceCommands.h"
#include "app/net/VersionUpdater.h"
#include "app/settings/AppSettings.h"
#include "app/settings/SiteSettings.h"
#include "bench/GuideServerChild.h"
#include "platform/core/Log.h"
#include "platform/core/Platform.h"
#include "platform/net/Network.h"
#include "platform/net/SimReachability.h"
#include "platform/storage/ZipWriter.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr const char* AppId = "hu.tarvesta.velmorinov";
constexpr const char* User = "VelmorinMonasteryGuideAccountUsr";
constexpr const char* Password = "0123456789abcdef0123456789abcdef";
// 5 archives × 4 files × 5 MiB make 100 MiB. The count also fixes the newest version, Archives +
// 1, which GuideUpdate expects in its final result.
constexpr int Archives = 5;
constexpr int FilesPerArchive = 4;
constexpr std::size_t FileBytes = 5u << 20;

struct ChildRun {
    double Seconds = 0;
    double PeakMiB = 0;
    bool Ok = false;
};

// Runs work() in a child process and measures it from outside.
template <typename F> ChildRun InChild(F work) {
    auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        _exit(work() ? 0 : 1);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    ChildRun run;
    run.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.PeakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
    run.Ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

// Returns the program's exit code, 127 if it could not be started, or -1 if a signal ended it. The
// quiet mode redirects standard output only, so error messages still show.
int Run(const std::vector<std::string>& args, bool quiet = true) {
    pid_t pid = fork();
    if (pid == 0) {
        if (quiet) {
            int devNull = open("/dev/null", O_WRONLY);
            dup2(devNull, 1);
        }
        std::vector<char*> argv;
        for (const auto& a : args) {
            // execvp wants pointers to non-const char; they point into args, which outlives the
            // call. The null pointer pushed after the loop marks the end of the list.
            argv.push_back(const_cast<char*>(a.c_str()));
        }
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The server, the archives and the device directories, made once for the whole run.
class Setup {
public:
    Setup() {
        root_ = fs::temp_directory_path() / ("guide-bench-update-" + std::to_string(getpid()));
        fs::create_directories(root_ / "server");
        // The fixed seed gives the same archive contents in every run.
        std::mt19937 random(7);
        for (int a = 0; a < Archives; ++a) {
            // Versions start at 2 because the device starts at 1: archive 0 is 2/part0.zip and
            // archive 4 is 6/part4.zip.
            fs::path dir = root_ / "server/projects/velmorin" / std::to_string(a + 2);
            fs::create_directories(dir);
            std::string name = "part" + std::to_string(a) + ".zip";
            platform::ZipWriter zip(dir / name);
            for (int f = 0; f < FilesPerArchive; ++f) {
                // Pictures and audio: already compressed, stored as they are.
                std::vector<std::uint8_t> bytes(FileBytes);
                for (auto& b : bytes) {
                    b = static_cast<std::uint8_t>(random());
                }
                zip.AddFile("media/a" + std::to_string(a) + "/f" + std::to_string(f) + ".jpg",
                            std::move(bytes), platform::ZipCompression::Store);
            }
            // Closed before file_size below reads the length, so that the total counts finished
            // archives.
            zip.Close();
            paths_.push_back("/files/velmorin/" + std::to_string(a + 2) + "/" + name);
            totalBytes_ += fs::file_size(dir / name);
        }
        GuideServerChild::AddUser(root_ / "server/users", User, "velmorin", Password);
        server_ = std::make_unique<GuideServerChild>(root_ / "server");
    }

    // The server object is released before its files are deleted, and a failed removal is ignored
    // so that the destructor does not throw.
    ~Setup() {
        server_.reset();
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(server_->Port()); }
    const std::vector<std::string>& Paths() const { return paths_; }
    double TotalMiB() const { return static_cast<double>(totalBytes_) / (1 << 20); }
    // Empties the directory if it exists, so no iteration finds files installed by the one before.
    // Measure calls it in the parent before the fork, which keeps the deletion out of the measured
    // time.
    fs::path Fresh(const std::string& name) const {
        fs::path dir = root_ / name;
        fs::remove_all(dir);
        fs::create_directories(dir);
        return dir;
    }

private:
    fs::path root_;
    std::unique_ptr<GuideServerChild> server_;
    std::vector<std::string> paths_;
    std::uint64_t totalBytes_ = 0;
};

Setup& Shared() {
    static Setup setup;
    return setup;
}

// AsDataArrives leaves the pacing to RunFramesUntil; SixtyPerSecond runs one frame per 1/60 s, as
// on a display.
enum class Frames { AsDataArrives, SixtyPerSecond };

// One device update from version 1 to the newest, as the update window runs it.
bool GuideUpdate(const fs::path& device, Frames frames) {
    platform::Log::SetConsoleMinimum(platform::LogLevel::Error);
    platform::Platform::Config config;
    config.Paths.DataDir = device / "data";
    config.Paths.CacheDir = device / "cache";
    config.Paths.AssetsDir = device / "assets";
    config.Paths.CreateWritable();
    config.Device = platform::DeviceInfo::Desktop(AppId, "1.0.0");
    platform::Platform platform(std::move(config));
    platform::Network net(platform, std::make_unique<platform::SimReachability>());
    guide::SiteSettings settings;
    settings.ServerUrl = Shared().BaseUrl();
    settings.RunningAppId = AppId;
    settings.Editions[AppId].ApiPass = Password;
    guide::SiteSettings::Set(settings);
    // The site settings are in place and AppSettings is reset before Instance() is asked for the
    // project list below.
    guide::AppSettings::Reset();

    guide::OwnedStepCaller caller;
    guide::VersionUpdater updater(caller);
    std::string final;
    // The name "Bench" must match the one given to updater.Setup. A request to start the download
    // is answered at once; any other result is taken as the end, and storing it in final stops the
    // frame loop.
    caller.SetResultHandler("Bench", [&](const guide::StepCaller::Result& result) {
        if (result[0] == "REQUEST_MANUAL_DOWNLOAD_START") {
            updater.DownloadUpdates(nullptr);
        } else {
            final = result[0] + (result.size() > 1 ? " " + result[1] : "");
        }
    });
    guide::ProjectData project = guide::AppSettings::Instance().ListOfProjects->front();
    // Version 1 puts the device behind all five archives, versions 2 to 6.
    project.VersionCode = 1;
    updater.Setup(project, "Bench");
    updater.GetUpdateList();
    if (frames == Frames::AsDataArrives) {
        guide::RunFramesUntil([&] { return !final.empty(); });
    } else {
        constexpr double frame = 1.0 / 60.0;
        auto next = std::chrono::steady_clock::now();
        while (final.empty()) {
            // The deadline moves on by a fixed step and is not taken from the current time, so
            // delays do not add up: after a slow frame sleep_until returns at once until the loop
            // has caught up.
            next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                std::chrono::duration<double>(frame));
            std::this_thread::sleep_until(next);
            platform.Loop().RunFrame(frame);
        }
    }
    // Success is exactly "OK 6" with five archives; an error or another version makes the child
    // exit with 1.
    return final == "OK " + std::to_string(Archives + 1);
}

// Each tool is a child of the measured process and is waited for, so on Linux the peak reported
// for this run is that of the largest single process, not a sum.
bool CurlAndUnzip(const fs::path& device) {
    fs::path cache = device / "cache";
    fs::path project = device / "data/1";
    fs::create_directories(cache);
    fs::create_directories(project);
    for (const auto& path : Shared().Paths()) {
        fs::path file = cache / "archive.zip";
        // unzip runs only if curl succeeded. Without -f, curl also exits with 0 on an HTTP error
        // page, and then unzip fails on the file. Its -o overwrites without asking, so it cannot
        // stop at a prompt.
        if (Run({"curl", "-s", "-o", file.string(), Shared().BaseUrl() + path}) != 0 ||
            Run({"unzip", "-q", "-o", file.string(), "-d", project.string()}) != 0) {
            return false;
        }
        fs::remove(file);
    }
    return true;
}

// Best times in the parent process, written through Measure's reference parameter. They stay 0
// when a benchmark was filtered out or failed, which main checks.
double guideSeconds = 0, peerSeconds = 0;

// Runs one kind of update per iteration; reports the largest peak memory of a run and the best time.
template <typename F> void Measure(benchmark::State& state, const char* dirName, double& best, F work) {
    double peak = 0;
    double fastest = 0;
    for (auto _ : state) {
        fs::path device = Shared().Fresh(dirName);
        ChildRun run = InChild([&] { return work(device); });
        if (!run.Ok) {
            state.SkipWithError("the update did not complete");
            return;
        }
        state.SetIterationTime(run.Seconds);
        peak = std::max(peak, run.PeakMiB);
        // 0 stands for no run yet; without that case the minimum would stay 0.
        fastest = fastest == 0 ? run.Seconds : std::min(fastest, run.Seconds);
    }
    state.counters["peak_rss_MiB"] = peak;
    state.counters["best_MiB_per_s"] = Shared().TotalMiB() / fastest;
    // Reached only if every iteration succeeded, since a failure returns earlier and leaves best
    // as it was.
    best = fastest;
}

void BM_GuideUpdate(benchmark::State& state) {
    Measure(state, "device", guideSeconds,
            [](const fs::path& d) { return GuideUpdate(d, Frames::AsDataArrives); });
}

void BM_GuideUpdateAtSixtyFramesPerSecond(benchmark::State& state) {
    // Keeps the paced run, slowed by its waits between frames, out of the ratio that main prints.
    double ignored = 0;
    Measure(state, "device", ignored,
            [](const fs::path& d) { return GuideUpdate(d, Frames::SixtyPerSecond); });
}

void BM_CurlAndUnzip(benchmark::State& state) {
    Measure(state, "peer", peerSeconds, [](const fs::path& d) { return CurlAndUnzip(d); });
}

} // namespace

BENCHMARK(BM_GuideUpdate)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_CurlAndUnzip)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_GuideUpdateAtSixtyFramesPerSecond)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Makes the server and archives before any benchmark starts; the forked children inherit the
    // finished object and reach the same server through its port.
    Shared();
    benchmark::RunSpecifiedBenchmarks();
    // Needs both times, which also rules out a division by zero. With 600 ms against 500 ms the
    // ratio printed is 1.20; the goal is only shown and does not change the exit code.
    if (guideSeconds > 0 && peerSeconds > 0) {
        std::printf(
            "update of %.0f MiB in %d archives: guide %.0f ms, curl + unzip %.0f ms, ratio %.2f (goal 1.2)\n",
            Shared().TotalMiB(), Archives, guideSeconds * 1000, peerSeconds * 1000,
            guideSeconds / peerSeconds);
    }
    benchmark::Shutdown();
    return 0;
}
