/*
 * Combines and splits whole-pixel rectangles and converts float rectangles to them. Right and
 * Bottom lie one past the last pixel, so rectangles that merely touch share nothing. The
 * conversions pin their values before casting to int and differ in how they round, to suit
 * different kinds of drawing.
 */
#include "platform/gfx/paint/IntRect.h"

#include <algorithm>
#include <cmath>

namespace platform::paint {

IntRect Intersect(const IntRect& a, const IntRect& b) {
    int x0 = std::max(a.X, b.X), y0 = std::max(a.Y, b.Y);
    int x1 = std::min(a.Right(), b.Right()), y1 = std::min(a.Bottom(), b.Bottom());
    return {x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0)};
}

// Gives the bounding box, which can include pixels that lie in neither rectangle.
IntRect Union(const IntRect& a, const IntRect& b) {
    if (a.Empty()) {
        return b;
    }
    if (b.Empty()) {
        return a;
    }
    int x0 = std::min(a.X, b.X), y0 = std::min(a.Y, b.Y);
    int x1 = std::max(a.Right(), b.Right()), y1 = std::max(a.Bottom(), b.Bottom());
    return {x0, y0, x1 - x0, y1 - y0};
}

bool Overlap(const IntRect& a, const IntRect& b) {
    return !a.Empty() && !b.Empty() && a.X < b.Right() && b.X < a.Right() && a.Y < b.Bottom() && b.Y < a.Bottom();
}

// Full-width bands above and below b come first, then the sides between them. Taking {2, 3, 4, 4}
// from {0, 0, 10, 10} leaves {0, 0, 10, 3}, {0, 7, 10, 3}, {0, 3, 2, 4} and {6, 3, 4, 4}. a must
// not be an element of out, whose storage may move as it grows.
void Subtract(const IntRect& a, const IntRect& b, std::vector<IntRect>& out) {
    if (a.Empty()) {
        return;
    }
    if (!Overlap(a, b)) {
        out.push_back(a);
        return;
    }
    if (b.Y > a.Y) {
        out.push_back({a.X, a.Y, a.Width, b.Y - a.Y});
    }
    if (b.Bottom() < a.Bottom()) {
        out.push_back({a.X, b.Bottom(), a.Width, a.Bottom() - b.Bottom()});
    }
    const int y0 = std::max(a.Y, b.Y), y1 = std::min(a.Bottom(), b.Bottom());
    if (b.X > a.X) {
        out.push_back({a.X, y0, b.X - a.X, y1 - y0});
    }
    if (b.Right() < a.Right()) {
        out.push_back({b.Right(), y0, a.Right() - b.Right(), y1 - y0});
    }
}

bool Inside(const IntRect& inner, int width, int height) {
    return inner.X >= 0 && inner.Y >= 0 && !inner.Empty() && inner.Right() <= width &&
           inner.Bottom() <= height;
}

float Pin(float v) {
    return std::clamp(std::isfinite(v) ? v : 0.0f, -1e7f, 1e7f);
}

int Round(float v) {
    return int(std::lround(Pin(v)));
}

IntRect Snap(const PixelRect& r) {
    int x0 = Round(r.X), y0 = Round(r.Y), x1 = Round(r.Right()), y1 = Round(r.Bottom());
    return {x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0)};
}

IntRect SnapOutward(const PixelRect& r) {
    int x0 = int(std::floor(Pin(r.X))), y0 = int(std::floor(Pin(r.Y)));
    int x1 = int(std::ceil(Pin(r.Right()))), y1 = int(std::ceil(Pin(r.Bottom())));
    return {x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0)};
}

IntRect SourceTexels(const PixelRect& source) {
    const int x = int(std::floor(Pin(source.X))), y = int(std::floor(Pin(source.Y)));
    // A source from 2.1 to 2.3 starts at 2 and also ends at 2, so the minimum of 1 still yields
    // one texel.
    return {x, y, std::max(1, Round(source.Right()) - x), std::max(1, Round(source.Bottom()) - y)};
}

// Position and size are cut separately: X 10.6 with width 3.9 covers 10 up to 13, although the
// true right edge is 14.5.
IntRect DestPixels(const PixelRect& dest) {
    return {int(Pin(dest.X)), int(Pin(dest.Y)), int(Pin(dest.Width)), int(Pin(dest.Height))};
}

} // namespace platform::paint
