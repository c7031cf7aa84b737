/*
 * Paints draw lists through an SDL renderer. A frame starts by resetting the clip stack, each
 * list's commands are dispatched to the Paint overload for their type, and the end of the frame
 * releases stale textures. Pictures become textures on first use, cached by picture id and
 * uploaded again when the version changes; rounded corners come from a separate cache of white
 * circles. Textures are shared between commands, so the tint is set anew before each use.
 */
#include "platform/gfx/SdlPainter.h"

#include "platform/core/Failure.h"
#include "platform/core/Log.h"
#include "platform/gfx/TextLayout.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace platform {

namespace {

// Textures of live pictures that were not drawn for this many frames are released (about ten
// seconds at 60 frames per second); they are uploaded again when drawn again.
constexpr uint64_t UnusedFramesBeforeRelease = 600;

Uint8 ToByte(float value) {
    return Uint8(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

SDL_Color ToSdl(Color c) {
    return {ToByte(c.R), ToByte(c.G), ToByte(c.B), ToByte(c.A)};
}

// Coordinates far outside any output are pinned, so rounding them stays defined.
int Round(float v) {
    // NaN and both infinities become 0 instead of being pinned to the limits.
    return int(std::lround(std::clamp(std::isfinite(v) ? v : 0.0f, -1e7f, 1e7f)));
}

// Corner radii above this are drawn at this radius; keeps the cached circle pictures small.
constexpr int MaxCornerRadius = 512;

// Rounds the edges, not the size, so neighbours that share an edge leave no gap: 10.4 with width
// 5.2 covers 10 to 16, and a rectangle starting at 15.6 starts at 16.
SDL_Rect Snap(const PixelRect& r) {
    int x0 = Round(r.X), y0 = Round(r.Y), x1 = Round(r.Right()), y1 = Round(r.Bottom());
    return {x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0)};
}

SDL_FRect ToFRect(const PixelRect& r) {
    return {r.X, r.Y, r.Width, r.Height};
}

// Rectangles that do not overlap give a size of 0, which ClippedAway detects.
SDL_Rect Intersect(const SDL_Rect& a, const SDL_Rect& b) {
    int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    return {x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0)};
}

// A copy of the picture no larger than maxSide on either side, for renderers with a texture
// size limit.
sdl::SurfacePtr ShrunkSurface(const Picture& picture, int maxSide) {
    // One factor for both sides keeps the proportions: 8192 x 100 with a limit of 4096 becomes
    // 4096 x 50.
    float factor = float(maxSide) / float(std::max(picture.Width(), picture.Height()));
    int w = std::max(1, int(picture.Width() * factor)), h = std::max(1, int(picture.Height() * factor));
    auto source = sdl::ViewAsSurface(picture);
    sdl::SurfacePtr shrunk(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32));
    if (!shrunk || SDL_SoftStretchLinear(source.get(), nullptr, shrunk.get(), nullptr) != 0) {
        throw Failure(std::string("Cannot shrink a picture for the renderer: ") + SDL_GetError());
    }
    return shrunk;
}

} // namespace

// Takes the smaller of the two texture limits, reading a reported 0 as no limit on that side. With
// neither side limited, maxTextureSide_ becomes 0, which TextureFor takes to mean that no
// shrinking is needed.
SdlPainter::SdlPainter(SDL_Renderer* renderer) : renderer_(renderer) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer_, &info) == 0) {
        maxTextureSide_ = std::min(info.max_texture_width > 0 ? info.max_texture_width : INT32_MAX,
                                   info.max_texture_height > 0 ? info.max_texture_height : INT32_MAX);
        if (maxTextureSide_ == INT32_MAX) {
            maxTextureSide_ = 0;
        }
    }
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

SdlPainter::~SdlPainter() = default;

