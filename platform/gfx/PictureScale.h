#pragma once

#include "platform/gfx/Picture.h"

namespace platform {

// The picture at a smaller size: each new pixel is the average of the area of the old picture it
// covers (weighted by how much of each old pixel falls into it), so detail and colour are kept
// without the aliasing of picking pixels. Sizes must be from 1 to the picture's own.
MutablePicturePtr ScaleDown(const Picture& picture, int width, int height);

// The size that fits within maxSide on the longer side with the same proportions (the picture's
// own when it fits already).
struct FitSize {
    int Width = 0;
    int Height = 0;
};
FitSize FitWithin(int width, int height, int maxSide);

// The size a picture of width × height pixels is reduced to so that it still covers a
// coverWidth × coverHeight area at its own aspect (never enlarged). Sizes of 0 or less mean no
// limit on that side; with both 0 the size stays.
struct PictureSize {
    int Width = 0;
    int Height = 0;
    bool operator==(const PictureSize&) const = default;
};
PictureSize CoverSize(PictureSize picture, PictureSize cover);

// The middle square of the picture (the whole picture when it is square).
MutablePicturePtr CropCenterSquare(const Picture& picture);

} // namespace platform
