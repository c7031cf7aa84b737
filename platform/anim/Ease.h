#pragma once

namespace platform {

// Curves a tween follows from 0 to 1.
enum class Ease {
    Linear,
    CubicInOut, // slow start, fast middle, slow landing; 0.5 at the midpoint
};

// The curve's value at t, with t clamped to [0, 1]; exactly 0 at 0 and exactly 1 at 1.
double EaseValue(Ease ease, double t);

} // namespace platform