void SdlPainter::BeginFrame(Color clear, int pixelWidth, int pixelHeight) {
    ++frame_;
    clips_.assign(1, SDL_Rect{0, 0, pixelWidth, pixelHeight});
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_Color c = ToSdl(clear);
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
    SDL_RenderClear(renderer_);
}

void SdlPainter::Draw(const DrawList& list) {
    if (clips_.empty()) {
        // Drawing without BeginFrame gets a practically unlimited clip; half the integer range
        // leaves room for the additions in Intersect.
        clips_.assign(1, SDL_Rect{0, 0, INT32_MAX / 2, INT32_MAX / 2});
    }
    // The stack height on entry is the floor for this list: its pops cannot go below it, and the
    // clip pushes it leaves open are removed at the end, so they do not affect the next list.
    const size_t depth = clips_.size();
    for (const auto& command : list.Commands()) {
        if (std::holds_alternative<PopClipCommand>(command) && clips_.size() <= depth) {
            continue; // a pop without its push in this list
        }
        std::visit([this](const auto& c) { Paint(c); }, command);
    }
    if (clips_.size() > depth) {
        clips_.resize(depth);
        ApplyClip();
    }
}

void SdlPainter::EndFrame() {
    if (clips_.size() > 1) {
        clips_.resize(1);
    }
    SDL_RenderSetClipRect(renderer_, nullptr);
    for (auto it = textures_.begin(); it != textures_.end();) {
        // Owner does not keep the picture alive, so it expires once the picture is gone. A live
        // picture last drawn in frame 100 keeps its texture through frame 700 and loses it at the
        // end of frame 701.
        if (it->second.Owner.expired() || frame_ - it->second.LastUsed > UnusedFramesBeforeRelease) {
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
    SDL_RenderSetClipRect(renderer_, nullptr);
    int result = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32,
                                      picture->MutablePixels().data(), pixelWidth * 4);
    // Comes before the error check, so the current clip is back in force even when this throws.
    ApplyClip();
    if (result != 0) {
        throw Failure(std::string("Cannot read the rendered pixels: ") + SDL_GetError());
    }
    return picture;
}

// Returns the cached texture while the version matches, otherwise uploads the pixels. Gives null
// for a missing or empty picture and when a Failure occurs, so callers must check. The cache entry
// holds the texture's real size, which differs from the picture's after shrinking.
SDL_Texture* SdlPainter::TextureFor(const PicturePtr& picture) {
    if (!picture || picture->Empty()) {
        return nullptr;
    }
    auto& entry = textures_[picture->Id()];
    entry.LastUsed = frame_;
    if (entry.Texture && entry.Version == picture->Version()) {
        return entry.Texture.get();
    }
    try {
        // Declared out here because pixels may point into it until the upload is done.
        sdl::SurfacePtr shrunk;
        const uint8_t* pixels = picture->Pixels().data();
        int w = picture->Width(), h = picture->Height(), pitch = w * 4;
        if (maxTextureSide_ > 0 && std::max(w, h) > maxTextureSide_) {
            shrunk = ShrunkSurface(*picture, maxTextureSide_);
            pixels = static_cast<const uint8_t*>(shrunk->pixels);
            w = shrunk->w;
            h = shrunk->h;
            pitch = shrunk->pitch;
        }
        // A changed picture of the same size reuses its texture and just gets new pixels.
        if (!entry.Texture || entry.Width != w || entry.Height != h) {
            entry.Texture.reset(
                SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, w, h));
            if (!entry.Texture) {
                throw Failure(std::string("Cannot make a texture: ") + SDL_GetError());
            }
            SDL_SetTextureBlendMode(entry.Texture.get(), SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(entry.Texture.get(), SDL_ScaleModeLinear);
        }
        SDL_UpdateTexture(entry.Texture.get(), nullptr, pixels, pitch);
        entry.Owner = picture;
        entry.Version = picture->Version();
        entry.Width = w;
        entry.Height = h;
        ++uploads_;
        return entry.Texture.get();
    } catch (const Failure& e) {
        Log::Warning(std::string("Renderer: picture skipped: ") + e.what());
        // Removes the half-filled entry, so the next draw tries again from the start.
        textures_.erase(picture->Id());
        return nullptr;
    }
}

SDL_Texture* SdlPainter::CircleTexture(int radius) {
    if (auto it = circles_.find(radius); it != circles_.end()) {
        return it->second.get();
    }
    if (circles_.size() >= 64) {
        circles_.clear(); // an animated radius would otherwise leave one picture per step
    }
    // The reference is taken after the clearing above, which would otherwise leave it dangling.
    auto& texture = circles_[radius];
    const int d = radius * 2;
    Picture circle(d, d);
    for (int y = 0; y < d; ++y) {
        for (int x = 0; x < d; ++x) {
            float dx = x + 0.5f - radius, dy = y + 0.5f - radius;
            // Fades the edge over about one pixel by distance from the centre. At radius 4 the
            // pixel (3, 0) is 3.54 away and gets coverage 0.96, alpha 246, while the corner pixel
            // (0, 0) gets 0.
            float coverage = std::clamp(radius - std::sqrt(dx * dx + dy * dy) + 0.5f, 0.0f, 1.0f);
            circle.Set(x, y, {255, 255, 255, ToByte(coverage)});
        }
    }
    texture.reset(SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, d, d));
    if (!texture) {
        return nullptr;
    }
    SDL_UpdateTexture(texture.get(), nullptr, circle.Pixels().data(), d * 4);
    SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
    return texture.get();
}

