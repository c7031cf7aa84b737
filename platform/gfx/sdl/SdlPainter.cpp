/*
 * Turns draw lists into pixels by one of two routes: writing straight into the surface when
 * target_ is set, or SDL renderer calls otherwise. Even with a target, radial fills, sliced
 * pictures and very large scaled ones go through the renderer. A frame runs BeginFrame, Draw for
 * its lists, then EndFrame, and the clear waits until one of Draw, ReadPixels or EndFrame needs
 * it. Draw plans what is hidden, then visits the commands in order. clips_ holds the clips wanted,
 * while appliedClip_ and drawBlend_ mirror what the renderer was last given, so the two must
 * change together.
 */
#include "platform/gfx/sdl/SdlPainter.h"

#include "platform/core/Failure.h"
#include "platform/core/FailureText.h"
#include "platform/core/Log.h"
#include "platform/gfx/TextLayout.h"
#include "platform/gfx/paint/Argb.h"
#include "platform/gfx/paint/RoundedRect.h"
#include "platform/gfx/paint/TextPlacement.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace platform {

using namespace paint;

namespace {

// The target's pixels, when the painter can write them directly.
std::optional<ArgbTarget> UsableTarget(SDL_Surface* target) {
    // A surface that must be locked has a valid pixel pointer only while locked, and the pointer
    // taken here is kept in target_.
    if (!target || target->format->format != SDL_PIXELFORMAT_ARGB8888 || SDL_MUSTLOCK(target)) {
        return std::nullopt;
    }
    // SDL gives the pitch in bytes and a pixel takes 4, so a pitch of 2560 is a stride of 640
    // pixels, which may exceed the width when rows are padded.
    return ArgbTarget(static_cast<uint32_t*>(target->pixels), target->w, target->h,
                      size_t(target->pitch / 4));
}

// Borrows the variant's texels, so the view must not outlive the variant. The tint's colour is
// already in the texels; its alpha is applied while compositing.
PixelView View(const TextureCache::Variant& variant, uint8_t alpha) {
    return {variant.Texels.data(),
            variant.Width,
            variant.Height,
            variant.Opaque,
            variant.RowInk.empty() ? nullptr : variant.RowInk.data(),
            alpha};
}

SDL_FRect ToFRect(const PixelRect& r) {
    return {r.X, r.Y, r.Width, r.Height};
}

} // namespace

// target_ is declared before textures_ and so initialised first, which matters because the texture
// cache's constructor argument reads it.
SdlPainter::SdlPainter(SDL_Renderer* renderer, SDL_Surface* target)
    : renderer_(renderer), target_(UsableTarget(target)), textures_(renderer, target_.has_value()) {
    // drawBlend_ starts out invalid, so this first call does reach the renderer.
    SetBlendMode(SDL_BLENDMODE_BLEND);
}

void SdlPainter::BeginFrame(Color clear, int pixelWidth, int pixelHeight) {
    textures_.NextFrame();
    output_ = {0, 0, pixelWidth, pixelHeight};
    // The output rectangle stays at the bottom of the stack; ApplyClip takes a stack of one to
    // mean that no clip is needed.
    clips_.assign(1, output_);
    SDL_RenderSetClipRect(renderer_, nullptr);
    appliedClip_.reset();
    // With an empty plan, a clear painted before any list covers the whole output.
    plan_.Clear();
    pendingClear_ = clear;
}

void SdlPainter::Draw(const DrawList& list) {
    if (clips_.empty()) {
        // Drawing before any BeginFrame gets a practically unlimited clip; half the largest
        // integer leaves room for adding positions and sizes without overflow.
        clips_.assign(1, IntRect{0, 0, INT32_MAX / 2, INT32_MAX / 2});
    }
    // Planning comes before the clear, which leaves out what this list's opaque rectangles will
    // cover.
    plan_.Plan(list, clips_.back());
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
    // Clips the list left open are dropped here, and surplus pops were skipped above, so each list
    // hands on the clip stack as it found it.
    if (clips_.size() > depth) {
        clips_.resize(depth);
        ApplyClip();
    }
    // The plan's indexes belong to this list alone, and a later clear must not leave out
    // rectangles that were drawn before it.
    plan_.Clear();
}

void SdlPainter::EndFrame() {
    // A frame in which nothing was drawn still gets its clear here.
    PaintPendingClear();
    if (clips_.size() > 1) {
        clips_.resize(1);
    }
    SDL_RenderSetClipRect(renderer_, nullptr);
    appliedClip_.reset();
    textures_.ReleaseUnused();
}

