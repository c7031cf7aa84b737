#pragma once

#include "platform/core/CallbackList.h"
#include "platform/core/Color.h"
#include "platform/ui/Button.h"
#include "platform/ui/OpacityGroup.h"
#include "platform/ui/WeakRef.h"

#include <array>
#include <functional>

namespace platform {
class Element;
class Image;
} // namespace platform

namespace guide {

// The previous / next buttons of a carousel (Slider, Slider2): per side the button, the opacity
// group on its element and the click subscription, which ends with this object.
class ArrowButtons {
public:
    enum Side { Prev = 0, Next = 1 };

    // Binds the Button of element to onClick, replacing this side's earlier binding, and gives
    // the element an opacity group, which it returns. Null, with nothing changed, when the
    // element has no Button.
    platform::OpacityGroup* Bind(Side side, platform::Element& element, std::function<void()> onClick);

    platform::Button* Button(Side side) const { return arrows_[side].button.Get(); }
    platform::OpacityGroup* Group(Side side) const { return arrows_[side].group.Get(); }

    // The buttons that still exist are switched on or off.
    void SetInteractable(Side side, bool interactable);
    void SetInteractable(bool interactable);
    // Calls f(button, group) for both sides; either may be null.
    void ForEach(const std::function<void(platform::Button*, platform::OpacityGroup*)>& f) const;

private:
    struct Arrow {
        platform::WeakRef<platform::Button> button;
        platform::WeakRef<platform::OpacityGroup> group;
        platform::CallbackSubscription click;
    };
    std::array<Arrow, 2> arrows_;
};

} // namespace guide
