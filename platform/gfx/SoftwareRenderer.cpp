/*
 * Draws frames into an in-memory ARGB8888 surface by passing the Renderer calls on to an
 * SdlPainter. State owns surface, SDL renderer and painter as one set, built by Make for the
 * constructor and again for a changed size. Sizes are read back from the surface itself.
 */
#include "platform/gfx/SoftwareRenderer.h"

#include "platform/core/Failure.h"
#include "platform/gfx/sdl/SdlPainter.h"

#include <algorithm>
#include <string>

namespace platform {

struct SoftwareRenderer::State {
    sdl::SurfacePtr Surface;
    SDL_Renderer* Renderer = nullptr;
    std::unique_ptr<SdlPainter> Painter;

    // Takes the old set down first, user before used: the painter holds the renderer, which draws
    // into the surface. The new painter starts with no textures and an upload count of zero.
    void Make(int width, int height) {
        Painter.reset();
        if (Renderer) {
            SDL_DestroyRenderer(Renderer);
            Renderer = nullptr;
        }
        // A width or height of 0 or less becomes 1, and PixelWidth() and PixelHeight() then report
        // 1.
        Surface.reset(SDL_CreateRGBSurfaceWithFormat(0, std::max(width, 1), std::max(height, 1), 32,
                                                     SDL_PIXELFORMAT_ARGB8888));
        if (!Surface) {
            throw Failure(std::string("SoftwareRenderer: cannot make the output surface: ") + SDL_GetError());
        }
        Renderer = SDL_CreateSoftwareRenderer(Surface.get());
        if (!Renderer) {
            throw Failure(std::string("SoftwareRenderer: cannot make the renderer: ") + SDL_GetError());
        }
        // The painter draws most things straight into the surface: faster than SDL's software
        // renderer for the same pixels.
        Painter = std::make_unique<SdlPainter>(Renderer, Surface.get());
    }

    // Renderer is a raw pointer and must go before Surface, which is released after this body.
    ~State() {
        Painter.reset();
        if (Renderer) {
            SDL_DestroyRenderer(Renderer);
        }
    }
};

SoftwareRenderer::SoftwareRenderer(int pixelWidth, int pixelHeight) : state_(std::make_unique<State>()) {
    state_->Make(pixelWidth, pixelHeight);
}

SoftwareRenderer::~SoftwareRenderer() = default;

int SoftwareRenderer::PixelWidth() const {
    return state_->Surface->w;
}
int SoftwareRenderer::PixelHeight() const {
    return state_->Surface->h;
}

void SoftwareRenderer::Resize(int pixelWidth, int pixelHeight) {
    if (pixelWidth != PixelWidth() || pixelHeight != PixelHeight()) {
        state_->Make(pixelWidth, pixelHeight);
    }
}

void SoftwareRenderer::BeginFrame(Color clear) {
    state_->Painter->BeginFrame(clear, PixelWidth(), PixelHeight());
}
void SoftwareRenderer::Draw(const DrawList& list) {
    state_->Painter->Draw(list);
}

void SoftwareRenderer::EndFrame() {
    state_->Painter->EndFrame();
    // SDL queues drawing commands; flushing carries them out, so the surface holds the finished
    // frame.
    SDL_RenderFlush(state_->Renderer);
}

MutablePicturePtr SoftwareRenderer::ReadPixels() {
    return state_->Painter->ReadPixels(PixelWidth(), PixelHeight());
}

size_t SoftwareRenderer::CachedTextureCount() const {
    return state_->Painter->TextureCount();
}
size_t SoftwareRenderer::TextureUploadCount() const {
    return state_->Painter->UploadCount();
}

} // namespace platform
