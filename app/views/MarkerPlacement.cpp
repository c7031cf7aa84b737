/*
 * Converts map percentages to local units.
 */
#include "app/views/MarkerPlacement.h"

namespace guide {

platform::Vec2 MarkerLocalPosition(platform::Vec2 mapSize, float coordX, float coordY, float markerWidth) {
    const float w = mapSize.X;
    const float h = mapSize.Y;
    // Map 1000 by 800, POI at 50/50, marker 40: (-10, -35), and the offset (10, 35) leads back to
    // the centre.
    return {w * coordX / 100 - w / 2 - markerWidth / 4, -(0.875f * markerWidth + h * coordY / 100 - h / 2)};
}

platform::Vec2 MarkerPointOffset(float markerWidth) {
    return {markerWidth / 4, 0.875f * markerWidth};
}

} // namespace guide
