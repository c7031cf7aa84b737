/*
 * Feeds hand-built SDL events to the adapter and, after one frame, reads the canvas's input state.
 */
#include "platform/desktop/SdlInputAdapter.h"
#include "platform/gfx/SoftwareRenderer.h"
#include "tests/platform/ui/UiFixture.h"

#include <SDL.h>

namespace platform {
namespace {

using SdlInputAdapterTest = UiTest;

TEST_F(SdlInputAdapterTest, DesktopEventsBecomeCanvasInput) {
    SoftwareRenderer big(720, 1280);
    canvas.SetRenderer(&big); // scale 2
    SdlInputAdapter adapter(canvas);
    SDL_Event down{};
    down.type = SDL_MOUSEBUTTONDOWN;
    down.button.button = SDL_BUTTON_LEFT;
    down.button.x = 100;
    down.button.y = 200;
    EXPECT_TRUE(adapter.Handle(down));
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_ESCAPE;
    EXPECT_TRUE(adapter.Handle(key));
    SDL_Event touchMouse = down;
    // SDL gives this id to mouse events it makes from touches; the adapter must refuse them.
    touchMouse.button.which = SDL_TOUCH_MOUSEID;
    EXPECT_FALSE(adapter.Handle(touchMouse));
    Frame();
    Input& in = canvas.GetInput();
    EXPECT_TRUE(in.PointerPressed());
    EXPECT_TRUE(in.BackPressed());
    // Pixel (100, 200) at scale 2 is (50, 100) from the top; canvas y runs upwards from the bottom
    // of 640 units.
    EXPECT_EQ(in.PointerPosition(), Vec2(50, 640 - 100));
}

} // namespace
} // namespace platform