MutablePicturePtr SdlPainter::ReadPixels(int pixelWidth, int pixelHeight) {
    auto picture = std::make_shared<Picture>(pixelWidth, pixelHeight);
    if (picture->Empty()) {
        return picture;
    }
    // The picture has to show the clear even when no list has set it off yet.
    PaintPendingClear();
    SDL_RenderSetClipRect(renderer_, nullptr);
    appliedClip_.reset();
    // RGBA32 means the bytes R, G, B, A in memory order on any machine, at 4 bytes per pixel
    // without row padding.
    int result = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32,
                                      picture->MutablePixels().data(), pixelWidth * 4);
    ApplyClip();
    if (result != 0) {
        throw Failure(std::string("Cannot read the rendered pixels: ") + SDL_GetError());
    }
    return picture;
}

void SdlPainter::PaintPendingClear() {
    if (!pendingClear_) {
        return;
    }
    const Rgba8 c = ToRgba8(*pendingClear_);
    pendingClear_.reset();
    // The clear concerns the whole output, so the renderer's clip is lifted first; Draw sets it
    // again afterwards through ApplyClip.
    SDL_RenderSetClipRect(renderer_, nullptr);
    appliedClip_.reset();
    auto parts = plan_.Uncovered(output_);
    if (target_) {
        target_->Fill(parts, c, FillOp::Replace, clips_.back());
        return;
    }
    SDL_SetRenderDrawColor(renderer_, c.R, c.G, c.B, c.A);
    // One part equal to the output means that nothing is covered. No parts at all means that the
    // list's opaque rectangles cover everything, and then nothing is painted.
    if (parts.size() == 1 && parts[0] == output_) {
        SDL_RenderClear(renderer_);
    } else if (!parts.empty()) {
        // Filling without blending sets the pixels exactly as clearing does.
        SetBlendMode(SDL_BLENDMODE_NONE);
        FillRects(parts);
    }
}

bool SdlPainter::ClippedAway() const {
    return !clips_.empty() && clips_.back().Empty();
}

void SdlPainter::SetBlendMode(SDL_BlendMode mode) {
    if (mode != drawBlend_) {
        SDL_SetRenderDrawBlendMode(renderer_, mode);
        drawBlend_ = mode;
    }
}

void SdlPainter::ApplyClip() {
    std::optional<IntRect> wanted;
    if (clips_.size() > 1) {
        if (ClippedAway()) {
            // appliedClip_ stays as it is because the renderer still has that clip; the ApplyClip
            // after the pop compares with it and changes only what differs.
            return; // nothing is drawn until the pop
        }
        wanted = clips_.back();
    }
    if (wanted == appliedClip_) {
        return;
    }
    const SDL_Rect clip = wanted ? sdl::ToSdl(*wanted) : SDL_Rect{};
    SDL_RenderSetClipRect(renderer_, wanted ? &clip : nullptr);
    appliedClip_ = wanted;
}

void SdlPainter::FillRects(std::span<const IntRect> parts) {
    sdlRects_.clear();
    for (const IntRect& part : parts) {
        sdlRects_.push_back(sdl::ToSdl(part));
    }
    SDL_RenderFillRects(renderer_, sdlRects_.data(), int(sdlRects_.size()));
}

// SDL may queue its draws, so without the flush a queued picture could land on top of pixels
// composited after it. The other direction needs no step, since direct writes are in the surface
// at once.
void SdlPainter::AfterRendererDraw() {
    if (target_) {
        SDL_RenderFlush(renderer_); // before the next write of our own into the same pixels
    }
}

void SdlPainter::Paint(const PushClipCommand& command, size_t) {
    // Intersecting with the current top keeps a nested clip inside its outer ones. An empty result
    // is pushed too, so that the matching pop removes the right entry.
    clips_.push_back(Intersect(clips_.back(), Snap(command.Rect)));
    ApplyClip();
}

void SdlPainter::Paint(const PopClipCommand&, size_t) {
    // Draw lets through only pops that match a push of the same list, so the bottom entry is never
    // removed.
    clips_.pop_back();
    ApplyClip();
}

