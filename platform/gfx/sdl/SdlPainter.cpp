#include "platform/gfx/sdl/SdlPainter.h"

#include "platform/core/Failure.h"
#include "platform/core/FailureText.h"
#include "platform/core/Log.h"
#include "platform/gfx/TextLayout.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>

namespace platform {

namespace {

// Textures of live pictures that were not drawn for this many frames are released (about ten
// seconds at 60 frames per second); they are uploaded again when drawn again.
constexpr uint64_t UnusedFramesBeforeRelease = 600;

// Textures kept per picture (tints and scaled sizes on software renderers); a colour or size
// animation replaces the least recently used one instead of piling up textures.
constexpr size_t MaxVariantsPerPicture = 4;

// Opaque rectangles smaller than this (in pixels) hide too little to be worth testing against;
// of the rest, the largest ones are kept. Pieces of a partly hidden command are not split further
// than MaxVisibleParts: painting a few hidden pixels twice is cheaper than tracking them.
constexpr int MinOccluderArea = 32 * 32;
constexpr size_t MaxOccluders = 64;
constexpr size_t MaxVisibleParts = 64;

constexpr uint32_t WhiteTint = 0xffffffffu;

Uint8 ToByte(float value) {
    return Uint8(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

SDL_Color ToSdl(Color c) {
    return {ToByte(c.R), ToByte(c.G), ToByte(c.B), ToByte(c.A)};
}

uint32_t Pack(SDL_Color c) {
    return uint32_t(c.r) | uint32_t(c.g) << 8 | uint32_t(c.b) << 16 | uint32_t(c.a) << 24;
}

// The part of a tint baked into copies drawn into the target: the colour, at full alpha.
uint32_t BakedTint(Color tint) {
    SDL_Color c = ToSdl(tint);
    c.a = 255;
    return Pack(c);
}

// Coordinates far outside any output are pinned, so rounding them stays defined.
float Pin(float v) {
    return std::clamp(std::isfinite(v) ? v : 0.0f, -1e7f, 1e7f);
}

int Round(float v) {
    return int(std::lround(Pin(v)));
}

// Corner radii above this are drawn at this radius; keeps the cached circle pictures small.
constexpr int MaxCornerRadius = 512;

SDL_Rect Snap(const PixelRect& r) {
    int x0 = Round(r.X), y0 = Round(r.Y), x1 = Round(r.Right()), y1 = Round(r.Bottom());
    return {x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0)};
}

// Every pixel a scaled copy to r may touch.
SDL_Rect SnapOutward(const PixelRect& r) {
    int x0 = int(std::floor(Pin(r.X))), y0 = int(std::floor(Pin(r.Y)));
    int x1 = int(std::ceil(Pin(r.Right()))), y1 = int(std::ceil(Pin(r.Bottom())));
    return {x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0)};
}

SDL_FRect ToFRect(const PixelRect& r) {
    return {r.X, r.Y, r.Width, r.Height};
}

bool IsEmpty(const SDL_Rect& r) {
    return r.w <= 0 || r.h <= 0;
}

bool Same(const SDL_Rect& a, const SDL_Rect& b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

SDL_Rect Intersect(const SDL_Rect& a, const SDL_Rect& b) {
    int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    return {x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0)};
}

SDL_Rect Union(const SDL_Rect& a, const SDL_Rect& b) {
    if (IsEmpty(a)) {
        return b;
    }
    if (IsEmpty(b)) {
        return a;
    }
    int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
    return {x0, y0, x1 - x0, y1 - y0};
}

bool Overlap(const SDL_Rect& a, const SDL_Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// Appends the parts of a outside b: up to four rectangles.
void Subtract(const SDL_Rect& a, const SDL_Rect& b, std::vector<SDL_Rect>& out) {
    if (!Overlap(a, b)) {
        out.push_back(a);
        return;
    }
    const int aBottom = a.y + a.h, bBottom = b.y + b.h, aRight = a.x + a.w, bRight = b.x + b.w;
    if (b.y > a.y) {
        out.push_back({a.x, a.y, a.w, b.y - a.y});
    }
    if (bBottom < aBottom) {
        out.push_back({a.x, bBottom, a.w, aBottom - bBottom});
    }
    const int y0 = std::max(a.y, b.y), y1 = std::min(aBottom, bBottom);
    if (b.x > a.x) {
        out.push_back({a.x, y0, b.x - a.x, y1 - y0});
    }
    if (bRight < aRight) {
        out.push_back({bRight, y0, aRight - bRight, y1 - y0});
    }
}

Uint8 Multiply(unsigned value, unsigned factor) {
    return Uint8(value * factor / 255); // as SDL's own colour modulation rounds
}

// Converts RGBA bytes to ARGB8888 texels multiplied by tint; returns whether all are opaque.
bool BakeTexels(const uint8_t* pixels, int width, int height, int pitch, SDL_Color tint,
                std::vector<uint32_t>& out) {
    out.resize(size_t(width) * size_t(height));
    const bool white = tint.r == 255 && tint.g == 255 && tint.b == 255 && tint.a == 255;
    unsigned alphaAll = 255;
    uint32_t* texel = out.data();
    for (int y = 0; y < height; ++y) {
        const uint8_t* p = pixels + size_t(y) * size_t(pitch);
        for (int x = 0; x < width; ++x, p += 4) {
            unsigned r = p[0], g = p[1], b = p[2], a = p[3];
            if (!white) {
                r = Multiply(r, tint.r);
                g = Multiply(g, tint.g);
                b = Multiply(b, tint.b);
                a = Multiply(a, tint.a);
            }
            alphaAll &= a;
            *texel++ = a << 24 | r << 16 | g << 8 | b;
        }
    }
    return alphaAll == 255;
}

// The size of a picture's texture: the picture's, or no larger than maxSide (above 0) on either
// side for renderers with a texture size limit.
SDL_Point TextureSize(const Picture& picture, int maxSide) {
    if (maxSide <= 0 || std::max(picture.Width(), picture.Height()) <= maxSide) {
        return {picture.Width(), picture.Height()};
    }
    float factor = float(maxSide) / float(std::max(picture.Width(), picture.Height()));
    return {std::max(1, int(picture.Width() * factor)), std::max(1, int(picture.Height() * factor))};
}

// A copy of the picture shrunk to TextureSize.
sdl::SurfacePtr ShrunkSurface(const Picture& picture, int maxSide) {
    const SDL_Point size = TextureSize(picture, maxSide);
    auto source = sdl::ViewAsSurface(picture);
    sdl::SurfacePtr shrunk(SDL_CreateRGBSurfaceWithFormat(0, size.x, size.y, 32, SDL_PIXELFORMAT_RGBA32));
    if (!shrunk || SDL_SoftStretchLinear(source.get(), nullptr, shrunk.get(), nullptr) != 0) {
        throw Failure(std::string("Cannot shrink a picture for the renderer: ") + SDL_GetError());
    }
    return shrunk;
}

// Where the glyph pictures of a text command land: x, y of the layout's pictures, and the
// shadow's offset from there.
struct TextPlacement {
    int X = 0, Y = 0, ShadowDx = 0, ShadowDy = 0;
};

TextPlacement PlaceText(const DrawTextCommand& command, const TextRaster& raster) {
    return {int(std::round(command.X + raster.OriginX)), int(std::round(command.Y + raster.OriginY)),
            int(std::round(command.ShadowOffsetX)), int(std::round(command.ShadowOffsetY))};
}

Color ShadowColour(const DrawTextCommand& command) {
    Color shadow = command.ShadowColor;
    shadow.A *= command.Opacity;
    return shadow;
}

// ARGB8888 pixel arithmetic for drawing into the target. Blending is SDL's BLEND mode done
// exactly: colour = src * a + dst * (1 - a), alpha = a + dst alpha * (1 - a), rounded.

constexpr uint32_t AlphaMask = 0xff000000u;

uint32_t ToArgb(SDL_Color c) {
    return uint32_t(c.a) << 24 | uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | uint32_t(c.b);
}

// x / 255 rounded, in each of the two 16-bit lanes of x (each lane at most 255 * 255).
uint32_t Div255Lanes(uint32_t x) {
    x += 0x00800080u;
    return ((x + ((x >> 8) & 0x00ff00ffu)) >> 8) & 0x00ff00ffu;
}

uint32_t Blend(uint32_t src, uint32_t dst) {
    const uint32_t a = src >> 24, ia = 255 - a;
    const uint32_t rb = Div255Lanes((src & 0x00ff00ffu) * a + (dst & 0x00ff00ffu) * ia);
    // Green in the low lane, alpha in the high one: alpha = (255 * a + dstA * ia) / 255.
    const uint32_t ga =
        Div255Lanes((((src >> 8) & 0xffu) | 0x00ff0000u) * a + ((dst >> 8) & 0x00ff00ffu) * ia);
    return ga << 8 | rb;
}

void BlendPixel(uint32_t src, uint32_t& dst) {
    const uint32_t a = src >> 24;
    if (a == 255) {
        dst = src;
    } else if (a != 0) {
        dst = Blend(src, dst);
    }
}

// Blends a row of texels; groups of four that are all transparent or all opaque (most of a
// glyph mask) are skipped or copied whole.
void BlendRow(const uint32_t* src, uint32_t* dst, int count) {
    constexpr uint64_t Alphas = 0xff000000ff000000ull;
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        uint64_t p0, p1;
        std::memcpy(&p0, src + i, 8);
        std::memcpy(&p1, src + i + 2, 8);
        if (((p0 | p1) & Alphas) == 0) {
            continue;
        }
        if ((p0 & p1 & Alphas) == Alphas) {
            std::memcpy(dst + i, src + i, 16);
            continue;
        }
        for (int k = 0; k < 4; ++k) {
            BlendPixel(src[i + k], dst[i + k]);
        }
    }
    for (; i < count; ++i) {
        BlendPixel(src[i], dst[i]);
    }
}

// Blends a row of texels whose alpha is first multiplied by alpha (below 255), rounded as SDL's
// alpha modulation does.
void BlendRowFaded(const uint32_t* src, uint32_t* dst, int count, uint32_t alpha) {
    for (int i = 0; i < count; ++i) {
        const uint32_t a = (src[i] >> 24) * alpha / 255;
        if (a != 0) {
            dst[i] = Blend((src[i] & 0x00ffffffu) | a << 24, dst[i]);
        }
    }
}

void BlendColourRow(uint32_t colour, uint32_t* dst, int count) {
    const uint32_t a = colour >> 24, ia = 255 - a;
    const uint32_t rb = (colour & 0x00ff00ffu) * a, ga = (((colour >> 8) & 0xffu) | 0x00ff0000u) * a;
    for (int i = 0; i < count; ++i) {
        const uint32_t d = dst[i];
        dst[i] =
            Div255Lanes(ga + ((d >> 8) & 0x00ff00ffu) * ia) << 8 | Div255Lanes(rb + (d & 0x00ff00ffu) * ia);
    }
}

// The first and last column with any alpha of each row (0, 0 for an empty row).
std::vector<std::pair<int, int>> FindInk(const std::vector<uint32_t>& texels, int width, int height) {
    std::vector<std::pair<int, int>> ink(size_t(height), {0, 0});
    for (int y = 0; y < height; ++y) {
        const uint32_t* row = texels.data() + size_t(y) * size_t(width);
        int first = 0, last = width;
        while (first < last && (row[first] & AlphaMask) == 0) {
            ++first;
        }
        while (last > first && (row[last - 1] & AlphaMask) == 0) {
            --last;
        }
        ink[size_t(y)] = {first, last};
    }
    return ink;
}

sdl::SurfacePtr WrapArgb(uint32_t* texels, int width, int height) {
    return sdl::SurfacePtr(
        SDL_CreateRGBSurfaceWithFormatFrom(texels, width, height, 32, width * 4, SDL_PIXELFORMAT_ARGB8888));
}

// Scales source (texels of an ARGB8888 image) to the whole of out: SDL's own linear stretch, the
// one its software renderer uses for scaled copies.
void Stretch(const uint32_t* texels, int width, int height, const SDL_Rect& source,
             std::vector<uint32_t>& out, int outWidth, int outHeight) {
    out.resize(size_t(outWidth) * size_t(outHeight));
    auto from = WrapArgb(const_cast<uint32_t*>(texels), width, height);
    auto to = WrapArgb(out.data(), outWidth, outHeight);
    if (!from || !to || SDL_SoftStretchLinear(from.get(), &source, to.get(), nullptr) != 0) {
        throw Failure(std::string("Cannot scale a picture: ") + SDL_GetError());
    }
}

// The texels SDL copies for a source rectangle.
SDL_Rect SourceTexels(const PixelRect& source) {
    const int x = int(std::floor(Pin(source.X))), y = int(std::floor(Pin(source.Y)));
    return {x, y, std::max(1, Round(source.Right()) - x), std::max(1, Round(source.Bottom()) - y)};
}

// The pixels a copy to dest covers: SDL's software renderer truncates.
SDL_Rect DestPixels(const PixelRect& dest) {
    return {int(Pin(dest.X)), int(Pin(dest.Y)), int(Pin(dest.Width)), int(Pin(dest.Height))};
}

bool Inside(const SDL_Rect& inner, int width, int height) {
    return inner.x >= 0 && inner.y >= 0 && inner.w > 0 && inner.h > 0 && inner.x + inner.w <= width &&
           inner.y + inner.h <= height;
}

} // namespace

SdlPainter::SdlPainter(SDL_Renderer* renderer, SDL_Surface* target) : renderer_(renderer) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer_, &info) == 0) {
        maxTextureSide_ = std::min(info.max_texture_width > 0 ? info.max_texture_width : INT32_MAX,
                                   info.max_texture_height > 0 ? info.max_texture_height : INT32_MAX);
        if (maxTextureSide_ == INT32_MAX) {
            maxTextureSide_ = 0;
        }
    }
    if (target && target->format->format == SDL_PIXELFORMAT_ARGB8888 && !SDL_MUSTLOCK(target)) {
        target_ = target;
    }
    SetBlendMode(SDL_BLENDMODE_BLEND);
}

