// Frame cost of the UI on the headless renderer: a scroll view with 500, 2,000 or 5,000 list rows
// of five elements each (row background with a button, picture, number, name, mark), laid out by
// a vertical group, at 360 × 640 layout units and scale 3 (1080 × 1920 pixels). Every size shows
// the same rows, so a frame should cost the same whatever the length of the list.
//   IdleFrame      one whole frame (input, update, layout, draw) in which nothing changed
//   FullRedraw     one frame after a visible change: draw list rebuilt, every pixel drawn again
//   ScrollFrame    one frame of a moving list (the content's position changes)
// Peers in the same run: an empty canvas's idle frame and the renderer clearing and presenting
// an empty list (the software backend's floor). The budget column is the share of 16.7 ms.

#include "platform/gfx/SoftwareRenderer.h"
#include "platform/gfx/TextEngine.h"
#include "platform/sim/SimPlatform.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/ContentSizeFitter.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutElement.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "platform/ui/VerticalLayoutGroup.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <variant>

namespace {

using namespace platform;

constexpr double FrameBudgetSeconds = 1.0 / 60.0;

PicturePtr Thumbnail() {
    auto picture = std::make_shared<Picture>(96, 96);
    for (int y = 0; y < 96; ++y) {
        for (int x = 0; x < 96; ++x) {
            picture->Set(x, y, {uint8_t(x * 2), uint8_t(y * 2), 160, 255});
        }
    }
    return picture;
}

struct Scene {
    SimPlatform Sim;
    TextEngine Texts{GUIDE_SOURCE_DIR "/assets/fonts"};
    SoftwareRenderer Renderer{1080, 1920};
    Canvas Ui{Canvas::Options{}};
    ScrollRect* Scroll = nullptr;
    Image* FirstBackground = nullptr;

