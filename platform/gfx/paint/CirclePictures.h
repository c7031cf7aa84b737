#pragma once

// Internal to platform/gfx: the anti-aliased circles whose quarters are rounded corners.

#include "platform/gfx/Picture.h"

#include <map>

namespace platform::paint {

class CirclePictures {
public:
    // A white 2 * radius square picture whose alpha is the coverage of a circle of that radius
    // (radius above 0). The same picture for the same radius while it is kept.
    const PicturePtr& Get(int radius);

private:
    std::map<int, PicturePtr> circles_;
};

} // namespace platform::paint
