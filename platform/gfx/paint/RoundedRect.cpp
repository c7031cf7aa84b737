/*
 * Cuts a filled rectangle into corners and a body that never overlap, so a translucent fill blends
 * each pixel once; every piece derives from the snapped rectangle and limited radius that Of
 * computes.
 */
#include "platform/gfx/paint/RoundedRect.h"

#include <algorithm>

namespace platform::paint {

RoundedRect RoundedRect::Of(const DrawRectCommand& command) {
    const IntRect r = Snap(command.Rect);
    // Integer halving keeps 2 * Radius within both sides, so no piece gets a negative size: 9 by
    // 30 with radius 20 becomes radius 4 and leaves a middle column 1 wide.
    return {r, std::min({Round(command.CornerRadius), r.Width / 2, r.Height / 2, MaxCornerRadius})};
}

std::array<RoundedRect::Corner, 4> RoundedRect::Corners() const {
    const int x1 = Rect.Right() - Radius, y1 = Rect.Bottom() - Radius;
    return {{
        {{0, 0, Radius, Radius}, {Rect.X, Rect.Y, Radius, Radius}},
        {{Radius, 0, Radius, Radius}, {x1, Rect.Y, Radius, Radius}},
        {{0, Radius, Radius, Radius}, {Rect.X, y1, Radius, Radius}},
        {{Radius, Radius, Radius, Radius}, {x1, y1, Radius, Radius}},
    }};
}

std::array<IntRect, 3> RoundedRect::Body() const {
    return {{
        {Rect.X + Radius, Rect.Y, Rect.Width - 2 * Radius, Rect.Height},
        {Rect.X, Rect.Y + Radius, Radius, Rect.Height - 2 * Radius},
        {Rect.Right() - Radius, Rect.Y + Radius, Radius, Rect.Height - 2 * Radius},
    }};
}

std::array<IntRect, 2> RoundedRect::Solid() const {
    if (Radius <= 0) {
        return {Rect, IntRect{}};
    }
    return {{
        {Rect.X + Radius, Rect.Y, Rect.Width - 2 * Radius, Rect.Height},
        {Rect.X, Rect.Y + Radius, Rect.Width, Rect.Height - 2 * Radius},
    }};
}

} // namespace platform::paint