SdlPainter::~SdlPainter() = default;

size_t SdlPainter::TextureCount() const {
    size_t count = 0;
    for (const auto& [id, entry] : textures_) {
        count += entry.Variants.size();
    }
    return count;
}

void SdlPainter::BeginFrame(Color clear, int pixelWidth, int pixelHeight) {
    ++frame_;
    output_ = {0, 0, pixelWidth, pixelHeight};
    clips_.assign(1, output_);
    SDL_RenderSetClipRect(renderer_, nullptr);
    appliedClip_.reset();
    occluders_.clear();
    pendingClear_ = clear;
}

void SdlPainter::Draw(const DrawList& list) {
    if (clips_.empty()) {
        clips_.assign(1, SDL_Rect{0, 0, INT32_MAX / 2, INT32_MAX / 2});
    }
    Plan(list);
    PaintPendingClear();
    ApplyClip();
    const size_t depth = clips_.size();
    const auto& commands = list.Commands();
    for (size_t i = 0; i < commands.size(); ++i) {
        if (std::holds_alternative<PopClipCommand>(commands[i]) && clips_.size() <= depth) {
            continue; // a pop without its push in this list
        }
        std::visit([this, i](const auto& c) { Paint(c, i); }, commands[i]);
    }
    if (clips_.size() > depth) {
        clips_.resize(depth);
        ApplyClip();
    }
    occluders_.clear();
}

