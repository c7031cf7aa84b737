// The POI list and the map of a large category, through the real project scene on the headless
// software renderer at 360 × 640 layout units and scale 3 (1080 × 1920 pixels). The first
// edition's church gets 2,000 more POIs (copies of one of its own, each with its thumbnail):
//   ListOpen        the tap on the category to the end of the first frame of its list, with every
//                   row made (a fresh scene each time); longest_frame_ms is the longest single
//                   frame of the list's entrance that follows
//   ListScroll      a frame while the list scrolls under a dragging finger
//   MapZoom         a frame of the map with 500 markers while two fingers pinch-zoom it
// Counters: thumbnails_MiB is the memory the rows' pictures hold (as decoded for their size) and
// full_MiB what the same pictures would hold at their own size.
// Peer: the 16.7 ms budget of 60 frames per second (budget_%: the mean frame as a share of it).
#include "app/views/ProjectCategoryViewController.h"
#include "app/views/ProjectListViewController.h"
#include "app/views/RecordHolders.h"
#include "bench/FrameBudget.h"
#include "platform/ui/Image.h"
#include "platform/ui/PinchZoomScrollView.h"
#include "tests/support/GuideDevice.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

namespace {

using testing_support::GuideDevice;

constexpr int Church = 10;

struct Site {
    GuideDevice Device;

    explicit Site(int extra) {
        GuideDevice::Run run{.Prepare = GuideDevice::Returning};
        run.Pixels = {1080, 1920};
        Device.Start(run);
        Device.Wait(2);
        Grow(extra);
        Device.H().RunScript(R"([{"tap": "Canvas/HomeView/Start"}, {"wait": 1.5}])");
    }
    guide::ProjectBaseController& Shell() { return Device.Shell(); }

    // Copies of the church's first row, as group POIs listed themselves, spread over the plan.
    void Grow(int extra) {
        guide::POIDataRow model = *Shell().POIs->front()->Childrens->front();
        for (int i = 0; i < extra; ++i) {
            auto poi = std::make_shared<guide::POIDataRow>();
            static_cast<guide::POIFields&>(*poi) = model;
            poi->Id = 100000 + i;
            poi->Codename = std::to_string(1000 + i);
            poi->Category = Church;
            poi->GroupChilds = 1;
            poi->MapOpenIndex = 0;
            poi->MapIndex = 0;
            poi->Childrens = {};
            poi->CoordX = static_cast<float>(5 + (i * 37) % 90);
            poi->CoordY = static_cast<float>(5 + (i * 53) % 90);
            Shell().POIs->push_back(poi);
        }
    }
    double OpenChurch() {
        const auto start = std::chrono::steady_clock::now();
        Shell().CategoryViewController->OpenCategory(Church);
        Device.H().RunFrames(1);
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
};

void ListOpen(benchmark::State& state) {
    double longest = 0;
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto site = std::make_unique<Site>(static_cast<int>(state.range(0)));
        state.ResumeTiming();
        total += site->OpenChurch();
        state.PauseTiming();
        for (int frame = 0; frame < 40; ++frame) {
            const auto start = std::chrono::steady_clock::now();
            site->Device.H().RunFrames(1);
            longest = std::max(
                longest, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        site.reset();
        state.ResumeTiming();
    }
    state.counters["open_ms"] = total / double(state.iterations()) * 1000;
    state.counters["longest_frame_ms"] = longest * 1000;
}
BENCHMARK(ListOpen)->Arg(2000)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void ListScroll(benchmark::State& state) {
    Site site(static_cast<int>(state.range(0)));
    site.OpenChurch();
    site.Device.Wait(1.5);
    site.Device.SettlePictures();
    auto& h = site.Device.H();
    double held = 0;
    double full = 0;
    for (const auto& poi : *site.Shell().POIs) {
        platform::Element* row = guide::LinkedElement(poi->ListObject);
        auto* image = row ? row->Child(1)->Child(0)->GetComponent<platform::Image>() : nullptr;
        if (image && image->GetPicture()) {
            held += double(image->GetPicture()->Width()) * image->GetPicture()->Height() * 4;
            full += 256.0 * 256.0 * 4; // the content's thumbnails are 256 × 256
        }
    }
    h.App().Press({180, 500});
    bool down = true;
    float y = 500;
    MeasureFrames(state, [&] {
        y += down ? -12 : 12;
        if (y < 120 || y > 520) {
            down = !down;
        }
        h.App().MoveTo({180, y}, FrameBudgetSeconds);
    });
    h.App().Release();
    state.counters["rows"] = double(site.Shell().POIs->size());
    state.counters["thumbnails_MiB"] = held / 1048576;
    state.counters["full_MiB"] = full / 1048576;
}
BENCHMARK(ListScroll)->Arg(2000)->Unit(benchmark::kMillisecond);

void MapZoom(benchmark::State& state) {
    Site site(static_cast<int>(state.range(0)));
    site.OpenChurch();
    site.Device.Wait(1.5);
    site.Device.H().RunScript(R"([{"tap": "Canvas/ListView/Switcher/Map"}, {"wait": 1}])");
    site.Device.SettlePictures();
    platform::PinchZoomScrollView* zoom = site.Shell().ListViewController->LevelZoom(0);
    const platform::Rect view = zoom->GetElement().WorldRect();
    const platform::Vec2 centre{view.X + view.Width / 2, view.Y + view.Height / 2};
    bool in = true;
    MeasureFrames(state, [&] {
        if (zoom->Zoom() >= zoom->MaxZoom * 0.95f || zoom->Zoom() <= zoom->MinZoom * 1.05f) {
            in = zoom->Zoom() <= zoom->MinZoom * 1.05f;
        }
        zoom->ZoomBy(in ? 1.03f : 1 / 1.03f, centre);
        site.Device.H().RunFrames(1);
    });
    state.counters["markers"] = double(site.Shell().ListViewController->MapPOIList.size());
}
BENCHMARK(MapZoom)->Arg(0)->Arg(500)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
