/*
 * Rounds the text position after adding the raster's origin and the shadow offset on its own, so
 * the shadow keeps its pixel distance wherever the text lands.
 */
#include "platform/gfx/paint/TextPlacement.h"

#include <cmath>

namespace platform::paint {

TextPlacement TextPlacement::Of(const DrawTextCommand& command, const TextRaster& raster) {
    return {int(std::round(command.X + raster.OriginX)), int(std::round(command.Y + raster.OriginY)),
            int(std::round(command.ShadowOffsetX)), int(std::round(command.ShadowOffsetY))};
}

Color ShadowColour(const DrawTextCommand& command) {
    Color shadow = command.ShadowColor;
    shadow.A *= command.Opacity;
    return shadow;
}

} // namespace platform::paint
