// The POI page of a 5,000-word description with 20 pictures (1024×768 JPEGs in the project's
// folder) in the real project scene, headless renderer at 1080×1920 px:
//   TapToFirstFrame  the tap's frame: LoadPOIDetails started and the frame that first draws the
//                    page (its spinner over the fading page); counters: the wall time until the
//                    description is laid out (every picture read and decoded) and until the page
//                    is shown and the history free again.
//   ScrollFrame      a frame of the shown page while it scrolls (a new position every frame).
//   IdleFrame        a frame of the shown page at rest.
// Peer: the 16.7 ms frame budget (FrameBudget.h).

#include "app/project/History.h"
#include "app/views/ProjectDetailsViewController.h"
#include "bench/FrameBudget.h"
#include "platform/gfx/PictureEncoder.h"
#include "platform/ui/ScrollRect.h"
#include "tests/support/DescriptionCorpus.h"
#include "tests/support/GuideDevice.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;
using testing_support::GuideDevice;

double Since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Site {
    Site() {
        if (std::getenv("GUIDE_ASSETS_DIR") == nullptr) {
            setenv("GUIDE_ASSETS_DIR", GUIDE_BUILD_ASSETS_DIR, 1);
        }
        device.Start({.Pixels = {1080, 1920}, .Prepare = GuideDevice::Returning});
        device.Wait(2);
        page = dynamic_cast<guide::ProjectDetailsViewController*>(device.Shell().DetailsViewController);
        for (int i = 0; i < 20; ++i) {
            platform::Picture picture(1024, 768);
            picture.Fill({static_cast<uint8_t>(90 + i * 7), 110, 70, 255});
            const std::filesystem::path path = guide::AppSettings::Path(
                "media/pois/detail_" + std::to_string(i) + ".jpg", &*device.Shell().SelectedProject);
            std::filesystem::create_directories(path.parent_path());
            platform::PictureEncoder::Save(picture, path, platform::PictureFormat::Jpeg);
        }
        poi.Id = 9001;
        poi.Codename = "42";
        poi.Name = "The long room";
        poi.Category = 10;
        poi.Description = guide::testing::LongDescription(5000, 20, 1);
    }

    bool Shown() {
        return !device.Shell().history->isLocked() && device.H().Get("Canvas/DetailsView").ActiveSelf() &&
               page->ShownPOI().has_value();
    }

    void Hide() {
        page->DetailsViewHider(false);
        device.RunUntil([this] { return !device.H().Get("Canvas/DetailsView").ActiveSelf(); });
        device.Shell().history->history.clear();
        device.Wait(0.2);
    }

    GuideDevice device;
    guide::ProjectDetailsViewController* page = nullptr;
    guide::POIDataRow poi;
};

Site& TheSite() {
    static Site site;
    return site;
}

void TapToFirstFrame(benchmark::State& state) {
    Site& site = TheSite();
    double laidOut = 0, shown = 0;
    double tap = 0;
    for (auto _ : state) {
        state.PauseTiming();
        site.Hide();
        state.ResumeTiming();
        const auto start = Clock::now();
        site.device.Shell().StartSequence(site.page->LoadPOIDetails(site.poi, 1, false, false, false, {}));
        site.device.H().RunFrames(1);
        tap += Since(start);
        state.PauseTiming();
        site.device.RunUntil([&] { return site.device.H().Get("Canvas/DetailsView/Content/Scroll/Page/Footer")
                                              .GetComponent<platform::OpacityGroup>()
                                              ->Alpha() > 0.99f; },
                             3000);
        laidOut += Since(start);
        site.device.RunUntil([&] { return site.Shown(); }, 3000);
        shown += Since(start);
        state.ResumeTiming();
    }
    const double n = double(state.iterations());
    state.counters["tap_frame_ms"] = tap / n;
    state.counters["laid_out_ms"] = laidOut / n;
    state.counters["shown_ms"] = shown / n;
}

void OpenPage(Site& site) {
    if (!site.Shown()) {
        site.device.Shell().StartSequence(site.page->LoadPOIDetails(site.poi, 1, false, false, false, {}));
        site.device.RunUntil([&] { return site.Shown(); }, 3000);
        site.device.SettlePictures();
        site.device.Wait(1);
    }
}

void ScrollFrame(benchmark::State& state) {
    Site& site = TheSite();
    OpenPage(site);
    auto* scroll = site.device.H().Get("Canvas/DetailsView/Content/Scroll").GetComponent<platform::ScrollRect>();
    int frame = 0;
    MeasureFrames(state, [&] {
        // Down and up the whole page, about a screen height per 20 frames.
        const float t = float(frame++ % 2000) / 1000.f;
        scroll->SetVerticalNormalizedPosition(t <= 1 ? 1 - t : t - 1);
        site.device.H().RunFrames(1);
    });
}

void IdleFrame(benchmark::State& state) {
    Site& site = TheSite();
    OpenPage(site);
    MeasureFrames(state, [&] { site.device.H().RunFrames(1); });
}

} // namespace

BENCHMARK(TapToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(ScrollFrame)->Unit(benchmark::kMillisecond)->Iterations(600);
BENCHMARK(IdleFrame)->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK_MAIN();
