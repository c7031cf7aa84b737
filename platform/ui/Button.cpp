/*
 * Turns pointer events and clicks from code into handler calls, and shows the button's state as a
 * tint on a graphic. OnPointerClick and Click ask IsInteractable first; Invoke itself doesn't.
 * Changes of flag, press or target go through ApplyTint, which also notes the opacity epoch and
 * result it saw, so that Update can notice changes made in the groups above.
 */
#include "platform/ui/Button.h"

#include "platform/core/FailureText.h"
#include "platform/core/Log.h"
#include "platform/ui/Element.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/OpacityGroup.h"
#include "platform/ui/PropertyList.h"

namespace platform {

CallbackSubscription Button::AddClickHandler(ClickHandler handler) {
    return handlers_.Add(std::move(handler));
}

void Button::Invoke() {
    // Handlers may add or remove handlers (or destroy the button's element) while they run.
    const std::string path = GetElement().Path();
    // Captures the copied path and not this, so a failure can still be logged after a handler has
    // destroyed the button.
    handlers_.ForEach([&path](const ClickHandler& handler) {
        try {
            handler();
        } catch (const std::exception& e) {
            Log::Error(FailureText("Button click handler failed on " + path + ": ", e));
        }
    });
}

bool Button::Click() {
    if (!IsInteractable()) {
        return false;
    }
    Invoke();
    return true;
}

void Button::SetInteractable(bool interactable) {
    if (interactable_ != interactable) {
        interactable_ = interactable;
        if (!interactable) {
            // Enabling the button again during the same press must not bring the pressed tint
            // back.
            pressed_ = false;
        }
        ApplyTint();
    }
}

bool Button::IsInteractable() const {
    return interactable_ && ActiveAndEnabled() && OpacityGroup::EffectiveInteractable(GetElement());
}

void Button::SetTargetGraphic(Graphic* graphic) {
    if (Graphic* old = TargetGraphic(); old && old != graphic) {
        // The old graphic would otherwise keep the button's last tint.
        old->SetTransitionTint(Color::White());
    }
    target_ = WeakOf(graphic);
    // From here on a null or destroyed target means no graphic; TargetGraphic no longer falls back
    // to the element's own.
    targetSet_ = true;
    ApplyTint();
}

Graphic* Button::TargetGraphic() const {
    if (targetSet_) {
        return target_.Get();
    }
    return GetElement().GetComponent<Graphic>();
}

void Button::OnPointerDown(const PointerEvent&) {
    if (IsInteractable()) {
        pressed_ = true;
        ApplyTint();
    }
}

void Button::OnPointerUp(const PointerEvent&) {
    pressed_ = false;
    ApplyTint();
}

void Button::OnPointerClick(const PointerEvent&) {
    if (IsInteractable()) {
        Invoke();
    }
}

void Button::OnEnable() {
    ApplyTint();
}

void Button::OnDisable() {
    pressed_ = false;
    if (Graphic* target = TargetGraphic()) {
        target->SetTransitionTint(NormalTint);
    }
}

void Button::Update() {
    // The full check runs only after the epoch has changed, which keeps idle frames cheap.
    if (seenEpoch_ != OpacityGroup::InteractableEpoch()) {
        seenEpoch_ = OpacityGroup::InteractableEpoch();
        if (IsInteractable() != lastInteractable_) {
            ApplyTint();
        }
    }
}

void Button::ApplyTint() {
    seenEpoch_ = OpacityGroup::InteractableEpoch();
    lastInteractable_ = IsInteractable();
    Graphic* target = TargetGraphic();
    if (!target) {
        return;
    }
    // Disabled wins over pressed.
    target->SetTransitionTint(!lastInteractable_ ? DisabledTint : pressed_ ? PressedTint : NormalTint);
}

void Button::DeclareProperties(PropertyList<Button>& list) {
    list.Property("interactable", &Button::Interactable, &Button::SetInteractable);
    list.Property("target", &Button::TargetGraphic, &Button::SetTargetGraphic)
        .Needs("graphic (Image, RawImage, Text)");
    list.Property("normalTint", &Button::NormalTint);
    list.Property("pressedTint", &Button::PressedTint);
    list.Property("disabledTint", &Button::DisabledTint);
}

} // namespace platform
