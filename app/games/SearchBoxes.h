#pragma once

#include "platform/ui/WeakRef.h"

#include <vector>

namespace platform {
class Element;
}

namespace guide {

class AnimHelper;

// The boxes of the two search games (the snail count, the plant search): a button with a picture
// whose child 0 is its mark. Found: full opacity and the mark enlarged; not found: dimmed, the
// mark at its normal size.
struct FoundLook {
    static constexpr float FoundAlpha = 1;
    static constexpr float MissingAlpha = 0.3f;
    static constexpr float FoundScale = 1.2f;
    static constexpr float MissingScale = 1;
};

// Animates a box to its look after delay (0.3 s); interactableAtOnce makes it react already
// while it fades.
void ShowFoundLook(AnimHelper* anim, platform::Element& box, bool found, double delay,
                   bool interactableAtOnce);
// Switches the boxes' buttons off (the game is won).
void DisableBoxes(const std::vector<platform::WeakRef<platform::Element>>& boxes);

} // namespace guide
