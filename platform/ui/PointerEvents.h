#pragma once

#include "platform/ui/Vec2.h"
#include "platform/ui/WeakRef.h"

namespace platform {

class Element;

// What a pointer handler receives. Positions are canvas units, y up.
struct PointerEvent {
    int PointerId = 0;
    Vec2 Position;
    Vec2 PressPosition;
    Vec2 Delta;       // movement since the previous event of this pointer
    Vec2 ScrollDelta; // wheel notches (scroll-wheel events only)
    bool Dragging = false;
    WeakRef<Element> PressTarget; // the element that received the press
    WeakRef<Element> Hit;         // the topmost element under the pointer when the event was made
};

struct PinchEvent {
    Vec2 Center;           // canvas units
    float ScaleFactor = 1; // spread change since the previous pinch event
    bool Began = false;
    bool Ended = false;
};

// Components implement these to receive pointer input. The canvas delivers each event to every
// active, enabled component of the chosen element that implements the interface: presses, releases
// and clicks go to the nearest element (from the topmost hit upwards) with a press or click
// handler; drags to the nearest with a drag handler. A click comes on release over the pressed
// element when the pointer has not moved beyond the canvas's drag threshold.
class PointerDownHandler {
public:
    virtual ~PointerDownHandler() = default;
    virtual void OnPointerDown(const PointerEvent& event) = 0;
};

class PointerUpHandler {
public:
    virtual ~PointerUpHandler() = default;
    virtual void OnPointerUp(const PointerEvent& event) = 0;
};

class PointerClickHandler {
public:
    virtual ~PointerClickHandler() = default;
    virtual void OnPointerClick(const PointerEvent& event) = 0;
};

// Told at the press, before the drag threshold is crossed (scroll views stop their motion).
class PotentialDragHandler {
public:
    virtual ~PotentialDragHandler() = default;
    virtual void OnPotentialDrag(const PointerEvent& event) = 0;
};

class BeginDragHandler {
public:
    virtual ~BeginDragHandler() = default;
    virtual void OnBeginDrag(const PointerEvent& event) = 0;
};

class DragHandler {
public:
    virtual ~DragHandler() = default;
    virtual void OnDrag(const PointerEvent& event) = 0;
};

class EndDragHandler {
public:
    virtual ~EndDragHandler() = default;
    virtual void OnEndDrag(const PointerEvent& event) = 0;
};

// Plain wheel turns (without control) over the element.
class ScrollWheelHandler {
public:
    virtual ~ScrollWheelHandler() = default;
    virtual void OnScrollWheel(const PointerEvent& event) = 0;
};

// Pinches (two pointers, or control + wheel) centred over the element.
class PinchHandler {
public:
    virtual ~PinchHandler() = default;
    virtual void OnPinch(const PinchEvent& event) = 0;
};

} // namespace platform
