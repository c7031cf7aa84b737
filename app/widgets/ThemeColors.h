#pragma once

#include "platform/core/Color.h"

namespace guide {

// The interface's ink and paper: text colours for light and dark grounds.
inline constexpr platform::Color Ink{0x26 / 255.0f, 0x23 / 255.0f, 0x20 / 255.0f, 1};   // #262320
inline constexpr platform::Color Paper{0xfb / 255.0f, 0xf8 / 255.0f, 0xf3 / 255.0f, 1}; // #fbf8f3

// Ink or paper, whichever reads better on the background (the edition colours keep 4.5 : 1).
platform::Color TextColorOn(const platform::Color& background);

} // namespace guide
