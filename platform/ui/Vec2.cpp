/*
 * Computes the overlap of two rectangles; ones that merely share an edge give a zero-size result.
 */
#include "platform/ui/Vec2.h"

#include <algorithm>

namespace platform {

Rect Rect::Intersect(const Rect& o) const {
    float x0 = std::max(X, o.X);
    float y0 = std::max(Y, o.Y);
    float x1 = std::min(XMax(), o.XMax());
    float y1 = std::min(YMax(), o.YMax());
    if (x1 <= x0 || y1 <= y0) {
        return {x0, y0, 0, 0};
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

} // namespace platform