void SdlPainter::Paint(const DrawRectCommand& command, size_t index) {
    auto visible = plan_.VisibleParts(index);
    if (visible.empty()) {
        return;
    }
    const Rgba8 c = ToRgba8(command.Fill);
    // Decided on the converted byte, the value that is actually painted.
    const FillOp op = c.A == 255 ? FillOp::Replace : FillOp::Blend;
    const RoundedRect shape = RoundedRect::Of(command);
    if (target_) {
        const TextureCache::Variant* circle =
            shape.Radius > 0 ? textures_.Unscaled(circles_.Get(shape.Radius), command.Fill) : nullptr;
        // A square shape and a circle without a usable variant both end up here, filled as plain
        // rectangles.
        if (!circle) {
            // Only the parts no later opaque rectangle covers: the same pixels, less filling.
            target_->Fill(visible, c, op, clips_.back());
            return;
        }
        // With rounded corners the plan only decides whether to draw at all; the pieces are then
        // painted whole. A 100 by 40 rectangle at 0, 0 with radius 10 has corners at x 0 and 90, y
        // 0 and 30, a middle column 80 by 40 and two side columns 10 by 20.
        for (const auto& corner : shape.Corners()) {
            target_->Composite(View(*circle, c.A), corner.InCircle, corner.At.X, corner.At.Y, clips_.back());
        }
        for (const IntRect& part : shape.Body()) {
            if (!part.Empty()) {
                target_->Fill(std::span(&part, 1), c, op, clips_.back());
            }
        }
        return;
    }
    // Blending an opaque colour gives exactly the colour, at many times the cost in software.
    SetBlendMode(op == FillOp::Replace ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    // Colour and blend mode set here govern the fills only; SDL_RenderCopy uses the texture's own
    // modulation and blend mode for the corners.
    SDL_SetRenderDrawColor(renderer_, c.R, c.G, c.B, c.A);
    const TextureCache::Prepared circle = shape.Radius > 0
                                              ? textures_.TextureFor(circles_.Get(shape.Radius), command.Fill)
                                              : TextureCache::Prepared{};
    if (!circle) {
        FillRects(visible);
        return;
    }
    for (const auto& corner : shape.Corners()) {
        const SDL_Rect from = sdl::ToSdl(corner.InCircle), to = sdl::ToSdl(corner.At);
        SDL_RenderCopy(renderer_, circle.Texture, &from, &to);
    }
    for (const IntRect& part : shape.Body()) {
        if (!part.Empty()) {
            const SDL_Rect rect = sdl::ToSdl(part);
            SDL_RenderFillRect(renderer_, &rect);
        }
    }
}

void SdlPainter::Blit(SDL_Texture* texture, const PixelRect& source, const PixelRect& dest) {
    if (source.Empty() || dest.Empty()) {
        return;
    }
    const SDL_Rect src = sdl::ToSdl(SourceTexels(source));
    const SDL_FRect dst = ToFRect(dest);
    SDL_RenderCopyF(renderer_, texture, &src, &dst);
}

void SdlPainter::BlitWhole(const DrawPictureCommand& command, const PixelRect& source,
                           const PixelRect& dest) {
    if (source.Empty() || dest.Empty()) {
        return;
    }
    const IntRect src = SourceTexels(source), dst = DestPixels(dest);
    if (target_ && !dst.Empty()) {
        // Sizes are compared in whole pixels, so a picture at a fractional position can still be
        // copied one to one.
        if (src.Width == dst.Width && src.Height == dst.Height) {
            if (const TextureCache::Variant* variant = textures_.Unscaled(command.Picture, command.Tint)) {
                target_->Composite(View(*variant, ToByte(command.Tint.A)), src, dst.X, dst.Y, clips_.back());
            }
            return;
        }
        // A false result falls through to the renderer, as does a destination that comes out empty
        // in whole pixels.
        if (CompositeScaled(command, src, dst)) {
            return;
        }
    }
    if (auto texture = textures_.TextureFor(command.Picture, command.Tint)) {
        Blit(texture.Texture, source, dest);
        AfterRendererDraw();
    }
}

// Scaled copies up to the output's size are kept or made here; larger ones (a zoomed picture)
// are left to the renderer.
bool SdlPainter::CompositeScaled(const DrawPictureCommand& command, const IntRect& src, const IntRect& dst) {
    const SDL_Point size = textures_.TextureSize(*command.Picture);
    // The areas are multiplied in 64 bits because 50000 by 50000 already overflows an int. The
    // source must lie inside the texture, since the stretch reads texels from it directly.
    if (int64_t(dst.Width) * dst.Height > int64_t(output_.Width) * output_.Height ||
        !Inside(src, size.x, size.y)) {
        return false;
    }
    const uint8_t alpha = ToByte(command.Tint.A);
    const IntRect whole{0, 0, dst.Width, dst.Height};
    // A kept copy is used when the cache has one; otherwise the scaling is done below into
    // scaleScratch_, which the next such picture overwrites.
    if (const auto* scaled = textures_.Scaled(command.Picture, command.Tint, src, dst.Width, dst.Height)) {
        target_->Composite(View(*scaled, alpha), whole, dst.X, dst.Y, clips_.back());
        return true;
    }
    const TextureCache::Variant* variant = textures_.Unscaled(command.Picture, command.Tint);
    if (!variant) {
        // Returning true stops BlitWhole from trying the renderer as well.
        return true; // nothing to draw
    }
    try {
        sdl::Stretch(variant->Texels.data(), variant->Width, variant->Height, sdl::ToSdl(src), scaleScratch_,
                     dst.Width, dst.Height);
    } catch (const Failure& e) {
        Log::Warning(FailureText("Renderer: scaling left to SDL: ", e));
        return false;
    }
    // Opaque carries over because mixing opaque texels gives opaque ones. The row data is left
    // null, as it describes the rows of the unscaled picture.
    target_->Composite({scaleScratch_.data(), dst.Width, dst.Height, variant->Opaque, nullptr, alpha}, whole,
                       dst.X, dst.Y, clips_.back());
    return true;
}

void SdlPainter::Paint(const DrawPictureCommand& command, size_t index) {
    if (plan_.VisibleParts(index).empty()) {
        return;
    }
    // Source rectangles are in picture pixels; a texture shrunk for the renderer scales them.
    const Picture& picture = *command.Picture;
    const SDL_Point size = textures_.TextureSize(picture);
    // A picture 4000 wide held in a texture 2000 wide gives 0.5, so a source at 1000 with width
    // 600 becomes 500 and 300 in texels.
    const float sx = float(size.x) / float(picture.Width());
    const float sy = float(size.y) / float(picture.Height());
    PixelRect source = command.Source.Empty()
                           ? PixelRect{0, 0, float(size.x), float(size.y)}
                           : PixelRect{command.Source.X * sx, command.Source.Y * sy,
                                       command.Source.Width * sx, command.Source.Height * sy};
    const float amount = std::clamp(command.FillAmount, 0.0f, 1.0f);
    // Slicing is tested first, so a sliced picture is drawn in full whatever its fill amount.
    if (!command.Slice.Empty()) {
        if (auto texture = textures_.TextureFor(command.Picture, command.Tint)) {
            PaintSliced(texture, command, source);
            AfterRendererDraw();
        }
    } else if (command.Fill == PictureFill::Horizontal) {
        PixelRect dest = command.Dest;
        // Destination and source shrink alike, so the picture is revealed from the left and not
        // squeezed: at 0.25, 200 pixels and 80 texels become 50 and 20. At 0 both are empty and
        // BlitWhole returns.
        dest.Width *= amount;
        source.Width *= amount;
        BlitWhole(command, source, dest);
    } else if (command.Fill == PictureFill::Whole || amount >= 1) {
        BlitWhole(command, source, command.Dest);
    } else if (amount > 0) {
        if (auto texture = textures_.TextureFor(command.Picture, command.Tint)) {
            PaintRadial(texture, command, source);
            AfterRendererDraw();
        }
    }
}

void SdlPainter::PaintRadial(const TextureCache::Prepared& texture, const DrawPictureCommand& command,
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
    const Rgba8 t = ToRgba8(command.Tint);
    SDL_Color tint{t.R, t.G, t.B, t.A};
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
        // Zero degrees points up and y grows downwards, hence the minus.
        float dx = std::sin(a), dy = -std::cos(a);
        // The ray stops at whichever edge it meets first. In a 100 by 50 quad, a ray to the right
        // travels 50 to the side edge, and its near-zero vertical part counts as never reaching
        // one, which avoids dividing by zero. In a 100 by 100 quad at 45 degrees both distances
        // are about 70.7, which is the corner itself.
        float t = std::min(std::abs(dx) > 1e-6f ? halfW / std::abs(dx) : INFINITY,
                           std::abs(dy) > 1e-6f ? halfH / std::abs(dy) : INFINITY);
        vertices.push_back(vertex(cx + dx * t, cy + dy * t));
    }
    std::vector<int> indices;
    // Each triangle joins the centre, vertex 0, with two neighbouring outline points. The fan is
    // not closed, which leaves the unfilled part of the pie open.
    for (int i = 1; i + 1 < int(vertices.size()); ++i) {
        indices.insert(indices.end(), {0, i, i + 1});
    }
    SDL_SetTextureColorMod(texture.Texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture.Texture, 255);
    // A failure costs this one picture; the rest of the list is still drawn.
    if (SDL_RenderGeometry(renderer_, texture.Texture, vertices.data(), int(vertices.size()), indices.data(),
                           int(indices.size())) != 0) {
        Log::Warning(std::string("Renderer: a radial fill was not drawn: ") + SDL_GetError());
    }
}

