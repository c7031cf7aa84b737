#include "platform/gfx/sdl/TextureCache.h"

#include "platform/core/Failure.h"
#include "platform/core/FailureText.h"
#include "platform/core/Log.h"
#include "platform/gfx/paint/Argb.h"

#include <algorithm>
#include <string>

namespace platform {

using paint::IntRect;

namespace {

// Textures of live pictures that were not drawn for this many frames are released (about ten
// seconds at 60 frames per second); they are uploaded again when drawn again.
constexpr uint64_t UnusedFramesBeforeRelease = 600;

// Textures kept per picture (tints and scaled sizes on software renderers); a colour or size
// animation replaces the least recently used one instead of piling up textures.
constexpr size_t MaxVariantsPerPicture = 4;

constexpr Rgba8 WhiteTint{255, 255, 255, 255};

// The part of a tint baked into copies drawn into the target: the colour, at full alpha.
Rgba8 BakedTint(Color tint) {
    Rgba8 c = paint::ToRgba8(tint);
    c.A = 255;
    return c;
}

// The size of a picture's texture: the picture's, or no larger than maxSide (above 0) on either
// side for renderers with a texture size limit.
SDL_Point TextureSizeFor(const Picture& picture, int maxSide) {
    if (maxSide <= 0 || std::max(picture.Width(), picture.Height()) <= maxSide) {
        return {picture.Width(), picture.Height()};
    }
    float factor = float(maxSide) / float(std::max(picture.Width(), picture.Height()));
    return {std::max(1, int(picture.Width() * factor)), std::max(1, int(picture.Height() * factor))};
}

// A copy of the picture shrunk to TextureSizeFor.
sdl::SurfacePtr ShrunkSurface(const Picture& picture, int maxSide) {
    const SDL_Point size = TextureSizeFor(picture, maxSide);
    auto source = sdl::ViewAsSurface(picture);
    sdl::SurfacePtr shrunk(SDL_CreateRGBSurfaceWithFormat(0, size.x, size.y, 32, SDL_PIXELFORMAT_RGBA32));
    if (!shrunk || SDL_SoftStretchLinear(source.get(), nullptr, shrunk.get(), nullptr) != 0) {
        throw Failure(std::string("Cannot shrink a picture for the renderer: ") + SDL_GetError());
    }
    return shrunk;
}

} // namespace

TextureCache::TextureCache(SDL_Renderer* renderer, bool intoTarget)
    : renderer_(renderer), intoTarget_(intoTarget) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer_, &info) == 0) {
        maxTextureSide_ = std::min(info.max_texture_width > 0 ? info.max_texture_width : INT32_MAX,
                                   info.max_texture_height > 0 ? info.max_texture_height : INT32_MAX);
        if (maxTextureSide_ == INT32_MAX) {
            maxTextureSide_ = 0;
        }
    }
}

size_t TextureCache::TextureCount() const {
    size_t count = 0;
    for (const auto& [id, entry] : textures_) {
        count += entry.Variants.size();
    }
    return count;
}

SDL_Point TextureCache::TextureSize(const Picture& picture) const {
    return TextureSizeFor(picture, maxTextureSide_);
}