    explicit Scene(int rows) {
        Ui.SetTextEngine(&Texts);
        Ui.SetRenderer(&Renderer);
        if (rows == 0) {
            return;
        }
        PicturePtr thumbnail = Thumbnail();
        Element* view = Ui.Root().AddChild("List");
        view->SetAnchors({0, 0}, {1, 1});
        view->SetSizeDelta({0, -60});
        view->SetAnchoredPosition({0, -30});
        view->AddComponent<Image>()->SetColor({0.95f, 0.95f, 0.95f, 1});
        Scroll = view->AddComponent<ScrollRect>();
        Scroll->Horizontal = false;
        Element* content = view->AddChild("Content");
        content->SetAnchors({0, 1}, {1, 1});
        content->SetPivot({0.5f, 1});
        content->SetSizeDelta({0, 0});
        auto* group = content->AddComponent<VerticalLayoutGroup>();
        group->SetChildForceExpand(platform::Axes::Width);
        group->SetSpacing(2);
        content->AddComponent<ContentSizeFitter>()->SetVerticalFit(FitMode::PreferredSize);
        Scroll->SetContent(content);
        Scroll->SetViewport(view);
        for (int i = 0; i < rows; ++i) {
            Element* row = content->AddChild("Row" + std::to_string(i));
            auto* background = row->AddComponent<Image>();
            background->SetColor(i % 2 ? Color::White() : Color{0.9f, 0.92f, 1, 1});
            if (i == 0) {
                FirstBackground = background;
            }
            row->AddComponent<Button>();
            row->AddComponent<LayoutElement>()->SetPreferredHeight(64);

            Element* picture = row->AddChild("Picture");
            picture->SetAnchors({0, 0.5f}, {0, 0.5f});
            picture->SetPivot({0, 0.5f});
            picture->SetSizeDelta({56, 56});
            picture->SetAnchoredPosition({4, 0});
            auto* image = picture->AddComponent<Image>();
            image->SetPicture(thumbnail);
            image->SetPreserveAspect(true);

            Element* number = row->AddChild("Number");
            number->SetAnchors({0, 0}, {0, 1});
            number->SetPivot({0, 0.5f});
            number->SetSizeDelta({36, 0});
            number->SetAnchoredPosition({66, 0});
            auto* numberText = number->AddComponent<Text>();
            numberText->SetText(i < 9 ? "0" + std::to_string(i + 1) : std::to_string(i + 1));
            numberText->SetBold(true);
            numberText->SetAlignment(TextAlignH::Left, TextAlignV::Middle);
            numberText->SetColor({0.8f, 0.2f, 0.2f, 1});

            Element* name = row->AddChild("Name");
            name->SetAnchors({0, 0}, {1, 1});
            name->SetSizeDelta({-150, 0});
            name->SetAnchoredPosition({30, 0});
            auto* nameText = name->AddComponent<Text>();
            nameText->SetText("Point of interest <b>" + std::to_string(i + 1) + "</b> in the east wing");
            nameText->SetAlignment(TextAlignH::Left, TextAlignV::Middle);
            nameText->SetColor({0.1f, 0.1f, 0.1f, 1});

            Element* mark = row->AddChild("Visited");
            mark->SetAnchors({1, 0.5f}, {1, 0.5f});
            mark->SetPivot({1, 0.5f});
            mark->SetSizeDelta({24, 24});
            mark->SetAnchoredPosition({-8, 0});
            mark->AddComponent<Image>()->SetColor({0.8f, 0.2f, 0.2f, i % 3 ? 0.3f : 1});
        }
        Sim.RunFrames(2); // first layout, text layouts and texture uploads
    }
};

void Append(DrawList& list, const DrawRectCommand& c) {
    list.AddRect(c.Rect, c.Fill, c.CornerRadius);
}
void Append(DrawList& list, const DrawPictureCommand& c) {
    list.AddPicture(c);
}
void Append(DrawList& list, const DrawTextCommand& c) {
    list.AddText(c);
}
void Append(DrawList& list, const PushClipCommand& c) {
    list.PushClip(c.Rect);
}
void Append(DrawList& list, const PopClipCommand&) {
    list.PopClip();
}

// Runs the frame body and reports its mean as a share of the frame budget.
template <typename F> void Measure(benchmark::State& state, F&& frame) {
    double total = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        frame();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    double mean = total / double(state.iterations());
    state.counters["budget_%"] = mean / FrameBudgetSeconds * 100;
}

void IdleFrame(benchmark::State& state) {
    Scene scene(int(state.range(0)));
    auto version = scene.Ui.DrawListVersion();
    Measure(state, [&] { scene.Sim.RunFrames(1); });
    if (scene.Ui.DrawListVersion() != version) {
        state.SkipWithError("an idle frame rebuilt the draw list");
    }
}

void FullRedraw(benchmark::State& state) {
    Scene scene(int(state.range(0)));
    bool flip = false;
    Measure(state, [&] {
        flip = !flip;
        scene.FirstBackground->SetColor(flip ? Color{1, 0.9f, 0.9f, 1} : Color::White());
        scene.Sim.RunFrames(1);
    });
    state.counters["commands"] = double(scene.Ui.GetDrawList().Commands().size());
}

void ScrollFrame(benchmark::State& state) {
    Scene scene(int(state.range(0)));
    float position = 1;
    Measure(state, [&] {
        // The same distance in units at every list length: 2 units a frame.
        const float step = 2.0f / (66.0f * float(state.range(0)));
        position = position <= 0.01f ? 1 : position - step;
        scene.Scroll->SetVerticalNormalizedPosition(position);
        scene.Sim.RunFrames(1);
    });
}

void BuildDrawListOnly(benchmark::State& state) {
    Scene scene(int(state.range(0)));
    Measure(state, [&] {
        scene.FirstBackground->GetElement().MarkVisualDirty();
        scene.Ui.BuildDrawList();
    });
}

// The software renderer's share of a full redraw, by kind of command (clips kept in each).
template <typename Kind> void RenderOnly(benchmark::State& state) {
    Scene scene(int(state.range(0)));
    DrawList only;
    for (const DrawCommand& command : scene.Ui.GetDrawList().Commands()) {
        if (std::holds_alternative<Kind>(command) || std::holds_alternative<PushClipCommand>(command) ||
            std::holds_alternative<PopClipCommand>(command)) {
            std::visit([&](const auto& c) { Append(only, c); }, command);
        }
    }
    Measure(state, [&] {
        scene.Renderer.BeginFrame(Color::White());
        scene.Renderer.Draw(only);
        scene.Renderer.EndFrame();
    });
    state.counters["commands"] = double(only.Commands().size());
}

void PeerEmptyCanvasIdleFrame(benchmark::State& state) {
    Scene scene(0);
    scene.Sim.RunFrames(2);
    Measure(state, [&] { scene.Sim.RunFrames(1); });
}

void PeerRendererEmptyList(benchmark::State& state) {
    SoftwareRenderer renderer(1080, 1920);
    DrawList empty;
    Measure(state, [&] {
        renderer.BeginFrame(Color::White());
        renderer.Draw(empty);
        renderer.EndFrame();
    });
}

BENCHMARK(IdleFrame)->Unit(benchmark::kMicrosecond)->Arg(500)->Arg(2000)->Arg(5000);
BENCHMARK(PeerEmptyCanvasIdleFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(FullRedraw)->Unit(benchmark::kMicrosecond)->Arg(500)->Arg(2000)->Arg(5000);
BENCHMARK(BuildDrawListOnly)->Unit(benchmark::kMicrosecond)->Arg(500)->Arg(2000)->Arg(5000);
BENCHMARK(RenderOnly<DrawRectCommand>)->Unit(benchmark::kMicrosecond)->Arg(500);
BENCHMARK(RenderOnly<DrawPictureCommand>)->Unit(benchmark::kMicrosecond)->Arg(500);
BENCHMARK(RenderOnly<DrawTextCommand>)->Unit(benchmark::kMicrosecond)->Arg(500);
BENCHMARK(ScrollFrame)->Unit(benchmark::kMicrosecond)->Arg(500)->Arg(2000)->Arg(5000);
BENCHMARK(PeerRendererEmptyList)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
