#pragma once

// Internal to platform/gfx: paints draw lists with an SDL_Renderer. Both renderer backends use
// it, so the window and the headless output draw the same way.

#include "platform/gfx/DrawList.h"
#include "platform/gfx/sdl/SdlSupport.h"

#include <SDL.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

namespace platform {

class SdlPainter {
public:
    // target, when given, is the ARGB8888 surface the (software) renderer draws into: fills, text
    // and most pictures are then composited straight into its pixels, with tint and scale baked
    // into cached copies. SDL's software blitters modulate, blend and scale many times slower,
    // and its fills and copies use streaming stores that are slow on short rows.
    explicit SdlPainter(SDL_Renderer* renderer, SDL_Surface* target = nullptr);
    ~SdlPainter();
    SdlPainter(const SdlPainter&) = delete;
    SdlPainter& operator=(const SdlPainter&) = delete;

    // Starts a frame. The clear itself waits for the first list, whose opaque rectangles it
    // leaves out (they would paint over it anyway).
    void BeginFrame(Color clear, int pixelWidth, int pixelHeight);
    void Draw(const DrawList& list);
    // Ends the frame's clipping and drops textures of pictures that are gone or long unused.
    void EndFrame();
    MutablePicturePtr ReadPixels(int pixelWidth, int pixelHeight);

    size_t TextureCount() const;
    size_t UploadCount() const { return uploads_; }

private:
    // Which texture of a picture: in a tint (RGBA bytes, R lowest; white unless drawing into the
    // target, where the tint's colour is baked in and its alpha applied while compositing, so a
    // fade makes no new copies) and, when Width > 0, with the Source rectangle (texels) scaled
    // to Width × Height.
    struct VariantKey {
        uint32_t Tint = 0;
        SDL_Rect Source{};
        int Width = 0, Height = 0;
        bool operator==(const VariantKey& other) const;
    };
    struct TextureVariant {
        VariantKey Key;
        bool Opaque = false; // every texel has alpha 255
        int Width = 0, Height = 0;
        std::vector<uint32_t> Texels;            // ARGB8888; kept when drawing into the target
        std::vector<std::pair<int, int>> RowInk; // per row of Texels, the columns holding any alpha
        sdl::TexturePtr Texture;                 // made on first need when drawing into the target
        uint64_t LastUsed = 0;
    };
    struct CachedPicture {
        std::weak_ptr<const Picture> Owner;
        uint64_t Version = 0;
        std::vector<TextureVariant> Variants;
        // The last scaled size asked for that had no texture, since which frame, and when last:
        // tells a size being animated from one that holds.
        std::optional<VariantKey> Wanted;
        uint64_t WantedSince = 0, WantedLast = 0;
    };
    // A texture ready to copy with the renderer: tint applied, blending off where every texel
    // it writes is opaque.
    struct PreparedTexture {
        SDL_Texture* Texture = nullptr;
        int Width = 0, Height = 0;
        explicit operator bool() const { return Texture != nullptr; }
    };
    // ARGB8888 pixels to composite into the target, their alpha multiplied by Alpha.
    struct PixelView {
        const uint32_t* Texels = nullptr;
        int Width = 0, Height = 0;
        bool Opaque = false;
        const std::pair<int, int>* RowInk = nullptr; // optional
        Uint8 Alpha = 255;
    };
    static PixelView View(const TextureVariant& variant, Uint8 alpha);
    enum class FillOp { Replace, Blend };
    // An opaque rectangle of the list being drawn: what the commands before it paint there is
    // covered, so that work is skipped.
    struct Occluder {
        size_t Index = 0;
        SDL_Rect Rect{};
    };

    CachedPicture& EntryFor(const Picture& picture);
    TextureVariant* UnscaledVariant(const PicturePtr& picture, Color tint);
    // The picture's source scaled to dest's size when such a copy is kept (drawing into the
    // target only); null otherwise.
    TextureVariant* ScaledVariant(const PicturePtr& picture, Color tint, const SDL_Rect& source,
                                  const SDL_Rect& dest);
    TextureVariant* FindOrMake(const PicturePtr& picture, CachedPicture& entry, const VariantKey& key);
    TextureVariant MakeVariant(const Picture& picture, const VariantKey& key);
    // The picture's unscaled texture in the tint, for drawing with the renderer.
    PreparedTexture TextureFor(const PicturePtr& picture, Color tint);
    const PicturePtr& CirclePicture(int radius);

    void Plan(const DrawList& list);
    SDL_Rect BoundsOf(const DrawCommand& command) const;
    void AddOccluders(size_t index, const DrawRectCommand& command, const SDL_Rect& clip);
    std::span<const SDL_Rect> VisibleParts(size_t index, const SDL_Rect& bounds);
    std::span<const SDL_Rect> VisibleParts(std::vector<Occluder>::const_iterator first,
                                           const SDL_Rect& bounds);
    void PaintPendingClear();

    void Paint(const DrawRectCommand& command, size_t index);
    void Paint(const DrawPictureCommand& command, size_t index);
    void Paint(const DrawTextCommand& command, size_t index);
    void Paint(const PushClipCommand& command, size_t index);
    void Paint(const PopClipCommand& command, size_t index);

    void PaintRadial(const PreparedTexture& texture, const DrawPictureCommand& command,
                     const PixelRect& source);
    void PaintSliced(const PreparedTexture& texture, const DrawPictureCommand& command,
                     const PixelRect& source);
    void Blit(SDL_Texture* texture, const PixelRect& source, const PixelRect& dest);
    void BlitWhole(const DrawPictureCommand& command, const PixelRect& source, const PixelRect& dest);
    void SetBlendMode(SDL_BlendMode mode);
    void ApplyClip();
    bool ClippedAway() const;

    // Drawing into the target; every rectangle is limited to the current clip.
    SDL_Rect TargetClip() const;
    void FillTarget(std::span<const SDL_Rect> parts, SDL_Color colour, FillOp op);
    void CompositeTarget(const PixelView& pixels, SDL_Rect from, int x, int y);
    void AfterRendererDraw();

    SDL_Renderer* renderer_;
    SDL_Surface* target_ = nullptr;
    int maxTextureSide_ = 0;
    std::unordered_map<uint64_t, CachedPicture> textures_;
    std::map<int, PicturePtr> circles_;
    SDL_Rect output_{};
    std::vector<SDL_Rect> clips_;         // the output rectangle at the bottom, then pushed clips
    std::optional<SDL_Rect> appliedClip_; // what the renderer has; empty for none
    SDL_BlendMode drawBlend_ = SDL_BLENDMODE_INVALID;
    std::optional<Color> pendingClear_;
    std::vector<SDL_Rect> bounds_; // per command of the list being drawn; empty when nothing shows
    std::vector<Occluder> occluders_;
    std::vector<SDL_Rect> parts_, partsScratch_;
    std::vector<uint32_t> scaleScratch_;
    uint64_t frame_ = 0;
    size_t uploads_ = 0;
};

} // namespace platform
