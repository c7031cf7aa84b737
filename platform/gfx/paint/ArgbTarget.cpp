/*
 * Draws solid rectangles and pictures into ARGB memory that the caller owns. Both operations first
 * cut their area to the clip and the target's bounds, so the row loops need no checks per pixel,
 * and then pick the cheapest row operation that gives the right result.
 */
#include "platform/gfx/paint/ArgbTarget.h"

#include "platform/gfx/paint/Argb.h"

#include <algorithm>
#include <cstring>

namespace platform::paint {

ArgbTarget::ArgbTarget(uint32_t* pixels, int width, int height, size_t stride)
    : pixels_(pixels), width_(width), height_(height), stride_(stride) {}

void ArgbTarget::Fill(std::span<const IntRect> parts, Rgba8 colour, FillOp op, const IntRect& clip) {
    const IntRect limit = Intersect(clip, {0, 0, width_, height_});
    const uint32_t argb = ToArgb(colour);
    // The parts are drawn independently, so a translucent colour is blended twice wherever two
    // parts overlap.
    for (const IntRect& part : parts) {
        const IntRect r = Intersect(part, limit);
        for (int y = r.Y; y < r.Bottom(); ++y) {
            uint32_t* row = Row(y) + r.X;
            if (op == FillOp::Replace || colour.A == 255) {
                std::fill_n(row, r.Width, argb);
            } else {
                BlendColourRow(argb, row, r.Width);
            }
        }
    }
}

void ArgbTarget::Composite(const PixelView& pixels, IntRect from, int x, int y, const IntRect& clip) {
    const IntRect inPixels = Intersect(from, {0, 0, pixels.Width, pixels.Height});
    // Cutting the source on the left or top moves the target by as much: from.X = -3 placed at x =
    // 10 starts with texel 0 at x = 13.
    x += inPixels.X - from.X;
    y += inPixels.Y - from.Y;
    const IntRect dest =
        Intersect({x, y, inPixels.Width, inPixels.Height}, Intersect(clip, {0, 0, width_, height_}));
    if (dest.Empty()) {
        return;
    }
    // Maps the clipped target corner back to its texel: a picture at x = -4 clipped at 0 starts
    // reading 4 texels in.
    const int sx = inPixels.X + dest.X - x, sy = inPixels.Y + dest.Y - y;
    for (int row = 0; row < dest.Height; ++row) {
        const int srcY = sy + row;
        int first = sx, last = sx + dest.Width;
        if (pixels.RowInk) {
            // Columns outside the ink are transparent and would leave the target unchanged, so
            // they are skipped.
            first = std::max(first, pixels.RowInk[srcY].first);
            last = std::min(last, pixels.RowInk[srcY].second);
            if (first >= last) {
                continue;
            }
        }
        const uint32_t* src = pixels.Texels + size_t(srcY) * size_t(pixels.Width) + first;
        uint32_t* dst = Row(dest.Y + row) + (dest.X + first - sx);
        // Tested before Opaque, because even an opaque picture has to be blended once it is faded.
        if (pixels.Alpha < 255) {
            BlendRowFaded(src, dst, last - first, pixels.Alpha);
        } else if (pixels.Opaque) {
            std::memcpy(dst, src, size_t(last - first) * 4);
        } else {
            BlendRow(src, dst, last - first);
        }
    }
}

} // namespace platform::paint
