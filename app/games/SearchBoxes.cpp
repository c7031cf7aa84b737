/*
 * Fades the boxes of a search game between their two looks and switches them off at the end.
 */
#include "app/games/SearchBoxes.h"

#include "app/widgets/AnimHelper.h"
#include "app/widgets/OpacityFader.h"
#include "platform/ui/Button.h"
#include "platform/ui/Element.h"

namespace guide {

// A null anim leaves the box as it is. The mark gets its own animation with the same delay as the
// box's fade, and a box without a child 0 just fades.
void ShowFoundLook(AnimHelper* anim, platform::Element& box, bool found, double delay,
                   bool interactableAtOnce) {
    if (anim == nullptr) {
        return;
    }
    OpacityFader::GroupOf(box);
    anim->Get(&box).Alpha(found ? FoundLook::FoundAlpha : FoundLook::MissingAlpha, false);
    if (interactableAtOnce) {
        anim->InteractableDuringTheAnimation(true);
    }
    anim->Run(delay);
    if (platform::Element* mark = box.Child(0)) {
        float scale = found ? FoundLook::FoundScale : FoundLook::MissingScale;
        anim->Get(mark).Scale(scale, scale).Run(delay);
    }
}

// A box that is gone or has no button is skipped.
void DisableBoxes(const std::vector<platform::WeakRef<platform::Element>>& boxes) {
    for (const auto& weak : boxes) {
        if (platform::Element* box = weak.Get()) {
            if (auto* button = box->GetComponent<platform::Button>()) {
                button->SetInteractable(false);
            }
        }
    }
}

} // namespace guide
