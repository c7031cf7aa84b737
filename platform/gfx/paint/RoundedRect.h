#pragma once

// Internal to platform/gfx: how a rectangle command with rounded corners falls into pieces.

#include "platform/gfx/DrawList.h"
#include "platform/gfx/paint/IntRect.h"

#include <array>

namespace platform::paint {

// Corner radii above this are drawn at this radius; keeps the cached circle pictures small.
constexpr int MaxCornerRadius = 512;

// A filled rectangle in whole pixels with its corner radius, limited to half its shorter side.
// With a radius above 0 it is painted as four corners (quarters of a circle picture of that
// radius) and a body of three rectangles between them.
struct RoundedRect {
    IntRect Rect;
    int Radius = 0;

    static RoundedRect Of(const DrawRectCommand& command);

    struct Corner {
        IntRect InCircle; // the quarter of the 2 * Radius circle picture
        IntRect At;       // where it lands
    };
    // Top left, top right, bottom left, bottom right.
    std::array<Corner, 4> Corners() const;
    // The middle column, then the left and right columns between the corners; some may be empty.
    std::array<IntRect, 3> Body() const;
    // The part that is surely solid: the whole rectangle, or a cross of two bands without the corners.
    std::array<IntRect, 2> Solid() const;
};

} // namespace platform::paint
