#pragma once

#include "platform/gfx/Picture.h"

namespace platform {
class Element;
}

namespace guide {

// Sizes a picture element to cover its parent frame at the picture's aspect, centred in it (the
// frame clips what lies outside): thumbnails and tiles show their middle without distortion.
void CoverFrame(platform::Element& picture, const platform::Picture& source);

} // namespace guide
