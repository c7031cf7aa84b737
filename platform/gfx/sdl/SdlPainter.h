#pragma once

// Internal to platform/gfx: paints draw lists with an SDL_Renderer. Both renderer backends use
// it, so the window and the headless output draw the same way.

#include "platform/gfx/DrawList.h"
#include "platform/gfx/paint/ArgbTarget.h"
#include "platform/gfx/paint/CirclePictures.h"
#include "platform/gfx/paint/IntRect.h"
#include "platform/gfx/paint/OcclusionPlan.h"
#include "platform/gfx/sdl/TextureCache.h"

#include <SDL.h>

#include <optional>
#include <span>
#include <vector>

namespace platform {

class SdlPainter {
public:
    // target, when given, is the ARGB8888 surface the (software) renderer draws into: fills, text
    // and most pictures are then composited straight into its pixels, with tint and scale baked
    // into cached copies. SDL's software blitters modulate, blend and scale many times slower,
    // and its fills and copies use streaming stores that are slow on short rows.
    explicit SdlPainter(SDL_Renderer* renderer, SDL_Surface* target = nullptr);
    SdlPainter(const SdlPainter&) = delete;
    SdlPainter& operator=(const SdlPainter&) = delete;

    // Starts a frame. The clear itself waits for the first list, whose opaque rectangles it
    // leaves out (they would paint over it anyway).
    void BeginFrame(Color clear, int pixelWidth, int pixelHeight);
    void Draw(const DrawList& list);
    // Ends the frame's clipping and drops textures of pictures that are gone or long unused.
    void EndFrame();
    MutablePicturePtr ReadPixels(int pixelWidth, int pixelHeight);

    size_t TextureCount() const { return textures_.TextureCount(); }
    size_t UploadCount() const { return textures_.UploadCount(); }

private:
    using IntRect = paint::IntRect;

    void PaintPendingClear();

    void Paint(const DrawRectCommand& command, size_t index);
    void Paint(const DrawPictureCommand& command, size_t index);
    void Paint(const DrawTextCommand& command, size_t index);
    void Paint(const PushClipCommand& command, size_t index);
    void Paint(const PopClipCommand& command, size_t index);

    void PaintRadial(const TextureCache::Prepared& texture, const DrawPictureCommand& command,
                     const PixelRect& source);
    void PaintSliced(const TextureCache::Prepared& texture, const DrawPictureCommand& command,
                     const PixelRect& source);
    void Blit(SDL_Texture* texture, const PixelRect& source, const PixelRect& dest);
    void BlitWhole(const DrawPictureCommand& command, const PixelRect& source, const PixelRect& dest);
    // Drawing into the target: a scaled copy made (or kept) here; false when left to the renderer.
    bool CompositeScaled(const DrawPictureCommand& command, const IntRect& src, const IntRect& dst);
    void FillRects(std::span<const IntRect> parts);
    void SetBlendMode(SDL_BlendMode mode);
    void ApplyClip();
    bool ClippedAway() const;
    void AfterRendererDraw();

    SDL_Renderer* renderer_;
    std::optional<paint::ArgbTarget> target_; // the target's pixels, when drawing into them
    TextureCache textures_;
    paint::CirclePictures circles_;
    paint::OcclusionPlan plan_; // of the list being drawn
    IntRect output_;
    std::vector<IntRect> clips_;         // the output rectangle at the bottom, then pushed clips
    std::optional<IntRect> appliedClip_; // what the renderer has; empty for none
    SDL_BlendMode drawBlend_ = SDL_BLENDMODE_INVALID;
    std::optional<Color> pendingClear_;
    std::vector<uint32_t> scaleScratch_;
    std::vector<SDL_Rect> sdlRects_;
};

} // namespace platform