void SdlPainter::EndFrame() {
    PaintPendingClear();
    if (clips_.size() > 1) {
        clips_.resize(1);
    }
    SDL_RenderSetClipRect(renderer_, nullptr);
    appliedClip_.reset();
    for (auto it = textures_.begin(); it != textures_.end();) {
        auto& variants = it->second.Variants;
        std::erase_if(variants, [this](const TextureVariant& v) {
            return frame_ - v.LastUsed > UnusedFramesBeforeRelease;
        });
        if (it->second.Owner.expired() || variants.empty()) {
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

MutablePicturePtr SdlPainter::ReadPixels(int pixelWidth, int pixelHeight) {
    auto picture = std::make_shared<Picture>(pixelWidth, pixelHeight);
    if (picture->Empty()) {
        return picture;
    }
    PaintPendingClear();
    SDL_RenderSetClipRect(renderer_, nullptr);
    appliedClip_.reset();
    int result = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32,
                                      picture->MutablePixels().data(), pixelWidth * 4);
    ApplyClip();
    if (result != 0) {
        throw Failure(std::string("Cannot read the rendered pixels: ") + SDL_GetError());
    }
    return picture;
}

void SdlPainter::Plan(const DrawList& list) {
    const auto& commands = list.Commands();
    bounds_.assign(commands.size(), SDL_Rect{});
    occluders_.clear();
    std::vector<SDL_Rect> clips{clips_.back()};
    for (size_t i = 0; i < commands.size(); ++i) {
        const DrawCommand& command = commands[i];
        if (const auto* push = std::get_if<PushClipCommand>(&command)) {
            clips.push_back(Intersect(clips.back(), Snap(push->Rect)));
        } else if (std::holds_alternative<PopClipCommand>(command)) {
            if (clips.size() > 1) {
                clips.pop_back();
            }
        } else {
            bounds_[i] = Intersect(BoundsOf(command), clips.back());
            if (const auto* rect = std::get_if<DrawRectCommand>(&command); rect && !IsEmpty(bounds_[i])) {
                AddOccluders(i, *rect, clips.back());
            }
        }
    }
    if (occluders_.size() > MaxOccluders) {
        auto area = [](const Occluder& o) { return int64_t(o.Rect.w) * o.Rect.h; };
        std::nth_element(occluders_.begin(), occluders_.begin() + MaxOccluders, occluders_.end(),
                         [&](const Occluder& a, const Occluder& b) { return area(a) > area(b); });
        occluders_.resize(MaxOccluders);
        std::sort(occluders_.begin(), occluders_.end(),
                  [](const Occluder& a, const Occluder& b) { return a.Index < b.Index; });
    }
}

SDL_Rect SdlPainter::BoundsOf(const DrawCommand& command) const {
    if (const auto* rect = std::get_if<DrawRectCommand>(&command)) {
        return ToByte(rect->Fill.A) > 0 ? Snap(rect->Rect) : SDL_Rect{};
    }
    if (const auto* picture = std::get_if<DrawPictureCommand>(&command)) {
        if (!picture->Picture || picture->Picture->Empty() || picture->Dest.Empty() ||
            ToByte(picture->Tint.A) == 0) {
            return {};
        }
        return SnapOutward(picture->Dest);
    }
    const auto* text = std::get_if<DrawTextCommand>(&command);
    if (!text || !text->Layout || text->Opacity <= 0) {
        return {};
    }
    const TextRaster& raster = text->Layout->Raster();
    const TextPlacement at = PlaceText(*text, raster);
    auto area = [](const PicturePtr& picture, int x, int y) {
        return picture ? SDL_Rect{x, y, picture->Width(), picture->Height()} : SDL_Rect{};
    };
    SDL_Rect bounds = Union(area(raster.Mask, at.X, at.Y), area(raster.Coloured, at.X, at.Y));
    if (ToByte(ShadowColour(*text).A) > 0) {
        bounds = Union(bounds, area(raster.ShadowMask, at.X + at.ShadowDx, at.Y + at.ShadowDy));
    }
    return bounds;
}

void SdlPainter::AddOccluders(size_t index, const DrawRectCommand& command, const SDL_Rect& clip) {
    if (ToByte(command.Fill.A) < 255) {
        return;
    }
    const SDL_Rect r = Snap(command.Rect);
    const int radius = std::min({Round(command.CornerRadius), r.w / 2, r.h / 2, MaxCornerRadius});
    auto add = [&](const SDL_Rect& part) {
        SDL_Rect hidden = Intersect(part, clip);
        if (int64_t(hidden.w) * hidden.h >= MinOccluderArea) {
            occluders_.push_back({index, hidden});
        }
    };
    if (radius <= 0) {
        add(r);
        return;
    }
    // A rounded rectangle is solid apart from its corners: a cross of two bands.
    add({r.x + radius, r.y, r.w - 2 * radius, r.h});
    add({r.x, r.y + radius, r.w, r.h - 2 * radius});
}

std::span<const SDL_Rect> SdlPainter::VisibleParts(size_t index, const SDL_Rect& bounds) {
    auto first = std::upper_bound(occluders_.cbegin(), occluders_.cend(), index,
                                  [](size_t i, const Occluder& o) { return i < o.Index; });
    return VisibleParts(first, bounds);
}

std::span<const SDL_Rect> SdlPainter::VisibleParts(std::vector<Occluder>::const_iterator first,
                                                   const SDL_Rect& bounds) {
    parts_.clear();
    if (IsEmpty(bounds)) {
        return parts_;
    }
    parts_.push_back(bounds);
    for (auto it = first; it != occluders_.cend() && !parts_.empty() && parts_.size() <= MaxVisibleParts;
         ++it) {
        if (!Overlap(it->Rect, bounds)) {
            continue;
        }
        partsScratch_.clear();
        for (const SDL_Rect& part : parts_) {
            Subtract(part, it->Rect, partsScratch_);
        }
        parts_.swap(partsScratch_);
    }
    return parts_;
}

void SdlPainter::PaintPendingClear() {
    if (!pendingClear_) {
        return;
    }
    const SDL_Color c = ToSdl(*pendingClear_);
    pendingClear_.reset();
    SDL_RenderSetClipRect(renderer_, nullptr);
    appliedClip_.reset();
    auto parts = VisibleParts(occluders_.cbegin(), output_);
    if (target_) {
        FillTarget(parts, c, FillOp::Replace);
        return;
    }
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
    if (parts.size() == 1 && Same(parts[0], output_)) {
        SDL_RenderClear(renderer_);
    } else if (!parts.empty()) {
        // Filling without blending sets the pixels exactly as clearing does.
        SetBlendMode(SDL_BLENDMODE_NONE);
        SDL_RenderFillRects(renderer_, parts.data(), int(parts.size()));
    }
}

bool SdlPainter::VariantKey::operator==(const VariantKey& other) const {
    return Tint == other.Tint && Same(Source, other.Source) && Width == other.Width && Height == other.Height;
}

SdlPainter::CachedPicture& SdlPainter::EntryFor(const Picture& picture) {
    auto& entry = textures_[picture.Id()];
    if (entry.Version != picture.Version()) {
        entry.Variants.clear();
        entry.Wanted.reset();
        entry.Version = picture.Version();
    }
    return entry;
}

SdlPainter::TextureVariant* SdlPainter::UnscaledVariant(const PicturePtr& picture, Color tint) {
    if (!picture || picture->Empty()) {
        return nullptr;
    }
    // Tints are baked in only where drawing into the target; renderers modulate.
    return FindOrMake(picture, EntryFor(*picture), {target_ ? BakedTint(tint) : WhiteTint});
}

SdlPainter::TextureVariant* SdlPainter::ScaledVariant(const PicturePtr& picture, Color tint,
                                                      const SDL_Rect& source, const SDL_Rect& dest) {
    const VariantKey key{BakedTint(tint), source, dest.w, dest.h};
    CachedPicture& entry = EntryFor(*picture);
    auto found = std::find_if(entry.Variants.begin(), entry.Variants.end(),
                              [&](const TextureVariant& v) { return v.Key == key; });
    if (found == entry.Variants.end()) {
        // A size that differs from one asked for in this or the frame before is likely a step
        // of an animation: it is scaled on the fly until it holds for a frame.
        bool make = true;
        if (entry.Wanted && *entry.Wanted == key) {
            make = entry.WantedSince < frame_;
        } else {
            make = !entry.Wanted || entry.WantedLast + 1 < frame_;
            entry.Wanted = key;
            entry.WantedSince = frame_;
        }
        entry.WantedLast = frame_;
        if (!make) {
            return nullptr;
        }
    }
    return FindOrMake(picture, entry, key);
}

SdlPainter::TextureVariant* SdlPainter::FindOrMake(const PicturePtr& picture, CachedPicture& entry,
                                                   const VariantKey& key) {
    auto found = std::find_if(entry.Variants.begin(), entry.Variants.end(),
                              [&](const TextureVariant& v) { return v.Key == key; });
    if (found != entry.Variants.end()) {
        found->LastUsed = frame_;
        return &*found;
    }
    TextureVariant made;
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
        entry.Variants.erase(std::min_element(
            entry.Variants.begin(), entry.Variants.end(),
            [](const TextureVariant& a, const TextureVariant& b) { return a.LastUsed < b.LastUsed; }));
    }
    entry.Owner = picture;
    entry.Variants.push_back(std::move(made));
    ++uploads_;
    return &entry.Variants.back();
}

SdlPainter::TextureVariant SdlPainter::MakeVariant(const Picture& picture, const VariantKey& key) {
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
        pixels += size_t(key.Source.y) * size_t(pitch) + size_t(key.Source.x) * 4;
        w = key.Source.w;
        h = key.Source.h;
    }
    const SDL_Color tint{Uint8(key.Tint), Uint8(key.Tint >> 8), Uint8(key.Tint >> 16), Uint8(key.Tint >> 24)};
    TextureVariant made;
    made.Key = key;
    made.LastUsed = frame_;
    made.Opaque = BakeTexels(pixels, w, h, pitch, tint, made.Texels);
    made.Width = w;
    made.Height = h;
    if (key.Width > 0) {
        std::vector<uint32_t> scaled;
        Stretch(made.Texels.data(), w, h, {0, 0, w, h}, scaled, key.Width, key.Height);
        made.Texels.swap(scaled);
        made.Width = key.Width;
        made.Height = key.Height;
    }
    if (target_) {
        if (!made.Opaque) {
            made.RowInk = FindInk(made.Texels, made.Width, made.Height);
        }
        return made;
    }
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
    return made;
}

