// The guide's start, as a visitor waits for it, and the home view's idle cost.
//   WarmStart     process start to the first drawn frame of the home view, headless, content
//                 installed and the first-use questions answered (`guide --script`, whose script
//                 waits for the start button's text; the process then exits)
//   FirstStart    the same with the packaged content still to install
//   UnzipPeer     `unzip -q -o` of the same packaged archive: FirstStart should cost about
//                 UnzipPeer + WarmStart
//   SpawnPeer     start and exit of a process that does nothing (`true`), the floor of the two
//   HomeCarouselFrame  the frames of the home view while its welcome carousel runs (in process):
//                 one glide and the still slide after it, per frame; the budget is 16.7 ms
//   EmptyFrame    the same frames of an empty canvas, its peer
#include "app/data/Database.h"
#include "app/settings/AppSettings.h"
#include "app/startup/AppControllers.h"
#include "app/widgets/Slider2.h"
#include "platform/net/Network.h"
#include "platform/net/SimReachability.h"
#include "platform/scene/HeadlessApp.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/TemplateLibrary.h"
#include "platform/sim/SimPlatform.h"
#include "platform/ui/Element.h"

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
constexpr const char* AppId = "hu.tarvesta.velmorinov";
constexpr double FrameBudgetSeconds = 1.0 / 60.0;

const fs::path& Work() {
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / "guide-bench-startup";
        fs::remove_all(d);
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

// Runs a program to its end; its output is dropped. Returns the exit status.
int Run(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const auto& a : args) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int status = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        waitpid(pid, &status, 0);
    }
    posix_spawn_file_actions_destroy(&actions);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Guide() {
    return std::string(GUIDE_BIN_DIR) + "/guide";
}

fs::path Archive() {
    return fs::path(GUIDE_BUILD_ASSETS_DIR) / "Projects" / "Velmorin" / "update_full.zip";
}

// A returning visitor's answers, as the preferences file holds them.
void WriteAnswers(const fs::path& dataDir) {
    fs::create_directories(dataDir);
    nlohmann::json prefs = {
        {"ShowLanguageChooser", 0}, {"SelectedLanguage", "en"}, {"StatCollectEnabled", 0}};
    std::ofstream(dataDir / "preferences.json") << prefs.dump();
}

const fs::path& WaitForHomeScript() {
    static const fs::path script = [] {
        fs::path p = Work() / "home.json";
        std::ofstream(p) << R"([{"wait_for_text": "Let's start!", "timeout": 20}])";
        return p;
    }();
    return script;
}

std::vector<std::string> GuideRun(const fs::path& dataDir) {
    return {Guide(),        "--app-id",
            AppId,          "--headless",
            "--data-dir",   dataDir.string(),
            "--cache-dir",  (Work() / "cache").string(),
            "--assets-dir", GUIDE_BUILD_ASSETS_DIR,
            "--script",     WaitForHomeScript().string()};
}

void WarmStart(benchmark::State& state) {
    const fs::path data = Work() / "warm";
    WriteAnswers(data);
    if (Run(GuideRun(data)) != 0) { // installs the content once
        state.SkipWithError("the guide did not reach its home view");
        return;
    }
    for (auto _ : state) {
        if (Run(GuideRun(data)) != 0) {
            state.SkipWithError("the guide did not reach its home view");
            return;
        }
    }
}
BENCHMARK(WarmStart)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

void FirstStart(benchmark::State& state) {
    const fs::path data = Work() / "first";
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(data);
        WriteAnswers(data);
        state.ResumeTiming();
        if (Run(GuideRun(data)) != 0) {
            state.SkipWithError("the guide did not reach its home view");
            return;
        }
    }
}
BENCHMARK(FirstStart)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

void UnzipPeer(benchmark::State& state) {
    const fs::path out = Work() / "unzip";
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(out);
        state.ResumeTiming();
        Run({"unzip", "-q", "-o", Archive().string(), "-d", out.string()});
    }
    state.counters["archive_MB"] = static_cast<double>(fs::file_size(Archive())) / 1e6;
}
BENCHMARK(UnzipPeer)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

void SpawnPeer(benchmark::State& state) {
    for (auto _ : state) {
        Run({"true"});
    }
}
BENCHMARK(SpawnPeer)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

// The home view of a returning visitor, its carousel moving on every few seconds.
struct HomeScene {
    platform::SimPlatform Sim{[] {
        platform::SimOptions options;
        options.AppId = AppId;
        options.AssetsDir = GUIDE_BUILD_ASSETS_DIR;
        return options;
    }()};
    platform::Network Net{*Sim.Instance, std::make_unique<platform::SimReachability>()};
    std::unique_ptr<platform::HeadlessApp> App;

    explicit HomeScene(bool empty) {
        guide::AppSettings::Reset();
        guide::RegisterAppControllers();
        platform::HeadlessOptions options;
        options.FontsDir = fs::path(GUIDE_SOURCE_DIR) / "assets" / "fonts";
        App = std::make_unique<platform::HeadlessApp>(options);
        if (empty) {
            App->RunFrames(2);
            return;
        }
        auto& prefs = Sim.Instance->Prefs();
        prefs.SetInt("ShowLanguageChooser", 0);
        prefs.SetString("SelectedLanguage", "en");
        {
            guide::Database db("chronalis.db");
            db.GetProjects();
        }
        prefs.SetInt("Project", 1);
        App->LoadScene("02_project_home");
        for (int i = 0; i < 240; ++i) { // pictures arrive, the entrance ends
            App->RunFrames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    ~HomeScene() {
        App.reset();
        guide::AppSettings::Reset();
    }
};

// One carousel cycle: a glide to the next slide, then the slide stays for the rest of the interval,
// as the welcome carousel does by itself (AutoSlideSeconds). Reported per frame.
constexpr int CycleFrames = 360;

void Cycle(benchmark::State& state, bool empty) {
    HomeScene scene(empty);
    guide::Slider2* slider = nullptr;
    if (!empty) {
        if (auto* element = scene.App->Find("Canvas/HomeView/Carousel/Slider")) {
            slider = element->GetComponent<guide::Slider2>();
        }
        if (slider == nullptr) {
            state.SkipWithError("the home view has no carousel");
            return;
        }
        slider->AutoSlideInterval = 0; // the cycle moves it on, at the same pace
    }
    bool forward = true;
    for (auto _ : state) {
        if (slider != nullptr) {
            const int at = slider->FindCurrentVisibleSlide();
            const int last = static_cast<int>(slider->Slides().size()) - 1;
            forward = forward ? at < last : at == 0;
            forward ? slider->Next() : slider->Prev();
        }
        scene.App->RunFrames(CycleFrames);
    }
    state.counters["frame_us"] = benchmark::Counter(
        CycleFrames / 1e6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["budget_%"] =
        benchmark::Counter(CycleFrames * FrameBudgetSeconds / 100.0,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void HomeCarouselFrame(benchmark::State& state) {
    Cycle(state, false);
}
BENCHMARK(HomeCarouselFrame)->Unit(benchmark::kMillisecond)->MinTime(2);

void EmptyFrame(benchmark::State& state) {
    Cycle(state, true);
}
BENCHMARK(EmptyFrame)->Unit(benchmark::kMillisecond)->MinTime(1);

} // namespace

BENCHMARK_MAIN();
