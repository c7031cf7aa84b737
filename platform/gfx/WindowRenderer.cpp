/*
 * Opens a resizable SDL window with a renderer and passes each frame on to an SdlPainter built on
 * that renderer. The SDL objects live in State, which is filled in the order window, renderer,
 * painter and released in reverse. A frame runs through BeginFrame, Draw and EndFrame, and the
 * output size is read from SDL at its start, so a resize shows in the next frame. KeepAspect
 * stands apart from drawing: it compares the window's size with the one remembered from its last
 * run.
 */
#include "platform/gfx/WindowRenderer.h"

#include "platform/core/Failure.h"
#include "platform/core/Log.h"
#include "platform/gfx/sdl/SdlPainter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace platform {

struct WindowRenderer::State {
    SDL_Window* Window = nullptr;
    SDL_Renderer* Renderer = nullptr;
    std::unique_ptr<SdlPainter> Painter;
    double Aspect = 9.0 / 16.0;
    Size LastSize{0, 0};

    // Also runs when the constructor throws halfway, so the renderer and window may still be null.
    // The painter goes first because it works on the renderer, and the renderer goes before its
    // window.
    ~State() {
        Painter.reset();
        if (Renderer) {
            SDL_DestroyRenderer(Renderer);
        }
        if (Window) {
            SDL_DestroyWindow(Window);
        }
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
};

WindowRenderer::WindowRenderer(const Options& options) : state_(std::make_unique<State>()) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        state_.reset();
        throw Failure(std::string("WindowRenderer: cannot start SDL video: ") + SDL_GetError());
    }
    // SDL reads this hint when a texture is created, so it has to be set before the painter makes
    // any.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    state_->Window =
        SDL_CreateWindow(options.Title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.Width,
                         options.Height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!state_->Window) {
        throw Failure(std::string("WindowRenderer: cannot open a window: ") + SDL_GetError());
    }
    SDL_SetWindowMinimumSize(state_->Window, 180, 320);
    // A width or height of 0 or less keeps the 9:16 default, which also avoids a division by zero.
    if (options.Width > 0 && options.Height > 0) {
        state_->Aspect = double(options.Width) / double(options.Height);
    }
    // The window manager may grant another size than the one asked for, so the real one is the
    // starting point for KeepAspect.
    SDL_GetWindowSize(state_->Window, &state_->LastSize.first, &state_->LastSize.second);
    Uint32 flags = SDL_RENDERER_ACCELERATED | (options.VSync ? SDL_RENDERER_PRESENTVSYNC : 0);
    state_->Renderer = SDL_CreateRenderer(state_->Window, -1, flags);
    if (!state_->Renderer) {
        Log::Warning(std::string("WindowRenderer: no accelerated renderer (") + SDL_GetError() +
                     "), drawing in software");
        state_->Renderer = SDL_CreateRenderer(state_->Window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!state_->Renderer) {
        throw Failure(std::string("WindowRenderer: cannot make a renderer: ") + SDL_GetError());
    }
    state_->Painter = std::make_unique<SdlPainter>(state_->Renderer);
}

// Defined here because unique_ptr needs the complete State to delete it, and the header only
// declares it.
WindowRenderer::~WindowRenderer() = default;

int WindowRenderer::PixelWidth() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(state_->Renderer, &w, &h);
    return w;
}

int WindowRenderer::PixelHeight() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(state_->Renderer, &w, &h);
    return h;
}

uint32_t WindowRenderer::WindowId() const {
    return SDL_GetWindowID(state_->Window);
}

// A window 405 wide with an output 810 pixels wide gives 2. A window width of 0 gives 1 instead of
// dividing by it.
float WindowRenderer::WindowToPixelScale() const {
    int windowWidth = 0, windowHeight = 0;
    SDL_GetWindowSize(state_->Window, &windowWidth, &windowHeight);
    return windowWidth > 0 ? float(PixelWidth()) / float(windowWidth) : 1.0f;
}

void WindowRenderer::SetTitle(const std::string& title) {
    SDL_SetWindowTitle(state_->Window, title.c_str());
}

// With aspect 0.5625, going from 405 × 720 to 500 × 730 changes the width by 95 and the height by
// 10, so the width leads and the height becomes 889. A limit 800 high then shrinks the width to
// 449. On a tie the width leads.
WindowRenderer::Size WindowRenderer::AspectSize(Size before, Size after, double aspect, Size limit) {
    auto [width, height] = after;
    if (width <= 0 || height <= 0 || aspect <= 0) {
        return after;
    }
    if (std::abs(width - before.first) >= std::abs(height - before.second)) {
        height = int(std::lround(width / aspect));
    } else {
        width = int(std::lround(height * aspect));
    }
    if (limit.first > 0 && limit.second > 0 && (width > limit.first || height > limit.second)) {
        double shrink = std::min(double(limit.first) / width, double(limit.second) / height);
        // Rounding down keeps both sides within the limit, and the minimum of 1 keeps a very
        // narrow shape from vanishing.
        width = std::max(1, int(std::floor(width * shrink)));
        height = std::max(1, int(std::floor(height * shrink)));
    }
    return {width, height};
}

void WindowRenderer::KeepAspect() {
    Uint32 flags = SDL_GetWindowFlags(state_->Window);
    if (flags & (SDL_WINDOW_MAXIMIZED | SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP |
                 SDL_WINDOW_MINIMIZED)) {
        return;
    }
    Size now{0, 0};
    SDL_GetWindowSize(state_->Window, &now.first, &now.second);
    // Stays 0 × 0 when the display or its usable area cannot be found, which AspectSize takes as
    // no limit.
    Size limit{0, 0};
    SDL_Rect usable;
    int display = SDL_GetWindowDisplayIndex(state_->Window);
    if (display >= 0 && SDL_GetDisplayUsableBounds(display, &usable) == 0) {
        limit = {usable.w, usable.h};
    }
    Size wanted = AspectSize(state_->LastSize, now, state_->Aspect, limit);
    // Remembered before the window is resized, so the next call measures its change from the size
    // requested here and not from the size the user dragged to.
    state_->LastSize = wanted;
    // A pixel or two of rounding is not worth a fight with the window manager.
    if (std::abs(wanted.first - now.first) > 2 || std::abs(wanted.second - now.second) > 2) {
        SDL_SetWindowSize(state_->Window, wanted.first, wanted.second);
    } else {
        // The window keeps its slightly different size, so that size is the one the next change is
        // measured from.
        state_->LastSize = now;
    }
}

void WindowRenderer::BeginFrame(Color clear) {
    state_->Painter->BeginFrame(clear, PixelWidth(), PixelHeight());
}
void WindowRenderer::Draw(const DrawList& list) {
    state_->Painter->Draw(list);
}

void WindowRenderer::EndFrame() {
    state_->Painter->EndFrame();
    SDL_RenderPresent(state_->Renderer);
}

MutablePicturePtr WindowRenderer::ReadPixels() {
    return state_->Painter->ReadPixels(PixelWidth(), PixelHeight());
}

size_t WindowRenderer::CachedTextureCount() const {
    return state_->Painter->TextureCount();
}
size_t WindowRenderer::TextureUploadCount() const {
    return state_->Painter->UploadCount();
}

} // namespace platform
