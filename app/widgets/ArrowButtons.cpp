/*
 * Keeps weak references to each side's button and opacity group, filled by Bind and resolved anew
 * on each use, so a side that is unbound or whose button is gone is skipped when input is
 * switched.
 */
#include "app/widgets/ArrowButtons.h"

#include "platform/ui/Element.h"

namespace guide {

platform::OpacityGroup* ArrowButtons::Bind(Side side, platform::Element& element,
                                           std::function<void()> onClick) {
    auto* button = element.GetComponent<platform::Button>();
    if (!button) {
        return nullptr;
    }
    Arrow& arrow = arrows_[side];
    // The new subscription takes the place of the one held for this side, so a rebound side
    // answers with the latest onClick.
    arrow.click = button->AddClickHandler(std::move(onClick));
    arrow.button = platform::Component::WeakOf(button);
    platform::OpacityGroup* group = element.GetOrAddComponent<platform::OpacityGroup>();
    arrow.group = platform::Component::WeakOf(group);
    return group;
}

void ArrowButtons::SetInteractable(Side side, bool interactable) {
    if (platform::Button* button = Button(side)) {
        button->SetInteractable(interactable);
    }
}

void ArrowButtons::SetInteractable(bool interactable) {
    SetInteractable(Prev, interactable);
    SetInteractable(Next, interactable);
}

// An unbound side is passed as two nulls, so f has to check both pointers.
void ArrowButtons::ForEach(const std::function<void(platform::Button*, platform::OpacityGroup*)>& f) const {
    for (const Arrow& arrow : arrows_) {
        f(arrow.button.Get(), arrow.group.Get());
    }
}

} // namespace guide
