#pragma once

#include "platform/core/CallbackList.h"
#include "platform/core/Color.h"
#include "platform/ui/Component.h"
#include "platform/ui/PointerEvents.h"

#include <cstdint>
#include <functional>

namespace platform {

class Graphic;

// A tappable element: click handlers run, in the order they were added, on a click over it while
// it is interactable (its own flag and every opacity group above). A handler stays while the
// subscription AddClickHandler returned lives. While pressed, the target
// graphic (the element's own graphic unless set) is tinted by PressedTint; while not
// interactable, by DisabledTint.
class Button : public Component,
               public PointerDownHandler,
               public PointerUpHandler,
               public PointerClickHandler {
public:
    // What template files may set (see PropertyList).
    static void DeclareProperties(PropertyList<Button>& list);

    using ClickHandler = std::function<void()>;

    [[nodiscard]] CallbackSubscription AddClickHandler(ClickHandler handler);
    size_t ClickHandlerCount() const { return handlers_.Size(); }
    // Runs the handlers as a click would (a failing handler is logged; the others still run).
    void Invoke();
    // A click from code: runs the handlers when the button is interactable and active.
    bool Click();

    bool Interactable() const { return interactable_; }
    void SetInteractable(bool interactable);
    bool IsInteractable() const; // own flag, opacity groups, active and enabled
    bool Pressed() const { return pressed_; }

    void SetTargetGraphic(Graphic* graphic);
    Graphic* TargetGraphic() const;

    Color NormalTint = Color::White();
    Color PressedTint{0.78f, 0.78f, 0.78f, 1};
    Color DisabledTint{0.78f, 0.78f, 0.78f, 0.5f};

    void OnPointerDown(const PointerEvent& event) override;
    void OnPointerUp(const PointerEvent& event) override;
    void OnPointerClick(const PointerEvent& event) override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void ApplyTint();

    CallbackList<void()> handlers_;
    bool interactable_ = true;
    bool pressed_ = false;
    bool lastInteractable_ = true;
    std::uint64_t seenEpoch_ = 0;
    WeakRef<Graphic> target_;
    bool targetSet_ = false;
};

} // namespace platform
