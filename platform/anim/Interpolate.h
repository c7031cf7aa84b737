#pragma once

#include "platform/core/Color.h"

namespace platform {

// The value a share u of the way from a to b (u is already eased; it may leave [0, 1] for
// curves that overshoot). Vector types need +, - and * by float.
inline float Interpolate(float a, float b, double u) {
    return a + (b - a) * static_cast<float>(u);
}
inline double Interpolate(double a, double b, double u) {
    return a + (b - a) * u;
}
inline Color Interpolate(const Color& a, const Color& b, double u) {
    return {Interpolate(a.R, b.R, u), Interpolate(a.G, b.G, u), Interpolate(a.B, b.B, u),
            Interpolate(a.A, b.A, u)};
}
template <typename T> T Interpolate(const T& a, const T& b, double u) {
    return a + (b - a) * static_cast<float>(u);
}

} // namespace platform
