#include "platform/gfx/WindowRenderer.h"

#include "platform/core/Failure.h"
#include "platform/core/Log.h"
#include "platform/gfx/sdl/SdlPainter.h"

#include <string>

namespace platform {

struct WindowRenderer::State {
    SDL_Window* Window = nullptr;
    SDL_Renderer* Renderer = nullptr;
    std::unique_ptr<SdlPainter> Painter;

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
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    state_->Window =
        SDL_CreateWindow(options.Title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.Width,
                         options.Height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!state_->Window) {
        throw Failure(std::string("WindowRenderer: cannot open a window: ") + SDL_GetError());
    }
    SDL_SetWindowMinimumSize(state_->Window, 180, 320);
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

float WindowRenderer::WindowToPixelScale() const {
    int windowWidth = 0, windowHeight = 0;
    SDL_GetWindowSize(state_->Window, &windowWidth, &windowHeight);
    return windowWidth > 0 ? float(PixelWidth()) / float(windowWidth) : 1.0f;
}

void WindowRenderer::SetTitle(const std::string& title) {
    SDL_SetWindowTitle(state_->Window, title.c_str());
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