SdlPainter::PreparedTexture SdlPainter::TextureFor(const PicturePtr& picture, Color tint) {
    TextureVariant* variant = UnscaledVariant(picture, tint);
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
    const SDL_Color t = ToSdl(tint);
    SDL_Texture* texture = variant->Texture.get();
    // Copying without blending writes the same pixels when nothing is translucent, several
    // times faster on the software renderer.
    SDL_SetTextureBlendMode(texture,
                            variant->Opaque && t.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    if (!target_) {
        SDL_SetTextureColorMod(texture, t.r, t.g, t.b);
    }
    SDL_SetTextureAlphaMod(texture, t.a);
    return {texture, variant->Width, variant->Height};
}

const PicturePtr& SdlPainter::CirclePicture(int radius) {
    if (auto it = circles_.find(radius); it != circles_.end()) {
        return it->second;
    }
    if (circles_.size() >= 64) {
        circles_.clear(); // an animated radius would otherwise leave one picture per step
    }
    const int d = radius * 2;
    auto circle = std::make_shared<Picture>(d, d);
    for (int y = 0; y < d; ++y) {
        for (int x = 0; x < d; ++x) {
            float dx = x + 0.5f - radius, dy = y + 0.5f - radius;
            float coverage = std::clamp(radius - std::sqrt(dx * dx + dy * dy) + 0.5f, 0.0f, 1.0f);
            circle->Set(x, y, {255, 255, 255, ToByte(coverage)});
        }
    }
    return circles_[radius] = std::move(circle);
}

bool SdlPainter::ClippedAway() const {
    return !clips_.empty() && IsEmpty(clips_.back());
}

void SdlPainter::SetBlendMode(SDL_BlendMode mode) {
    if (mode != drawBlend_) {
        SDL_SetRenderDrawBlendMode(renderer_, mode);
        drawBlend_ = mode;
    }
}

void SdlPainter::ApplyClip() {
    std::optional<SDL_Rect> wanted;
    if (clips_.size() > 1) {
        if (ClippedAway()) {
            return; // nothing is drawn until the pop
        }
        wanted = clips_.back();
    }
    if (wanted.has_value() == appliedClip_.has_value() && (!wanted || Same(*wanted, *appliedClip_))) {
        return;
    }
    SDL_RenderSetClipRect(renderer_, wanted ? &*wanted : nullptr);
    appliedClip_ = wanted;
}

SDL_Rect SdlPainter::TargetClip() const {
    return Intersect(clips_.back(), {0, 0, target_->w, target_->h});
}

void SdlPainter::FillTarget(std::span<const SDL_Rect> parts, SDL_Color colour, FillOp op) {
    const SDL_Rect clip = TargetClip();
    const uint32_t argb = ToArgb(colour);
    for (const SDL_Rect& part : parts) {
        const SDL_Rect r = Intersect(part, clip);
        for (int y = r.y; y < r.y + r.h; ++y) {
            uint32_t* row =
                static_cast<uint32_t*>(target_->pixels) + size_t(y) * size_t(target_->pitch / 4) + r.x;
            if (op == FillOp::Replace || colour.a == 255) {
                std::fill_n(row, r.w, argb);
            } else {
                BlendColourRow(argb, row, r.w);
            }
        }
    }
}

SdlPainter::PixelView SdlPainter::View(const TextureVariant& variant, Uint8 alpha) {
    return {variant.Texels.data(),
            variant.Width,
            variant.Height,
            variant.Opaque,
            variant.RowInk.empty() ? nullptr : variant.RowInk.data(),
            alpha};
}

void SdlPainter::CompositeTarget(const PixelView& pixels, SDL_Rect from, int x, int y) {
    // Clipped to the pixels' own bounds first, as SDL clips a source rectangle.
    const SDL_Rect inPixels = Intersect(from, {0, 0, pixels.Width, pixels.Height});
    x += inPixels.x - from.x;
    y += inPixels.y - from.y;
    const SDL_Rect dest = Intersect({x, y, inPixels.w, inPixels.h}, TargetClip());
    if (IsEmpty(dest)) {
        return;
    }
    const int sx = inPixels.x + dest.x - x, sy = inPixels.y + dest.y - y;
    const size_t targetStride = size_t(target_->pitch / 4);
    for (int row = 0; row < dest.h; ++row) {
        const int srcY = sy + row;
        int first = sx, last = sx + dest.w;
        if (pixels.RowInk) {
            first = std::max(first, pixels.RowInk[srcY].first);
            last = std::min(last, pixels.RowInk[srcY].second);
            if (first >= last) {
                continue;
            }
        }
        const uint32_t* src = pixels.Texels + size_t(srcY) * size_t(pixels.Width) + first;
        uint32_t* dst = static_cast<uint32_t*>(target_->pixels) + size_t(dest.y + row) * targetStride +
                        (dest.x + first - sx);
        if (pixels.Alpha < 255) {
            BlendRowFaded(src, dst, last - first, pixels.Alpha);
        } else if (pixels.Opaque) {
            std::memcpy(dst, src, size_t(last - first) * 4);
        } else {
            BlendRow(src, dst, last - first);
        }
    }
}

void SdlPainter::AfterRendererDraw() {
    if (target_) {
        SDL_RenderFlush(renderer_); // before the next write of our own into the same pixels
    }
}

void SdlPainter::Paint(const PushClipCommand& command, size_t) {
    clips_.push_back(Intersect(clips_.back(), Snap(command.Rect)));
    ApplyClip();
}

void SdlPainter::Paint(const PopClipCommand&, size_t) {
    clips_.pop_back();
    ApplyClip();
}

void SdlPainter::Paint(const DrawRectCommand& command, size_t index) {
    auto visible = VisibleParts(index, bounds_[index]);
    if (visible.empty()) {
        return;
    }
    const SDL_Color c = ToSdl(command.Fill);
    const FillOp op = c.a == 255 ? FillOp::Replace : FillOp::Blend;
    const SDL_Rect r = Snap(command.Rect);
    const int radius = std::min({Round(command.CornerRadius), r.w / 2, r.h / 2, MaxCornerRadius});
    const int x1 = r.x + r.w - radius, y1 = r.y + r.h - radius;
    const SDL_Rect corners[4][2] = {
        {{0, 0, radius, radius}, {r.x, r.y, radius, radius}},
        {{radius, 0, radius, radius}, {x1, r.y, radius, radius}},
        {{0, radius, radius, radius}, {r.x, y1, radius, radius}},
        {{radius, radius, radius, radius}, {x1, y1, radius, radius}},
    };
    const SDL_Rect body[3] = {
        {r.x + radius, r.y, r.w - 2 * radius, r.h},
        {r.x, r.y + radius, radius, r.h - 2 * radius},
        {x1, r.y + radius, radius, r.h - 2 * radius},
    };
    if (target_) {
        const TextureVariant* circle =
            radius > 0 ? UnscaledVariant(CirclePicture(radius), command.Fill) : nullptr;
        if (!circle) {
            // Only the parts no later opaque rectangle covers: the same pixels, less filling.
            FillTarget(visible, c, op);
            return;
        }
        for (const auto& corner : corners) {
            CompositeTarget(View(*circle, c.a), corner[0], corner[1].x, corner[1].y);
        }
        for (const auto& part : body) {
            if (part.w > 0 && part.h > 0) {
                FillTarget(std::span(&part, 1), c, op);
            }
        }
        return;
    }
    // Blending an opaque colour gives exactly the colour, at many times the cost in software.
    SetBlendMode(op == FillOp::Replace ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
    const PreparedTexture circle =
        radius > 0 ? TextureFor(CirclePicture(radius), command.Fill) : PreparedTexture{};
    if (!circle) {
        SDL_RenderFillRects(renderer_, visible.data(), int(visible.size()));
        return;
    }
    for (const auto& corner : corners) {
        SDL_RenderCopy(renderer_, circle.Texture, &corner[0], &corner[1]);
    }
    for (const auto& part : body) {
        if (part.w > 0 && part.h > 0) {
            SDL_RenderFillRect(renderer_, &part);
        }
    }
}

void SdlPainter::Blit(SDL_Texture* texture, const PixelRect& source, const PixelRect& dest) {
    if (source.Empty() || dest.Empty()) {
        return;
    }
    SDL_Rect src = SourceTexels(source);
    SDL_FRect dst = ToFRect(dest);
    SDL_RenderCopyF(renderer_, texture, &src, &dst);
}

void SdlPainter::BlitWhole(const DrawPictureCommand& command, const PixelRect& source,
                           const PixelRect& dest) {
    if (source.Empty() || dest.Empty()) {
        return;
    }
    const SDL_Rect src = SourceTexels(source), dst = DestPixels(dest);
    if (target_ && !IsEmpty(dst)) {
        const Uint8 alpha = ToByte(command.Tint.A);
        if (src.w == dst.w && src.h == dst.h) {
            if (const TextureVariant* variant = UnscaledVariant(command.Picture, command.Tint)) {
                CompositeTarget(View(*variant, alpha), src, dst.x, dst.y);
            }
            return;
        }
        // Scaled copies up to the output's size are kept or made here; larger ones (a zoomed
        // picture) are left to the renderer.
        const SDL_Point size = TextureSize(*command.Picture, maxTextureSide_);
        if (int64_t(dst.w) * dst.h <= int64_t(output_.w) * output_.h && Inside(src, size.x, size.y)) {
            if (const TextureVariant* scaled = ScaledVariant(command.Picture, command.Tint, src, dst)) {
                CompositeTarget(View(*scaled, alpha), {0, 0, dst.w, dst.h}, dst.x, dst.y);
                return;
            }
            const TextureVariant* variant = UnscaledVariant(command.Picture, command.Tint);
            if (!variant) {
                return;
            }
            try {
                Stretch(variant->Texels.data(), variant->Width, variant->Height, src, scaleScratch_, dst.w,
                        dst.h);
                CompositeTarget({scaleScratch_.data(), dst.w, dst.h, variant->Opaque, nullptr, alpha},
                                {0, 0, dst.w, dst.h}, dst.x, dst.y);
                return;
            } catch (const Failure& e) {
                Log::Warning(FailureText("Renderer: scaling left to SDL: ", e));
            }
        }
    }
    if (auto texture = TextureFor(command.Picture, command.Tint)) {
        Blit(texture.Texture, source, dest);
        AfterRendererDraw();
    }
}

void SdlPainter::Paint(const DrawPictureCommand& command, size_t index) {
    if (VisibleParts(index, bounds_[index]).empty()) {
        return;
    }
    // Source rectangles are in picture pixels; a texture shrunk for the renderer scales them.
    const Picture& picture = *command.Picture;
    const SDL_Point size = TextureSize(picture, maxTextureSide_);
    const float sx = float(size.x) / float(picture.Width());
    const float sy = float(size.y) / float(picture.Height());
    PixelRect source = command.Source.Empty()
                           ? PixelRect{0, 0, float(size.x), float(size.y)}
                           : PixelRect{command.Source.X * sx, command.Source.Y * sy,
                                       command.Source.Width * sx, command.Source.Height * sy};
    const float amount = std::clamp(command.FillAmount, 0.0f, 1.0f);
    if (!command.Slice.Empty()) {
        if (auto texture = TextureFor(command.Picture, command.Tint)) {
            PaintSliced(texture, command, source);
            AfterRendererDraw();
        }
    } else if (command.Fill == PictureFill::Horizontal) {
        PixelRect dest = command.Dest;
        dest.Width *= amount;
        source.Width *= amount;
        BlitWhole(command, source, dest);
    } else if (command.Fill == PictureFill::Whole || amount >= 1) {
        BlitWhole(command, source, command.Dest);
    } else if (amount > 0) {
        if (auto texture = TextureFor(command.Picture, command.Tint)) {
            PaintRadial(texture, command, source);
            AfterRendererDraw();
        }
    }
}

void SdlPainter::PaintRadial(const PreparedTexture& texture, const DrawPictureCommand& command,
                             const PixelRect& source) {
    const PixelRect& d = command.Dest;
    const float cx = d.X + d.Width / 2, cy = d.Y + d.Height / 2;
    const float halfW = d.Width / 2, halfH = d.Height / 2;
    const float end = std::clamp(command.FillAmount, 0.0f, 1.0f) * 2 * std::numbers::pi_v<float>;
    // The pie is clipped to the quad, so its outline runs along the quad's edges: a fan from the
    // centre through the start, every corner passed and the end.
    const float corner = std::atan2(d.Width, d.Height);
    std::vector<float> angles{0};
    for (float a : {corner, std::numbers::pi_v<float> - corner, std::numbers::pi_v<float> + corner,
                    2 * std::numbers::pi_v<float> - corner}) {
        if (a < end) {
            angles.push_back(a);
        }
    }
    angles.push_back(end);

    // Vertex colours carry the tint, but for the colour where the texture has it baked in.
    SDL_Color tint = ToSdl(command.Tint);
    if (target_) {
        tint.r = tint.g = tint.b = 255;
    }
    // SDL refuses the whole geometry when a texture coordinate lies outside 0..1, and rounding
    // at fractional positions puts the quad's edges a hair past it, so both are held inside.
    auto vertex = [&](float x, float y) {
        x = std::clamp(x, d.X, d.Right());
        y = std::clamp(y, d.Y, d.Bottom());
        float u = (source.X + (x - d.X) / d.Width * source.Width) / float(texture.Width);
        float v = (source.Y + (y - d.Y) / d.Height * source.Height) / float(texture.Height);
        return SDL_Vertex{{x, y}, tint, {std::clamp(u, 0.0f, 1.0f), std::clamp(v, 0.0f, 1.0f)}};
    };
    std::vector<SDL_Vertex> vertices{vertex(cx, cy)};
    for (float a : angles) {
        float dx = std::sin(a), dy = -std::cos(a);
        float t = std::min(std::abs(dx) > 1e-6f ? halfW / std::abs(dx) : INFINITY,
                           std::abs(dy) > 1e-6f ? halfH / std::abs(dy) : INFINITY);
        vertices.push_back(vertex(cx + dx * t, cy + dy * t));
    }
    std::vector<int> indices;
    for (int i = 1; i + 1 < int(vertices.size()); ++i) {
        indices.insert(indices.end(), {0, i, i + 1});
    }
    SDL_SetTextureColorMod(texture.Texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture.Texture, 255);
    if (SDL_RenderGeometry(renderer_, texture.Texture, vertices.data(), int(vertices.size()), indices.data(),
                           int(indices.size())) != 0) {
        Log::Warning(std::string("Renderer: a radial fill was not drawn: ") + SDL_GetError());
    }
}

void SdlPainter::PaintSliced(const PreparedTexture& texture, const DrawPictureCommand& command,
                             const PixelRect& source) {
    const PixelRect& d = command.Dest;
    const float textureScale =
        source.Width /
        std::max(command.Source.Empty() ? float(command.Picture->Width()) : command.Source.Width, 1.0f);
    const SliceBorder& b = command.Slice;
    // Borders shrink together when the destination is too small for them.
    float left = b.Left * command.SliceScale, right = b.Right * command.SliceScale;
    float top = b.Top * command.SliceScale, bottom = b.Bottom * command.SliceScale;
    if (left + right > d.Width && left + right > 0) {
        float f = d.Width / (left + right);
        left *= f;
        right *= f;
    }
    if (top + bottom > d.Height && top + bottom > 0) {
        float f = d.Height / (top + bottom);
        top *= f;
        bottom *= f;
    }
    const float sxs[4] = {source.X, source.X + b.Left * textureScale, source.Right() - b.Right * textureScale,
                          source.Right()};
    const float sys[4] = {source.Y, source.Y + b.Top * textureScale,
                          source.Bottom() - b.Bottom * textureScale, source.Bottom()};
    // Edges are snapped to whole pixels, so neighbouring slices share them exactly: SDL truncates
    // a float rectangle's position and size separately, which leaves seams between them.
    auto snapped = [](float edge) { return float(Round(edge)); };
    const float dxs[4] = {snapped(d.X), snapped(d.X + left), snapped(d.Right() - right), snapped(d.Right())};
    const float dys[4] = {snapped(d.Y), snapped(d.Y + top), snapped(d.Bottom() - bottom),
                          snapped(d.Bottom())};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            Blit(texture.Texture, {sxs[col], sys[row], sxs[col + 1] - sxs[col], sys[row + 1] - sys[row]},
                 {dxs[col], dys[row], dxs[col + 1] - dxs[col], dys[row + 1] - dys[row]});
        }
    }
}

