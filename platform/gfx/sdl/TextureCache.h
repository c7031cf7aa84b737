#pragma once

// Internal to platform/gfx: the painter's copies of pictures, per tint and scaled size.

#include "platform/core/Color.h"
#include "platform/gfx/Picture.h"
#include "platform/gfx/paint/IntRect.h"
#include "platform/gfx/sdl/SdlSupport.h"

#include <SDL.h>

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace platform {

// Copies are made once per picture (by Picture::Id and Version) and kept while they are drawn;
// those of pictures that are gone or long unused are released. Main thread only.
class TextureCache {
public:
    // Which copy of a picture: in a tint (white unless drawing into the target, where the tint's
    // colour is baked in and its alpha applied while compositing, so a fade makes no new copies)
    // and, when Width > 0, with the Source rectangle (texels) scaled to Width × Height.
    struct VariantKey {
        Rgba8 Tint;
        paint::IntRect Source;
        int Width = 0, Height = 0;
        bool operator==(const VariantKey&) const = default;
    };
    struct Variant {
        VariantKey Key;
        bool Opaque = false; // every texel has alpha 255
        int Width = 0, Height = 0;
        std::vector<uint32_t> Texels;            // ARGB8888; kept when drawing into the target
        std::vector<std::pair<int, int>> RowInk; // per row of Texels, the columns holding any alpha
        sdl::TexturePtr Texture;                 // made on first need when drawing into the target
        uint64_t LastUsed = 0;
    };
    // A texture ready to copy with the renderer: tint applied, blending off where every texel
    // it writes is opaque.
    struct Prepared {
        SDL_Texture* Texture = nullptr;
        int Width = 0, Height = 0;
        explicit operator bool() const { return Texture != nullptr; }
    };

    // intoTarget: the painter composites most copies into the output's pixels itself, so they
    // keep their texels (and get a texture only when the renderer draws them).
    TextureCache(SDL_Renderer* renderer, bool intoTarget);

    // Counts frames, by which copies are kept or released.
    void NextFrame() { ++frame_; }
    // Drops copies of pictures that are gone and copies unused for many frames.
    void ReleaseUnused();

    // The picture's unscaled copy in the tint; null for an empty picture or when none can be made.
    const Variant* Unscaled(const PicturePtr& picture, Color tint);
    // The picture's source (texels of TextureSize) scaled to width × height, when such a copy
    // is kept (drawing into the target only): null while the size looks animated, as each
    // step would make a copy used once.
    const Variant* Scaled(const PicturePtr& picture, Color tint, const paint::IntRect& source, int width,
                          int height);
    // The picture's unscaled texture in the tint, for drawing with the renderer.
    Prepared TextureFor(const PicturePtr& picture, Color tint);

    // The size of a picture's copies: its own, or shrunk to the renderer's texture size limit.
    SDL_Point TextureSize(const Picture& picture) const;

    size_t TextureCount() const;
    size_t UploadCount() const { return uploads_; }

private:
    struct CachedPicture {
        std::weak_ptr<const Picture> Owner;
        uint64_t Version = 0;
        std::vector<Variant> Variants;
        // The last scaled size asked for that had no copy, since which frame, and when last:
        // tells a size being animated from one that holds.
        std::optional<VariantKey> Wanted;
        uint64_t WantedSince = 0, WantedLast = 0;
    };

    CachedPicture& EntryFor(const Picture& picture);
    Variant* FindUnscaled(const PicturePtr& picture, Color tint);
    bool ScaledSizeHolds(CachedPicture& entry, const VariantKey& key);
    Variant* FindOrMake(const PicturePtr& picture, CachedPicture& entry, const VariantKey& key);
    Variant MakeVariant(const Picture& picture, const VariantKey& key);
    void Upload(Variant& made);

    SDL_Renderer* renderer_;
    bool intoTarget_;
    int maxTextureSide_ = 0;
    std::unordered_map<uint64_t, CachedPicture> textures_;
    uint64_t frame_ = 0;
    size_t uploads_ = 0;
};

} // namespace platform
