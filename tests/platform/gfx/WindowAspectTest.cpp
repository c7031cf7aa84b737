/*
 * Checks that a window keeps its shape when it is resized. The first test covers the size
 * calculation alone, with no window; the second resizes a real SDL window and lets KeepAspect
 * correct it.
 */
#include "platform/gfx/WindowRenderer.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace platform {
namespace {

using Size = WindowRenderer::Size;

TEST(WindowAspectTest, TheSideThatChangedMoreLeadsWithinTheLimit) {
    constexpr double Portrait = 405.0 / 720.0;
    struct Case {
        Size Before, After, Limit, Want;
    };
    // A limit of 0 by 0 means none. In the first case the width moved by 95 and the height by 10,
    // so the width leads: 500 / 0.5625 = 888.9, rounded to 889. In the fourth, 800 wide would need
    // a height of 1422, so 1050 caps it, and the matching width of 590.6 is cut to 590.
    for (const Case& c : {
             Case{{405, 720}, {500, 730}, {0, 0}, {500, 889}},        // wider: the height follows
             Case{{405, 720}, {410, 900}, {0, 0}, {506, 900}},        // taller: the width follows
             Case{{405, 720}, {405, 720}, {0, 0}, {405, 720}},        // unchanged
             Case{{405, 720}, {800, 720}, {1920, 1050}, {590, 1050}}, // too tall for the screen: both shrink
             Case{{405, 720}, {0, 720}, {0, 0}, {0, 720}},            // nothing sensible to keep
         }) {
        EXPECT_EQ(WindowRenderer::AspectSize(c.Before, c.After, Portrait, c.Limit), c.Want)
            << c.After.first << "x" << c.After.second;
    }
}

TEST(WindowAspectTest, AResizedWindowTakesBackItsPortraitShape) {
    // SDL reads this variable when its video part starts, so it must be set before the window is
    // made.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    WindowRenderer::Options options;
    options.Width = 360;
    options.Height = 640;
    options.VSync = false;
    std::unique_ptr<WindowRenderer> window;
    try {
        window = std::make_unique<WindowRenderer>(options);
    } catch (const std::exception& e) {
        GTEST_SKIP() << "no window possible here: " << e.what();
    }
    SDL_Window* sdlWindow = SDL_GetWindowFromID(window->WindowId());
    ASSERT_NE(sdlWindow, nullptr);
    // Dragged shorter: the width follows (small enough for any screen).
    SDL_SetWindowSize(sdlWindow, 340, 400);
    window->KeepAspect();
    int w = 0, h = 0;
    SDL_GetWindowSize(sdlWindow, &w, &h);
    // The height moved by 240 and the width by only 20, so the height leads: 400 * 360 / 640 =
    // 225.
    EXPECT_EQ(w, 225);
    EXPECT_EQ(h, 400);
}

} // namespace
} // namespace platform