void SdlPainter::PaintSliced(const TextureCache::Prepared& texture, const DrawPictureCommand& command,
                             const PixelRect& source) {
    const PixelRect& d = command.Dest;
    // Texels per picture pixel, needed because source is already in texels while the slice borders
    // are in picture pixels: 400 pixels held in 200 texels give 0.5, so a border of 20 covers 10
    // texels. The lower limit of 1 avoids dividing by zero.
    const float textureScale =
        source.Width /
        std::max(command.Source.Empty() ? float(command.Picture->Width()) : command.Source.Width, 1.0f);
    const SliceBorder& b = command.Slice;
    // Borders shrink together when the destination is too small for them.
    float left = b.Left * command.SliceScale, right = b.Right * command.SliceScale;
    float top = b.Top * command.SliceScale, bottom = b.Bottom * command.SliceScale;
    // Borders of 30 and 10 in a width of 20 are halved to 15 and 5, so they meet without crossing
    // and keep their proportion.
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
    // Four edges bound three columns: with the destination at 10.4 and a left border of 8, the
    // first two edges are 10 and 18. The source edges above stay fractional.
    const float dxs[4] = {snapped(d.X), snapped(d.X + left), snapped(d.Right() - right), snapped(d.Right())};
    const float dys[4] = {snapped(d.Y), snapped(d.Y + top), snapped(d.Bottom() - bottom),
                          snapped(d.Bottom())};
    // Corners keep their border size while the middle row and column stretch. Slices without any
    // area are skipped by Blit.
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            Blit(texture.Texture, {sxs[col], sys[row], sxs[col + 1] - sxs[col], sys[row + 1] - sys[row]},
                 {dxs[col], dys[row], dxs[col + 1] - dxs[col], dys[row + 1] - dys[row]});
        }
    }
}