bool SdlPainter::ClippedAway() const {
    return !clips_.empty() && (clips_.back().w <= 0 || clips_.back().h <= 0);
}

// An empty clip is not passed to SDL; the drawing overloads test ClippedAway and paint nothing
// instead. At the bottom of the stack clipping is off, as that entry stands for the whole output.
void SdlPainter::ApplyClip() {
    if (clips_.size() <= 1) {
        SDL_RenderSetClipRect(renderer_, nullptr);
    } else if (!ClippedAway()) {
        SDL_RenderSetClipRect(renderer_, &clips_.back());
    }
}

void SdlPainter::Paint(const PushClipCommand& command) {
    clips_.push_back(Intersect(clips_.back(), Snap(command.Rect)));
    ApplyClip();
}

void SdlPainter::Paint(const PopClipCommand&) {
    // Draw has already skipped pops without a push, so the bottom entry stays.
    clips_.pop_back();
    ApplyClip();
}

void SdlPainter::Paint(const DrawRectCommand& command) {
    if (ClippedAway() || command.Rect.Empty() || command.Fill.A <= 0) {
        return;
    }
    SDL_Color c = ToSdl(command.Fill);
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
    SDL_Rect r = Snap(command.Rect);
    // Limited to half of each side so the corners cannot overlap: a 100 x 20 rectangle with radius
    // 16 uses 10.
    int radius = std::min({Round(command.CornerRadius), r.w / 2, r.h / 2, MaxCornerRadius});
    SDL_Texture* circle = radius > 0 ? CircleTexture(radius) : nullptr;
    // Also reached when the circle texture could not be made; the rectangle then has square
    // corners.
    if (!circle) {
        SDL_RenderFillRect(renderer_, &r);
        return;
    }
    SDL_SetTextureColorMod(circle, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(circle, c.a);
    const int x1 = r.x + r.w - radius, y1 = r.y + r.h - radius;
    const SDL_Rect corners[4][2] = {
        {{0, 0, radius, radius}, {r.x, r.y, radius, radius}},
        {{radius, 0, radius, radius}, {x1, r.y, radius, radius}},
        {{0, radius, radius, radius}, {r.x, y1, radius, radius}},
        {{radius, radius, radius, radius}, {x1, y1, radius, radius}},
    };
    for (const auto& corner : corners) {
        SDL_RenderCopy(renderer_, circle, &corner[0], &corner[1]);
    }
    // The middle part has full height and the side parts fit between the corners. No two pieces
    // overlap, since a translucent fill would show darker where it was blended twice.
    const SDL_Rect body[3] = {
        {r.x + radius, r.y, r.w - 2 * radius, r.h},
        {r.x, r.y + radius, radius, r.h - 2 * radius},
        {x1, r.y + radius, radius, r.h - 2 * radius},
    };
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
    // SDL takes whole source pixels here, so the area is widened to at least one pixel; the
    // destination keeps its fractions, so a growing bar moves smoothly.
    SDL_Rect src{int(std::floor(source.X)), int(std::floor(source.Y)),
                 std::max(1, Round(source.Right()) - int(std::floor(source.X))),
                 std::max(1, Round(source.Bottom()) - int(std::floor(source.Y)))};
    SDL_FRect dst = ToFRect(dest);
    SDL_RenderCopyF(renderer_, texture, &src, &dst);
}

void SdlPainter::Paint(const DrawPictureCommand& command) {
    if (ClippedAway() || command.Dest.Empty() || command.Tint.A <= 0) {
        return;
    }
    SDL_Texture* texture = TextureFor(command.Picture);
    if (!texture) {
        return;
    }
    // TextureFor has just succeeded, so the entry exists and its size is current.
    const auto& entry = textures_[command.Picture->Id()];
    // Source rectangles are in picture pixels; a texture shrunk for the renderer scales them.
    const float sx = float(entry.Width) / float(command.Picture->Width());
    const float sy = float(entry.Height) / float(command.Picture->Height());
    PixelRect source = command.Source.Empty()
                           ? PixelRect{0, 0, float(entry.Width), float(entry.Height)}
                           : PixelRect{command.Source.X * sx, command.Source.Y * sy,
                                       command.Source.Width * sx, command.Source.Height * sy};
    SDL_Color tint = ToSdl(command.Tint);
    SDL_SetTextureColorMod(texture, tint.r, tint.g, tint.b);
    SDL_SetTextureAlphaMod(texture, tint.a);

    // A sliced picture ignores Fill and FillAmount.
    if (!command.Slice.Empty()) {
        PaintSliced(texture, command, source);
        return;
    }
    const float amount = std::clamp(command.FillAmount, 0.0f, 1.0f);
    switch (command.Fill) {
    case PictureFill::Whole:
        Blit(texture, source, command.Dest);
        break;
    case PictureFill::Horizontal: {
        PixelRect dest = command.Dest;
        // Destination and source are cut by the same share, so the picture is uncovered from the
        // left and not squeezed.
        dest.Width *= amount;
        source.Width *= amount;
        Blit(texture, source, dest);
        break;
    }
    case PictureFill::Radial360:
        if (amount >= 1) {
            Blit(texture, source, command.Dest);
        } else if (amount > 0) {
            PaintRadial(texture, command, source);
        }
        break;
    }
}

// Draws the pie as a triangle fan, clockwise from the top. On a square with amount 0.5 the angles
// are 0, a quarter of pi, three quarters of pi and pi, which with the centre make five vertices
// and three triangles.
void SdlPainter::PaintRadial(SDL_Texture* texture, const DrawPictureCommand& command,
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

    int texW = 0, texH = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &texW, &texH);
    SDL_Color tint = ToSdl(command.Tint);
    auto vertex = [&](float x, float y) {
        float u = (source.X + (x - d.X) / d.Width * source.Width) / float(texW);
        float v = (source.Y + (y - d.Y) / d.Height * source.Height) / float(texH);
        return SDL_Vertex{{x, y}, tint, {u, v}};
    };
    std::vector<SDL_Vertex> vertices{vertex(cx, cy)};
    for (float a : angles) {
        float dx = std::sin(a), dy = -std::cos(a);
        // Distance along the ray to the nearer edge; a ray parallel to an edge pair would divide
        // by almost zero, so that pair counts as infinitely far.
        float t = std::min(std::abs(dx) > 1e-6f ? halfW / std::abs(dx) : INFINITY,
                           std::abs(dy) > 1e-6f ? halfH / std::abs(dy) : INFINITY);
        vertices.push_back(vertex(cx + dx * t, cy + dy * t));
    }
    std::vector<int> indices;
    for (int i = 1; i + 1 < int(vertices.size()); ++i) {
        indices.insert(indices.end(), {0, i, i + 1});
    }
    // Vertex colours carry the tint here.
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture, 255);
    SDL_RenderGeometry(renderer_, texture, vertices.data(), int(vertices.size()), indices.data(),
                       int(indices.size()));
}

