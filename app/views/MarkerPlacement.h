#pragma once

#include "platform/ui/Vec2.h"

namespace guide {

// Where a map marker goes: its local position relative to the centre of a map of mapSize units,
// for a POI at (coordX, coordY) percent of the map from its left and top edges, with markers
// markerWidth units wide. The marker's parts sit a quarter of its width right of that position
// and seven eighths of it up, which is the POI's point on the map.
platform::Vec2 MarkerLocalPosition(platform::Vec2 mapSize, float coordX, float coordY, float markerWidth);

// The offset from a marker's position to the POI's point (see MarkerLocalPosition).
platform::Vec2 MarkerPointOffset(float markerWidth);

} // namespace guide