void SdlPainter::Paint(const DrawTextCommand& command, size_t index) {
    if (VisibleParts(index, bounds_[index]).empty()) {
        return;
    }
    const TextRaster& raster = command.Layout->Raster();
    const TextPlacement at = PlaceText(command, raster);
    auto paint = [&](const PicturePtr& picture, Color colour, int dx, int dy) {
        if (!picture || ToByte(colour.A) == 0) {
            return;
        }
        if (target_) {
            if (const TextureVariant* v = UnscaledVariant(picture, colour)) {
                CompositeTarget(View(*v, ToByte(colour.A)), {0, 0, v->Width, v->Height}, at.X + dx,
                                at.Y + dy);
            }
            return;
        }
        if (const PreparedTexture texture = TextureFor(picture, colour)) {
            SDL_Rect dst{at.X + dx, at.Y + dy, picture->Width(), picture->Height()};
            SDL_RenderCopy(renderer_, texture.Texture, nullptr, &dst);
        }
    };
    paint(raster.ShadowMask, ShadowColour(command), at.ShadowDx, at.ShadowDy);
    Color text = command.TextColor;
    text.A *= command.Opacity;
    paint(raster.Mask, text, 0, 0);
    paint(raster.Coloured, {1, 1, 1, command.TextColor.A * command.Opacity}, 0, 0);
}

} // namespace platform
