// Frames of a content slider gliding from picture to picture on the headless renderer, at 360 × 640
// layout units and scale 3 (1080 × 1920 pixels), in image-viewer layout with dots and arrows:
//   Glide/200     one whole frame (input, update, layout, draw, render) while the content glides
//                 over 200 picture slides; a new step starts as soon as one lands
//   Glide/5       the same over 5 picture slides: the peer that shows what the 195 extra slides
//                 (and dots) cost
//   Rest/200      a frame of the 200-slide gallery at rest: the floor of the same tree
// Counters: fps is frames per second of frame work alone; budget_% the mean frame as a share of
// the 16.7 ms budget of 60 frames per second.

#include "bench/FrameBudget.h"

#include "app/widgets/Slider2.h"
#include "app/widgets/SliderControllers.h"
#include "platform/gfx/Picture.h"
#include "platform/scene/HeadlessApp.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/TemplateLibrary.h"
#include "platform/sim/SimPlatform.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Element.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>

namespace {

using namespace platform;

// A photograph-like picture: smooth colour fields, different for every slide.
PicturePtr Photo(int seed) {
    constexpr int W = 256;
    constexpr int H = 192;
    auto picture = std::make_shared<Picture>(W, H);
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            picture->Set(x, y,
                         {uint8_t((x + seed * 37) & 0xFF), uint8_t((y * 2 + seed * 11) & 0xFF),
                          uint8_t((x + y + seed * 53) & 0xFF), 255});
        }
    }
    return picture;
}

struct Gallery {
    SimPlatform Sim;
    HeadlessApp App{[] {
        HeadlessOptions options;
        options.PixelWidth = 1080;
        options.PixelHeight = 1920;
        return options;
    }()};
    guide::Slider2* Slider = nullptr;

    explicit Gallery(int slides) {
        guide::RegisterSliderControllers();
        Element& scene = App.Scenes().SceneRoot();
        Element* holder = scene.AddChild("Holder");
        holder->SetAnchors({0, 0}, {1, 1});
        holder->SetSizeDelta({0, 0});
        holder->SetActive(false);
        Element* root = Templates::Instantiate("Slider2Layout", *holder);
        root->SetAnchors({0, 1}, {1, 1});
        root->SetPivot({0.5f, 1});
        root->SetSizeDelta({-32, 300});
        root->SetAnchoredPosition({0, -120});
        Slider = root->AddComponent<guide::Slider2>();
        Slider->ImageViewerMode = true;
        Slider->ShowCircles = true;
        Slider->UIButtons = true;
        Slider->SetUIColorTo = "#8a6a33";
        holder->SetActive(true);
        for (int i = 0; i < slides; ++i) {
            Slider->AddImage(Photo(i), "Picture " + std::to_string(i + 1), false, "Slider2ImageItem");
        }
        App.RunFrames(3); // start, first layout, texture uploads
    }

    // One frame; a glide that has landed is followed by the next step (back at the ends).
    void GlideFrame(bool& forward) {
        if (!Slider->Gliding()) {
            const int last = static_cast<int>(Slider->Slides().size()) - 1;
            const int index = Slider->LastAutoSlideIndex();
            if (index >= last) {
                forward = false;
            } else if (index <= 0) {
                forward = true;
            }
            forward ? Slider->Next() : Slider->Prev();
        }
        App.RunFrames(1);
    }
};

template <typename F> void Measure(benchmark::State& state, F&& frame) {
    state.counters["fps"] = 1 / MeasureFrames(state, frame);
}

void Glide(benchmark::State& state) {
    Gallery gallery(static_cast<int>(state.range(0)));
    bool forward = true;
    const auto versionBefore = gallery.App.GetCanvas().DrawListVersion();
    Measure(state, [&] { gallery.GlideFrame(forward); });
    if (gallery.App.GetCanvas().DrawListVersion() == versionBefore) {
        state.SkipWithError("the glide drew nothing");
    }
    state.counters["slides"] = double(gallery.Slider->Slides().size());
}

void Rest(benchmark::State& state) {
    Gallery gallery(static_cast<int>(state.range(0)));
    gallery.App.RunFrames(30);
    Measure(state, [&] { gallery.App.RunFrames(1); });
}

BENCHMARK(Glide)->Arg(200)->Arg(5)->Unit(benchmark::kMicrosecond);
BENCHMARK(Rest)->Arg(200)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
