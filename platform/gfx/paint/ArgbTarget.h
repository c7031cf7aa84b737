#pragma once

// Internal to platform/gfx: drawing into ARGB8888 pixels in memory (the headless output).

#include "platform/gfx/Picture.h"
#include "platform/gfx/paint/IntRect.h"

#include <cstdint>
#include <span>
#include <utility>

namespace platform::paint {

// ARGB8888 pixels to composite, their alpha multiplied by Alpha.
struct PixelView {
    const uint32_t* Texels = nullptr;
    int Width = 0, Height = 0;
    bool Opaque = false;                         // every texel has alpha 255
    const std::pair<int, int>* RowInk = nullptr; // optional: per row, the columns holding any alpha
    uint8_t Alpha = 255;
};

enum class FillOp { Replace, Blend };

// Width × Height pixels, rows Stride texels apart, owned by the caller. Everything drawn is
// limited to the clip given and the pixels' own bounds.
class ArgbTarget {
public:
    ArgbTarget(uint32_t* pixels, int width, int height, size_t stride);

    // Fills each part with the colour: replacing the pixels, or blending over them (an opaque
    // colour always replaces).
    void Fill(std::span<const IntRect> parts, Rgba8 colour, FillOp op, const IntRect& clip);
    // Composites the from rectangle of pixels (limited to the pixels' bounds, as SDL clips a
    // source rectangle) with from's top-left corner at x, y.
    void Composite(const PixelView& pixels, IntRect from, int x, int y, const IntRect& clip);

private:
    uint32_t* Row(int y) const { return pixels_ + size_t(y) * stride_; }

    uint32_t* pixels_;
    int width_, height_;
    size_t stride_;
};

} // namespace platform::paint