void SdlPainter::PaintSliced(SDL_Texture* texture, const DrawPictureCommand& command,
                             const PixelRect& source) {
    const PixelRect& d = command.Dest;
    // Texture pixels per picture pixel, below 1 when the texture was shrunk; it brings the borders
    // into the units of source.
    const float textureScale =
        source.Width /
        std::max(command.Source.Empty() ? float(command.Picture->Width()) : command.Source.Width, 1.0f);
    const SliceBorder& b = command.Slice;
    // Borders shrink together when the destination is too small for them.
    float left = b.Left * command.SliceScale, right = b.Right * command.SliceScale;
    float top = b.Top * command.SliceScale, bottom = b.Bottom * command.SliceScale;
    // Width 30 with borders 20 and 40 gives f = 0.5, so they become 10 and 20 and leave nothing
    // for the middle column. The rows are handled apart, with their own factor.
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
    // SliceScale affects these destination cuts but not the source cuts, so borders can be drawn
    // larger or smaller than in the picture.
    const float dxs[4] = {d.X, d.X + left, d.Right() - right, d.Right()};
    const float dys[4] = {d.Y, d.Y + top, d.Bottom() - bottom, d.Bottom()};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            Blit(texture, {sxs[col], sys[row], sxs[col + 1] - sxs[col], sys[row + 1] - sys[row]},
                 {dxs[col], dys[row], dxs[col + 1] - dxs[col], dys[row + 1] - dys[row]});
        }
    }
}

