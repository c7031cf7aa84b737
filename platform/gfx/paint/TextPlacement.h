#pragma once

// Internal to platform/gfx: where the glyph pictures of a text command land.

#include "platform/gfx/DrawList.h"
#include "platform/gfx/TextLayout.h"

namespace platform::paint {

// X, Y of the layout's pictures in whole pixels, and the shadow's offset from there.
struct TextPlacement {
    int X = 0, Y = 0, ShadowDx = 0, ShadowDy = 0;

    static TextPlacement Of(const DrawTextCommand& command, const TextRaster& raster);
};

// The shadow's colour with the command's opacity applied.
Color ShadowColour(const DrawTextCommand& command);

} // namespace platform::paint
