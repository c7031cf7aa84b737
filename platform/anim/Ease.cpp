/*
 * Clamps the progress, then applies the chosen curve's formula; the cubic one has a half for each
 * side of the midpoint.
 */
#include "platform/anim/Ease.h"

#include <algorithm>

namespace platform {

double EaseValue(Ease ease, double t) {
    double u = std::clamp(t, 0.0, 1.0);
    switch (ease) {
    case Ease::Linear:
        return u;
    case Ease::CubicInOut:
        if (u < 0.5) {
            return 4 * u * u * u;
        }
        {
            // At t = 0.75, v is 0.5 and the result is 1 - 0.125 / 2 = 0.9375.
            double v = -2 * u + 2;
            return 1 - v * v * v / 2;
        }
    }
    return u;
}

} // namespace platform