void TextureCache::ReleaseUnused() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        auto& variants = it->second.Variants;
        std::erase_if(variants,
                      [this](const Variant& v) { return frame_ - v.LastUsed > UnusedFramesBeforeRelease; });
        if (it->second.Owner.expired() || variants.empty()) {
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

TextureCache::CachedPicture& TextureCache::EntryFor(const Picture& picture) {
    auto& entry = textures_[picture.Id()];
    if (entry.Version != picture.Version()) {
        entry.Variants.clear();
        entry.Wanted.reset();
        entry.Version = picture.Version();
    }
    return entry;
}

const TextureCache::Variant* TextureCache::Unscaled(const PicturePtr& picture, Color tint) {
    return FindUnscaled(picture, tint);
}

TextureCache::Variant* TextureCache::FindUnscaled(const PicturePtr& picture, Color tint) {
    if (!picture || picture->Empty()) {
        return nullptr;
    }
    // Tints are baked in only where drawing into the target; renderers modulate.
    return FindOrMake(picture, EntryFor(*picture), {intoTarget_ ? BakedTint(tint) : WhiteTint});
}

const TextureCache::Variant* TextureCache::Scaled(const PicturePtr& picture, Color tint,
                                                  const IntRect& source, int width, int height) {
    const VariantKey key{BakedTint(tint), source, width, height};
    CachedPicture& entry = EntryFor(*picture);
    const bool kept = std::any_of(entry.Variants.begin(), entry.Variants.end(),
                                  [&](const Variant& v) { return v.Key == key; });
    if (!kept && !ScaledSizeHolds(entry, key)) {
        return nullptr;
    }
    return FindOrMake(picture, entry, key);
}

// A size that differs from one asked for in this or the frame before is likely a step of an
// animation: it is scaled on the fly until it holds for a frame.
bool TextureCache::ScaledSizeHolds(CachedPicture& entry, const VariantKey& key) {
    bool holds = true;
    if (entry.Wanted && *entry.Wanted == key) {
        holds = entry.WantedSince < frame_;
    } else {
        holds = !entry.Wanted || entry.WantedLast + 1 < frame_;
        entry.Wanted = key;
        entry.WantedSince = frame_;
    }
    entry.WantedLast = frame_;
    return holds;
}

TextureCache::Variant* TextureCache::FindOrMake(const PicturePtr& picture, CachedPicture& entry,
                                                const VariantKey& key) {
    auto found = std::find_if(entry.Variants.begin(), entry.Variants.end(),
                              [&](const Variant& v) { return v.Key == key; });
    if (found != entry.Variants.end()) {
        found->LastUsed = frame_;
        return &*found;
    }
    Variant made;
    try {
        made = MakeVariant(*picture, key);
    } catch (const Failure& e) {
        Log::Warning(FailureText("Renderer: picture skipped: ", e));
        if (entry.Variants.empty()) {
            textures_.erase(picture->Id());
        }
        return nullptr;
    }
    if (entry.Variants.size() >= MaxVariantsPerPicture) {
        entry.Variants.erase(
            std::min_element(entry.Variants.begin(), entry.Variants.end(),
                             [](const Variant& a, const Variant& b) { return a.LastUsed < b.LastUsed; }));
    }
    entry.Owner = picture;
    entry.Variants.push_back(std::move(made));
    ++uploads_;
    return &entry.Variants.back();
}

TextureCache::Variant TextureCache::MakeVariant(const Picture& picture, const VariantKey& key) {
    const uint8_t* pixels = picture.Pixels().data();
    int w = picture.Width(), h = picture.Height(), pitch = w * 4;
    sdl::SurfacePtr shrunk;
    if (maxTextureSide_ > 0 && std::max(w, h) > maxTextureSide_) {
        shrunk = ShrunkSurface(picture, maxTextureSide_);
        pixels = static_cast<const uint8_t*>(shrunk->pixels);
        w = shrunk->w;
        h = shrunk->h;
        pitch = shrunk->pitch;
    }
    if (key.Width > 0) {
        // Only the source rectangle is needed (the stretch reads nothing outside it).
        pixels += size_t(key.Source.Y) * size_t(pitch) + size_t(key.Source.X) * 4;
        w = key.Source.Width;
        h = key.Source.Height;
    }
    Variant made;
    made.Key = key;
    made.LastUsed = frame_;
    made.Opaque = paint::BakeTexels(pixels, w, h, pitch, key.Tint, made.Texels);
    made.Width = w;
    made.Height = h;
    if (key.Width > 0) {
        std::vector<uint32_t> scaled;
        sdl::Stretch(made.Texels.data(), w, h, {0, 0, w, h}, scaled, key.Width, key.Height);
        made.Texels.swap(scaled);
        made.Width = key.Width;
        made.Height = key.Height;
    }
    if (intoTarget_) {
        if (!made.Opaque) {
            made.RowInk = paint::FindInk(made.Texels, made.Width, made.Height);
        }
    } else {
        Upload(made);
    }
    return made;
}

// Renderers draw from a texture; the texels are not needed after.
void TextureCache::Upload(Variant& made) {
    made.Texture.reset(SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                         made.Width, made.Height));
    if (!made.Texture) {
        throw Failure(std::string("Cannot make a texture: ") + SDL_GetError());
    }
    SDL_SetTextureScaleMode(made.Texture.get(), SDL_ScaleModeLinear);
    if (SDL_UpdateTexture(made.Texture.get(), nullptr, made.Texels.data(), made.Width * 4) != 0) {
        throw Failure(std::string("Cannot fill a texture: ") + SDL_GetError());
    }
    made.Texels = {};
}

TextureCache::Prepared TextureCache::TextureFor(const PicturePtr& picture, Color tint) {
    Variant* variant = FindUnscaled(picture, tint);
    if (!variant) {
        return {};
    }
    if (!variant->Texture) {
        // Drawing into the target keeps texels; the renderer needs a texture of them for the
        // few draws it does itself.
        variant->Texture.reset(SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                                 SDL_TEXTUREACCESS_STATIC, variant->Width, variant->Height));
        if (!variant->Texture || SDL_UpdateTexture(variant->Texture.get(), nullptr, variant->Texels.data(),
                                                   variant->Width * 4) != 0) {
            Log::Warning(std::string("Renderer: picture skipped: cannot make a texture: ") + SDL_GetError());
            variant->Texture.reset();
            return {};
        }
        SDL_SetTextureScaleMode(variant->Texture.get(), SDL_ScaleModeLinear);
    }
    const Rgba8 t = paint::ToRgba8(tint);
    SDL_Texture* texture = variant->Texture.get();
    // Copying without blending writes the same pixels when nothing is translucent, several
    // times faster on the software renderer.
    SDL_SetTextureBlendMode(texture,
                            variant->Opaque && t.A == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    if (!intoTarget_) {
        SDL_SetTextureColorMod(texture, t.R, t.G, t.B);
    }
    SDL_SetTextureAlphaMod(texture, t.A);
    return {texture, variant->Width, variant->Height};
}

} // namespace platform
