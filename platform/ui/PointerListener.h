#pragma once

#include "platform/ui/Component.h"
#include "platform/ui/PointerEvents.h"

#include <functional>

namespace platform {

// Pointer events of an element as function slots, for code that reacts to drags or presses
// without a component class of its own. An empty slot ignores its event; a drag slot set makes
// the element a drag target, a press or click slot a press target.
class PointerListener : public Component,
                        public PointerDownHandler,
                        public PointerUpHandler,
                        public PointerClickHandler,
                        public BeginDragHandler,
                        public DragHandler,
                        public EndDragHandler {
public:
    using Slot = std::function<void(const PointerEvent&)>;
    Slot Down, Up, Click, BeginDrag, Drag, EndDrag;

    void OnPointerDown(const PointerEvent& event) override;
    void OnPointerUp(const PointerEvent& event) override;
    void OnPointerClick(const PointerEvent& event) override;
    void OnBeginDrag(const PointerEvent& event) override;
    void OnDrag(const PointerEvent& event) override;
    void OnEndDrag(const PointerEvent& event) override;
};

} // namespace platform
