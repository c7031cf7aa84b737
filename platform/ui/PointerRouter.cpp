/*
 * Turns raw input into calls on the handler interfaces of canvas elements. A press finds its
 * press, click and drag targets once, by a hit test and a search upwards, and later moves and the
 * release go to these stored targets wherever the pointer is by then. Move decides when the press
 * becomes a drag, and Release closes the gesture and clears its state. Targets are weak
 * references, since a handler may destroy elements, and Deliver accepts null. Pinches keep a
 * target of their own, apart from the press.
 */
#include "platform/ui/PointerRouter.h"

#include "platform/core/FailureText.h"
#include "platform/core/Log.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Element.h"
#include "platform/ui/PointerListener.h"

#include <functional>

namespace platform {

namespace {

// Whether a component takes an event of handler type H; listeners only for the slots they fill.
template <typename H> bool Accepts(Component* c) {
    if (!c->ActiveAndEnabled() || dynamic_cast<H*>(c) == nullptr) {
        return false;
    }
    // A listener derives from all these interfaces, so the cast alone would make it catch events
    // that it has no slot for and hide handlers further up.
    if (auto* listener = dynamic_cast<PointerListener*>(c)) {
        if constexpr (std::is_same_v<H, PointerDownHandler>) {
            return bool(listener->Down);
        } else if constexpr (std::is_same_v<H, PointerUpHandler>) {
            return bool(listener->Up);
        } else if constexpr (std::is_same_v<H, PointerClickHandler>) {
            return bool(listener->Click);
        } else if constexpr (std::is_same_v<H, BeginDragHandler>) {
            return bool(listener->BeginDrag);
        } else if constexpr (std::is_same_v<H, DragHandler>) {
            // Press looks only for a DragHandler, so a listener with just BeginDrag or EndDrag set
            // must count as one to get its events.
            return bool(listener->Drag) || bool(listener->BeginDrag) || bool(listener->EndDrag);
        } else if constexpr (std::is_same_v<H, EndDragHandler>) {
            return bool(listener->EndDrag);
        }
    }
    return true;
}

template <typename H> bool HasHandler(const Element& e) {
    for (size_t i = 0; i < e.ComponentCount(); ++i) {
        if (Accepts<H>(e.ComponentAt(i))) {
            return true;
        }
    }
    return false;
}

// The nearest element from start upwards with a handler of type H.
template <typename H> Element* FindHandler(Element* start) {
    // The start element itself is included, and a null start, from a hit test that found nothing,
    // gives null.
    for (Element* e = start; e != nullptr; e = e->Parent()) {
        if (HasHandler<H>(*e)) {
            return e;
        }
    }
    return nullptr;
}

// Calls every accepting component of the element; a failure is logged and the rest still run.
template <typename H, typename Event>
void Deliver(Element* target, const Event& event, void (H::*method)(const Event&), const char* name) {
    if (!target) {
        return;
    }
    // Works on a snapshot of weak references because a handler may add, remove or destroy
    // components while the event is being delivered.
    std::vector<WeakRef<Component>> components;
    for (size_t i = 0; i < target->ComponentCount(); ++i) {
        components.push_back(target->ComponentAt(i)->Weak());
    }
    for (auto& weak : components) {
        Component* c = weak.Get();
        // Checked again at each turn: an earlier handler may have disabled this component or
        // emptied its slot.
        if (!c || !Accepts<H>(c)) {
            continue;
        }
        try {
            (dynamic_cast<H*>(c)->*method)(event);
        } catch (const std::exception& e) {
            Log::Error(
                FailureText(c->TypeName() + "." + name + " failed on " + c->GetElement().Path() + ": ", e));
        }
    }
}

} // namespace

PointerEvent PointerRouter::MakeEvent(Vec2 position) const {
    PointerEvent event;
    event.Position = position;
    event.PressPosition = pressPosition_;
    // Measured from lastPosition_, so callers must update that only after delivering the event.
    event.Delta = position - lastPosition_;
    event.Dragging = dragging_;
    event.PressTarget = pressTarget_;
    // This is the element hit at the press; Release puts a fresh hit in its place.
    event.Hit = lastHit_;
    return event;
}

void PointerRouter::Route(const std::vector<InputEvent>& events, const Input& input) {
    for (const InputEvent& e : events) {
        switch (e.Kind) {
        case InputEventKind::PointerDown:
            // Further pointers never start or move a press; they matter only through the pinch
            // state read at the end.
            if (e.PointerId == 0) {
                Press(e.Position);
            }
            break;
        case InputEventKind::PointerMove:
            if (e.PointerId == 0) {
                Move(e.Position);
            }
            break;
        case InputEventKind::PointerUp:
            if (e.PointerId == 0) {
                Release(e.Position, false);
            }
            break;
        case InputEventKind::Cancel:
            if (pressed_) {
                // Using the last position means no extra move is sent; the targets still get their
                // release and drag end, but no click.
                Release(lastPosition_, true);
            }
            break;
        case InputEventKind::Wheel:
            // Control + wheel is a pinch and arrives through RoutePinch, so it must not scroll as
            // well.
            if (e.Modifiers != KeyModifiers::Control) {
                Wheel(input.PointerPosition(), e.Delta);
            }
            break;
        case InputEventKind::BackKey:
            break;
        }
    }
    // Runs once per call, after all pointer events of the batch, so drag handlers see their moves
    // before the pinch.
    RoutePinch(input.Pinch());
}

void PointerRouter::Press(Vec2 position) {
    // A second press without a release closes the first as cancelled, so its targets are not left
    // waiting.
    if (pressed_) {
        Release(lastPosition_, true);
    }
    Element* hit = canvas_->HitTestTop(position);
    lastHit_ = hit ? hit->Weak() : WeakRef<Element>();
    pressed_ = true;
    dragging_ = false;
    clickEligible_ = true;
    pressPosition_ = position;
    // Set before MakeEvent, which gives the press event a Delta of zero.
    lastPosition_ = position;
    Element* press = FindHandler<PointerDownHandler>(hit);
    Element* click = FindHandler<PointerClickHandler>(hit);
    // Without a press handler the click target stands in, so that it is told of the release too.
    if (!press) {
        press = click;
    }
    Element* drag = FindHandler<DragHandler>(hit);
    pressTarget_ = press ? press->Weak() : WeakRef<Element>();
    clickTarget_ = click ? click->Weak() : WeakRef<Element>();
    dragTarget_ = drag ? drag->Weak() : WeakRef<Element>();
    PointerEvent event = MakeEvent(position);
    // Goes out before the press itself, so a scroll view can stop its motion first.
    Deliver<PotentialDragHandler>(dragTarget_.Get(), event, &PotentialDragHandler::OnPotentialDrag,
                                  "OnPotentialDrag");
    Deliver<PointerDownHandler>(pressTarget_.Get(), event, &PointerDownHandler::OnPointerDown,
                                "OnPointerDown");
}

void PointerRouter::Move(Vec2 position) {
    if (!pressed_) {
        lastPosition_ = position;
        return;
    }
    // The distance counts from the press, not from the last move: with a threshold of 10, a move
    // by (6, 8) is just enough. The click is lost even if there is nothing to drag.
    if (!dragging_ && (position - pressPosition_).Length() >= canvas_->DragThreshold()) {
        clickEligible_ = false;
        if (Element* drag = dragTarget_.Get(); drag && drag->ActiveInHierarchy()) {
            dragging_ = true;
            // The press belongs to the drag now: a button under it lets go and gets no click.
            if (pressTarget_.Get() && pressTarget_.Get() != drag) {
                Deliver<PointerUpHandler>(pressTarget_.Get(), MakeEvent(position),
                                          &PointerUpHandler::OnPointerUp, "OnPointerUp");
                // Release would otherwise send this element a second OnPointerUp.
                pressTarget_.Reset();
            }
            PointerEvent begin = MakeEvent(position);
            // Covers the whole way since the press. With a threshold of 8 and moves from 0 to 4 to
            // 8, the begin event carries 8, while the OnDrag that follows in the same call carries
            // 4.
            begin.Delta = position - pressPosition_;
            Deliver<BeginDragHandler>(drag, begin, &BeginDragHandler::OnBeginDrag, "OnBeginDrag");
        }
    }
    if (dragging_) {
        Deliver<DragHandler>(dragTarget_.Get(), MakeEvent(position), &DragHandler::OnDrag, "OnDrag");
    }
    lastPosition_ = position;
}

void PointerRouter::Release(Vec2 position, bool cancelled) {
    if (!pressed_) {
        return;
    }
    // A release at a new place is first handled as a move, so it can still cross the threshold and
    // the drag receives its final position.
    if (position != lastPosition_) {
        Move(position);
    }
    PointerEvent event = MakeEvent(position);
    // Tested after the move, whose handlers may have changed what lies under the pointer.
    Element* hit = canvas_->HitTestTop(position);
    event.Hit = hit ? hit->Weak() : WeakRef<Element>();
    Deliver<PointerUpHandler>(pressTarget_.Get(), event, &PointerUpHandler::OnPointerUp, "OnPointerUp");
    // Compares handlers, not hits: pressing a button's label and releasing over its icon still
    // clicks the button.
    if (!cancelled && clickEligible_ && clickTarget_.Get() &&
        FindHandler<PointerClickHandler>(hit) == clickTarget_.Get()) {
        Deliver<PointerClickHandler>(clickTarget_.Get(), event, &PointerClickHandler::OnPointerClick,
                                     "OnPointerClick");
    }
    // The drag end comes after the release, and its event still has Dragging set.
    if (dragging_) {
        Deliver<EndDragHandler>(dragTarget_.Get(), event, &EndDragHandler::OnEndDrag, "OnEndDrag");
    }
    pressed_ = false;
    dragging_ = false;
    clickEligible_ = false;
    pressTarget_.Reset();
    clickTarget_.Reset();
    dragTarget_.Reset();
}

// Needs no press: the target is looked up afresh for each turn of the wheel.
void PointerRouter::Wheel(Vec2 position, Vec2 notches) {
    Element* hit = canvas_->HitTestTop(position);
    Element* target = FindHandler<ScrollWheelHandler>(hit);
    PointerEvent event = MakeEvent(position);
    event.ScrollDelta = notches;
    Deliver<ScrollWheelHandler>(target, event, &ScrollWheelHandler::OnScrollWheel, "OnScrollWheel");
}

void PointerRouter::RoutePinch(const PinchState& pinch) {
    // An ended pinch may no longer be active, yet its last event must go out so that handlers can
    // leave their pinch state.
    if (!pinch.Active && !pinch.Ended) {
        return;
    }
    // The target is kept for the whole pinch, even if the centre drifts off it. It is searched
    // again only when a pinch begins or no target is held.
    if (pinch.Began || !pinchTarget_) {
        Element* target = FindHandler<PinchHandler>(canvas_->HitTestTop(pinch.Center));
        pinchTarget_ = target ? target->Weak() : WeakRef<Element>();
    }
    PinchEvent event{pinch.Center, pinch.ScaleFactor, pinch.Began, pinch.Ended};
    Deliver<PinchHandler>(pinchTarget_.Get(), event, &PinchHandler::OnPinch, "OnPinch");
    if (pinch.Ended) {
        pinchTarget_.Reset();
    }
}

} // namespace platform