void SdlPainter::Paint(const DrawTextCommand& command) {
    if (ClippedAway() || !command.Layout || command.Opacity <= 0) {
        return;
    }
    const TextRaster& raster = command.Layout->Raster();
    // Whole pixel positions keep the rasterised glyphs sharp, as they are drawn at their own size.
    const float x = std::round(command.X + raster.OriginX), y = std::round(command.Y + raster.OriginY);
    auto paint = [&](const PicturePtr& picture, Color colour, float dx, float dy) {
        if (!picture || colour.A <= 0) {
            return;
        }
        SDL_Texture* texture = TextureFor(picture);
        if (!texture) {
            return;
        }
        SDL_Color c = ToSdl(colour);
        SDL_SetTextureColorMod(texture, c.r, c.g, c.b);
        SDL_SetTextureAlphaMod(texture, c.a);
        SDL_Rect dst{int(x + std::round(dx)), int(y + std::round(dy)), picture->Width(), picture->Height()};
        SDL_RenderCopy(renderer_, texture, nullptr, &dst);
    };
    Color shadow = command.ShadowColor;
    shadow.A *= command.Opacity;
    // Drawn first so that the text lies over its shadow.
    paint(raster.ShadowMask, shadow, command.ShadowOffsetX, command.ShadowOffsetY);
    Color text = command.TextColor;
    text.A *= command.Opacity;
    paint(raster.Mask, text, 0, 0);
    // White leaves the colours in the picture unchanged; just the text's alpha and the opacity
    // apply.
    paint(raster.Coloured, {1, 1, 1, command.TextColor.A * command.Opacity}, 0, 0);
}

} // namespace platform
