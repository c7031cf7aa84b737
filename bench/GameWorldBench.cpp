// Frames of the two games that run a 2D world, through the real scenes on the headless software
// renderer at 360 × 640 layout units and scale 3 (1080 × 1920 pixels):
//   MazeWalk      the monk follows a finger that keeps moving along a corridor: the world steps
//                 at every fixed step, the monk's body moves and the screen is redrawn each frame
//   MazeRest      the maze with the monk standing (the world still steps): the floor of that tree
//   BookFlash     the book puzzle while the label slider glides and a question mark flashes red
//   BookRest      the book puzzle at rest (its world steps too)
// Peer: the 16.7 ms budget of 60 frames per second (budget_%: the mean frame as a share of it).

#include "bench/FrameBudget.h"

#include "app/games/GameVelmorinMazePlayerHandler.h"
#include "app/widgets/Slider2.h"
#include "platform/ui/SimInput.h"
#include "platform/world2d/Camera2D.h"
#include "platform/world2d/World2D.h"
#include "tests/support/GuideDevice.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

using testing_support::GuideDevice;

const std::string MazeWorld = "Canvas/MainView/WorldView/World";
const std::string BookWorld = "Canvas/MainView/WorldView/World";

std::string Point(platform::Vec2 p) {
    return "[" + std::to_string(p.X) + ", " + std::to_string(p.Y) + "]";
}

struct Game {
    GuideDevice Device;

    explicit Game(const std::string& key) {
        setenv("GUIDE_SEED", "7", 1);
        GuideDevice::Run run{.Prepare = GuideDevice::Returning};
        run.Pixels = {1080, 1920};
        Device.Start(run);
        Device.Wait(2);
        Device.H().RunScript(
            R"([{"tap": "Canvas/UIHeader/Bar/Menu"}, {"wait": 0.6}, {"tap": "Canvas/UIMenu/Panel/)" + key +
            R"("}, {"wait": 2.5}])");
    }
    platform::SceneHarness& H() { return Device.H(); }
};

template <typename F> void Measure(benchmark::State& state, platform::SceneHarness& h, F&& frame) {
    const auto versionBefore = h.GetCanvas().DrawListVersion();
    const long stepsBefore = h.Get(MazeWorld).GetComponent<platform::World2D>()->StepCount();
    MeasureFrames(state, frame);
    state.counters["redraws"] =
        double(h.GetCanvas().DrawListVersion() - versionBefore) / double(state.iterations());
    state.counters["world_steps"] =
        double(h.Get(MazeWorld).GetComponent<platform::World2D>()->StepCount() - stepsBefore) /
        double(state.iterations());
}

void MazeWalk(benchmark::State& state) {
    Game game("game_velmorin_maze");
    auto& h = game.H();
    auto* camera = h.Get(MazeWorld).GetComponent<platform::Camera2D>();
    h.RunScript(R"([{"tap": ")" + MazeWorld + R"(/Start"}, {"wait": 1.5}])");
    auto& monk = *h.Get(MazeWorld + "/Monk").GetComponent<guide::GameVelmorinMazePlayerHandler>();
    if (monk.gameState != guide::GameVelmorinMazePlayerHandler::Playing) {
        state.SkipWithError("the maze did not start");
        return;
    }
    // Up and down the gate's corridor, two units below the monk as the game wants the finger.
    const platform::Vec2 a = camera->WorldToScreen({0, -4.5f - 2});
    const platform::Vec2 b = camera->WorldToScreen({0, -3.6f - 2});
    auto& finger = h.App().Input();
    finger.PressAt(a);
    int frame = 0;
    Measure(state, h, [&] {
        const float t = float(frame++ % 60) / 30.f;
        finger.MoveTo(t < 1 ? a + (b - a) * t : b + (a - b) * (t - 1));
        h.RunFrames(1);
    });
    finger.Release();
}

void MazeRest(benchmark::State& state) {
    Game game("game_velmorin_maze");
    auto& h = game.H();
    h.RunScript(R"([{"tap": ")" + MazeWorld + R"(/Start"}, {"wait": 2}])");
    Measure(state, h, [&] { h.RunFrames(1); });
}

void BookFlash(benchmark::State& state) {
    Game game("game_velmorin_book_puzzle");
    auto& h = game.H();
    auto& slider = *h.Get("Canvas/MainView/Labels").GetComponent<guide::Slider2>();
    const std::string spot = BookWorld + "/Spots/Headband";
    bool forward = true;
    int frame = 0;
    Measure(state, h, [&] {
        if (!slider.Gliding()) {
            const int index = slider.LastAutoSlideIndex();
            if (index >= int(slider.Slides().size()) - 1) {
                forward = false;
            } else if (index <= 0) {
                forward = true;
            }
            forward ? slider.Next() : slider.Prev();
        }
        if (frame++ % 60 == 0) {
            // While the slider moves no label is held: the tap only makes the mark flash when
            // one is; either way the frame is the busy one of this game.
            h.App().Input().Tap(h.Get(spot).WorldPosition());
        }
        h.RunFrames(1);
    });
}

void BookRest(benchmark::State& state) {
    Game game("game_velmorin_book_puzzle");
    auto& h = game.H();
    Measure(state, h, [&] { h.RunFrames(1); });
}

BENCHMARK(MazeWalk)->Unit(benchmark::kMicrosecond);
BENCHMARK(MazeRest)->Unit(benchmark::kMicrosecond);
BENCHMARK(BookFlash)->Unit(benchmark::kMicrosecond);
BENCHMARK(BookRest)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
