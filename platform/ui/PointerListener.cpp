/*
 * Hands each pointer event to the slot of its kind. Every call is guarded because calling an empty
 * std::function throws std::bad_function_call, so a slot may be left unset or cleared between
 * events.
 */
#include "platform/ui/PointerListener.h"

namespace platform {

void PointerListener::OnPointerDown(const PointerEvent& event) {
    if (Down) {
        Down(event);
    }
}

void PointerListener::OnPointerUp(const PointerEvent& event) {
    if (Up) {
        Up(event);
    }
}

void PointerListener::OnPointerClick(const PointerEvent& event) {
    if (Click) {
        Click(event);
    }
}

void PointerListener::OnBeginDrag(const PointerEvent& event) {
    if (BeginDrag) {
        BeginDrag(event);
    }
}

void PointerListener::OnDrag(const PointerEvent& event) {
    if (Drag) {
        Drag(event);
    }
}

void PointerListener::OnEndDrag(const PointerEvent& event) {
    if (EndDrag) {
        EndDrag(event);
    }
}

} // namespace platform
