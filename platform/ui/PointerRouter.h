/*
 * Carries one set of press, click, drag and pinch state from one Route call to the next, so a
 * router serves a single canvas and its input has to arrive in frame order.
 */
#pragma once

// Internal to platform/ui: turns a canvas's per-frame input into pointer events on elements.

#include "platform/ui/Input.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/WeakRef.h"

#include <vector>

namespace platform {

class Canvas;
class Element;

class PointerRouter {
public:
    explicit PointerRouter(Canvas& canvas) : canvas_(&canvas) {}

    void Route(const std::vector<InputEvent>& events, const Input& input);

private:
    void Press(Vec2 position);
    void Move(Vec2 position);
    void Release(Vec2 position, bool cancelled);
    void Wheel(Vec2 position, Vec2 notches);
    void RoutePinch(const PinchState& pinch);
    PointerEvent MakeEvent(Vec2 position) const;

    // Taken from a reference but not owned, so the canvas must outlive the router.
    Canvas* canvas_;
    bool pressed_ = false;
    bool dragging_ = false;
    bool clickEligible_ = false;
    Vec2 pressPosition_;
    Vec2 lastPosition_;
    WeakRef<Element> pressTarget_;
    WeakRef<Element> clickTarget_;
    WeakRef<Element> dragTarget_;
    WeakRef<Element> pinchTarget_;
    WeakRef<Element> lastHit_;
};

} // namespace platform