void SdlPainter::Paint(const DrawTextCommand& command, size_t index) {
    if (plan_.VisibleParts(index).empty()) {
        return;
    }
    const TextRaster& raster = command.Layout->Raster();
    const TextPlacement at = TextPlacement::Of(command, raster);
    auto paint = [&](const PicturePtr& picture, Color colour, int dx, int dy) {
        // Skips a missing picture, or one too faint to show in a byte of alpha, before the cache
        // is asked for it.
        if (!picture || ToByte(colour.A) == 0) {
            return;
        }
        if (target_) {
            if (const TextureCache::Variant* v = textures_.Unscaled(picture, colour)) {
                target_->Composite(View(*v, ToByte(colour.A)), {0, 0, v->Width, v->Height}, at.X + dx,
                                   at.Y + dy, clips_.back());
            }
            return;
        }
        if (const TextureCache::Prepared texture = textures_.TextureFor(picture, colour)) {
            // Glyph pictures are drawn at their own size, never scaled, so this route and the
            // direct one place them alike.
            SDL_Rect dst{at.X + dx, at.Y + dy, picture->Width(), picture->Height()};
            SDL_RenderCopy(renderer_, texture.Texture, nullptr, &dst);
        }
    };
    // Order matters: the shadow goes underneath, then the tinted glyphs, then those with colours
    // of their own.
    paint(raster.ShadowMask, ShadowColour(command), at.ShadowDx, at.ShadowDy);
    Color text = command.TextColor;
    text.A *= command.Opacity;
    paint(raster.Mask, text, 0, 0);
    // White leaves the picture's own colours unchanged, so only the alpha of the text applies.
    paint(raster.Coloured, {1, 1, 1, command.TextColor.A * command.Opacity}, 0, 0);
}

} // namespace platform
