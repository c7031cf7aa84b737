#pragma once

// Internal to platform/gfx: whole-pixel rectangles of the painter and their algebra.

#include "platform/gfx/DrawList.h"

#include <vector>

namespace platform::paint {

// A rectangle of whole output pixels, y down. Width or Height at or below 0 is empty.
struct IntRect {
    int X = 0, Y = 0, Width = 0, Height = 0;

    int Right() const { return X + Width; }
    int Bottom() const { return Y + Height; }
    bool Empty() const { return Width <= 0 || Height <= 0; }
    bool operator==(const IntRect&) const = default;
};

// Both results have a size of at least 0; Union ignores an empty side.
IntRect Intersect(const IntRect& a, const IntRect& b);
IntRect Union(const IntRect& a, const IntRect& b);
// Whether the two share any pixel (an empty one shares none).
bool Overlap(const IntRect& a, const IntRect& b);
// Appends the parts of a outside b: up to four non-empty rectangles that do not overlap.
void Subtract(const IntRect& a, const IntRect& b, std::vector<IntRect>& out);
// Whether inner is non-empty and inside a width × height picture.
bool Inside(const IntRect& inner, int width, int height);

// Coordinates far outside any output are pinned (non-finite ones to 0), so rounding them stays
// defined.
float Pin(float v);
int Round(float v);

// The pixels a fill of r covers: its edges rounded.
IntRect Snap(const PixelRect& r);
// Every pixel a scaled copy to r may touch.
IntRect SnapOutward(const PixelRect& r);
// The texels SDL copies for a source rectangle: its start rounded down, at least one texel.
IntRect SourceTexels(const PixelRect& source);
// The pixels a copy to dest covers: SDL's software renderer truncates position and size.
IntRect DestPixels(const PixelRect& dest);

} // namespace platform::paint
