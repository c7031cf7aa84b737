/*
 * Turns a picture upright by working out, for each source pixel, where it lands in a target the
 * caller has already sized. The angle is first reduced to a count of quarter turns, which both the
 * size calculation and the copy use, so the two agree on when the sides swap.
 */
#include "platform/gfx/PictureOrientation.h"

#include "platform/core/Failure.h"

#include <cstring>

namespace platform {

namespace {

// 0, 1, 2 or 3 quarter turns clockwise.
int QuarterTurns(int rotationDegrees) {
    // Adding 360 lifts negative angles and adding 45 rounds to the nearest quarter: -90 gives 315
    // / 90 = 3, 44 gives 0 and 45 gives 1.
    const int turns = ((rotationDegrees % 360) + 360 + 45) % 360 / 90;
    return turns % 4;
}

} // namespace

UprightSize UprightSizeOf(int width, int height, int rotationDegrees) {
    return QuarterTurns(rotationDegrees) % 2 == 1 ? UprightSize{height, width} : UprightSize{width, height};
}

void CopyUpright(const Picture& source, int rotationDegrees, bool mirrored, Picture& target) {
    const int turns = QuarterTurns(rotationDegrees);
    const UprightSize size = UprightSizeOf(source.Width(), source.Height(), rotationDegrees);
    if (target.Width() != size.Width || target.Height() != size.Height) {
        throw Failure("CopyUpright: the target is not the upright size of the source");
    }
    const int w = source.Width();
    const int h = source.Height();
    const int tw = size.Width;
    for (int y = 0; y < h; ++y) {
        const uint8_t* from = source.RowData(y);
        for (int x = 0; x < w; ++x) {
            // Where source pixel (x, y) lands after the clockwise turn.
            int tx = x, ty = y;
            switch (turns) {
            case 1:
                tx = h - 1 - y;
                ty = x;
                break;
            case 2:
                tx = w - 1 - x;
                ty = h - 1 - y;
                break;
            case 3:
                tx = y;
                ty = w - 1 - x;
                break;
            default:
                break;
            }
            if (mirrored) {
                // Uses the upright width, since the flip comes after the turn.
                tx = tw - 1 - tx;
            }
            std::memcpy(target.RowData(ty) + size_t(tx) * 4, from + size_t(x) * 4, 4);
        }
    }
    target.MarkChanged();
}

} // namespace platform
