#pragma once

#include "platform/gfx/Picture.h"

namespace platform {

// The size of a picture once turned upright: a quarter or three-quarter turn swaps the sides.
struct UprightSize {
    int Width = 0;
    int Height = 0;
};
UprightSize UprightSizeOf(int width, int height, int rotationDegrees);

// Writes source into target turned clockwise by rotationDegrees (rounded to a multiple of 90)
// and then, when mirrored, flipped left to right. target must have the upright size (a
// platform::Failure otherwise); it is marked changed. For camera pictures that stand sideways or
// come from a front camera.
void CopyUpright(const Picture& source, int rotationDegrees, bool mirrored, Picture& target);

} // namespace platform
