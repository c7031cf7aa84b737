/*
 * Moves a content element inside a viewport by drags, wheel turns, inertia and spring-back. The
 * pointer handlers place the content directly, while Update runs the free motion, samples the
 * drag's speed into velocity_ and then reports a changed position. dragging_ decides which of the
 * two is in charge, so spring and inertia pause during a drag. Limits are worked out in viewport
 * space but positions are set in the units of the content's parent, so offsets pass through
 * ViewToContentParent on the way.
 */
#include "platform/ui/ScrollRect.h"

#include "platform/core/FailureText.h"
#include "platform/core/Log.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Element.h"
#include "platform/ui/PropertyList.h"
#include "platform/ui/UiSystem.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace platform {

namespace {

// Resistance of content pulled beyond an end: the further it goes, the less it follows.
float RubberDelta(float overStretching, float viewSize) {
    if (viewSize <= 0) {
        return 0;
    }
    float sign = overStretching < 0 ? -1.0f : 1.0f;
    // Grows with the pull but never reaches viewSize: 100 beyond the end of a 200 view gives (1 -
    // 1 / 1.275) * 200, about 43.
    return (1 - 1 / (std::fabs(overStretching) * 0.55f / viewSize + 1)) * viewSize * sign;
}

// A critically damped spring towards target that takes about smoothTime seconds.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2 / smoothTime;
    float x = omega * dt;
    // Approximates exp(-x) and stays between 0 and 1 for any positive x, so a long frame cannot
    // make the spring blow up.
    float decay = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * decay;
    float output = target + (change + temp) * decay;
    // True when the step has passed the target from either side; the spring then stops on the
    // target with velocity 0 instead of swinging around it.
    if ((target - current > 0) == (output > target)) {
        output = target;
        velocity = dt > 0 ? (output - target) / dt : 0;
    }
    return output;
}

double FrameDelta() {
    UiSystem* system = UiSystem::Current();
    // Without a UI system the delta is 0, which makes Update skip all motion.
    return system ? system->Loop().DeltaTime() : 0;
}

} // namespace

void ScrollRect::SetContent(Element* content) {
    content_ = content ? content->Weak() : WeakRef<Element>();
    // The stored previous position belongs to the old content; comparing the new content with it
    // would look like a sudden jump and give a false drag velocity.
    hasPrevious_ = false;
}

void ScrollRect::SetViewport(Element* viewport) {
    // Null goes back to the own element as viewport, whose clipping is left as it is.
    viewport_ = viewport ? viewport->Weak() : WeakRef<Element>();
    if (viewport) {
        viewport->SetClipping(Clipping::Children);
    }
}

Element* ScrollRect::Viewport() const {
    Element* viewport = viewport_.Get();
    return viewport ? viewport : &GetElement();
}

Rect ScrollRect::ViewBounds() const {
    return Viewport()->LocalRect();
}

Rect ScrollRect::ContentBounds() const {
    Element* content = Content();
    if (!content) {
        return {};
    }
    Element* viewport = Viewport();
    Rect world = content->WorldRect();
    Vec2 a = viewport->WorldToLocal(world.Min());
    Vec2 b = viewport->WorldToLocal(world.Max());
    // The corners are sorted again because a negative scale can swap them on the way into viewport
    // space.
    Rect bounds =
        Rect::FromMinMax({std::min(a.X, b.X), std::min(a.Y, b.Y)}, {std::max(a.X, b.X), std::max(a.Y, b.Y)});
    // Content smaller than the view counts as view-sized, placed by its pivot, so that it rests
    // where its pivot says (a short list stays at the top).
    Rect view = ViewBounds();
    Vec2 pivot = content->Pivot();
    for (int axis = 0; axis < 2; ++axis) {
        float excess = view.Size()[axis] - bounds.Size()[axis];
        if (excess > 0) {
            // Example: a 100 high content with pivot y 1 at the top of a view from 0 to 400 has
            // its minimum at 300. The excess is 300, so the minimum becomes 0 and the bounds match
            // the view: nothing pulls the list away from the top. With pivot y 0 the bounds would
            // span 300 to 700 and the content would be drawn to the bottom.
            float min = bounds.Min()[axis] - excess * pivot[axis];
            if (axis == 0) {
                bounds.X = min;
                bounds.Width = view.Width;
            } else {
                bounds.Y = min;
                bounds.Height = view.Height;
            }
        }
    }
    return bounds;
}

// delta is a planned move in view units, measured from where the content is now; a zero delta asks
// about the current place. Axes that do not scroll, and unrestricted movement, give 0.
Vec2 ScrollRect::CalculateOffset(Vec2 delta) const {
    Vec2 offset;
    if (Movement == ScrollMovement::Unrestricted || !Content()) {
        return offset;
    }
    Rect content = ContentBounds();
    Rect view = ViewBounds();
    Vec2 min = content.Min() + delta;
    Vec2 max = content.Max() + delta;
    for (int axis = 0; axis < 2; ++axis) {
        bool scrolls = axis == 0 ? Horizontal : Vertical;
        if (!scrolls) {
            continue;
        }
        // ContentBounds is at least as large as the view, so a gap can open at one end only. With
        // a view from 0 to 100 and content from 0 to 300, a delta of 20 leaves a gap of 20 at the
        // low end and the offset is -20.
        if (min[axis] > view.Min()[axis]) {
            offset[axis] = view.Min()[axis] - min[axis];
        } else if (max[axis] < view.Max()[axis]) {
            offset[axis] = view.Max()[axis] - max[axis];
        }
    }
    return offset;
}

// Viewport units to the units of the content's anchored position (its parent's).
static Vec2 ViewToContentParent(const Element& viewport, const Element& content) {
    Vec2 viewScale = viewport.WorldScale();
    Vec2 parentScale = content.Parent() ? content.Parent()->WorldScale() : Vec2(1, 1);
    // A view scale of 2 under a parent scale of 1 gives 2: one view unit is two parent units. A
    // parent scaled to 0 gives 0, so the content stays put instead of dividing by zero.
    return {parentScale.X != 0 ? viewScale.X / parentScale.X : 0,
            parentScale.Y != 0 ? viewScale.Y / parentScale.Y : 0};
}

void ScrollRect::SetContentAnchoredPosition(Vec2 position) {
    Element* content = Content();
    if (!content) {
        return;
    }
    Vec2 current = content->AnchoredPosition();
    if (!Horizontal) {
        position.X = current.X;
    }
    if (!Vertical) {
        position.Y = current.Y;
    }
    content->SetAnchoredPosition(position);
}

void ScrollRect::OnPotentialDrag(const PointerEvent&) {
    // Stops a glide as soon as a drag becomes possible. Content beyond an elastic end still
    // springs back until OnBeginDrag sets dragging_.
    velocity_ = {};
}

void ScrollRect::OnBeginDrag(const PointerEvent& event) {
    Element* content = Content();
    if (!content || !ActiveAndEnabled()) {
        return;
    }
    RebaseDrag(event);
    dragging_ = true;
    beginHandlers_.Notify(event);
}

void ScrollRect::RebaseDrag(const PointerEvent& event) {
    if (Element* content = Content()) {
        // The two starting points must be taken together, since OnDrag adds the pointer's whole
        // way from the first to the second.
        pointerStartLocal_ = Viewport()->WorldToLocal(event.Position);
        contentStartPosition_ = content->AnchoredPosition();
    }
}

void ScrollRect::OnDrag(const PointerEvent& event) {
    Element* content = Content();
    if (!dragging_ || !content || !ActiveAndEnabled()) {
        return;
    }
    Element* viewport = Viewport();
    Vec2 pointerDelta = viewport->WorldToLocal(event.Position) - pointerStartLocal_;
    Vec2 factor = ViewToContentParent(*viewport, *content);
    // Counted from the start of the drag, not from the last event, so that the rubber resistance
    // applied below does not add up from event to event.
    Vec2 position = contentStartPosition_ + Vec2::Scale(pointerDelta, factor);
    if (!Horizontal) {
        position.X = content->AnchoredPosition().X;
    }
    if (!Vertical) {
        position.Y = content->AnchoredPosition().Y;
    }
    // The offset is measured in view units; factor converts it to the content's.
    Vec2 moveInView = Vec2::Divide(position - content->AnchoredPosition(),
                                   Vec2(factor.X != 0 ? factor.X : 1, factor.Y != 0 ? factor.Y : 1));
    Vec2 offset = CalculateOffset(moveInView);
    Vec2 viewSize = ViewBounds().Size();
    for (int axis = 0; axis < 2; ++axis) {
        if (offset[axis] == 0) {
            continue;
        }
        if (Movement == ScrollMovement::Elastic) {
            // Together the two lines put the content back to the end and let it out again by the
            // resisted distance: pulled 100 beyond a 200 view, the offset is -100 and the content
            // ends about 43 beyond. Clamped movement goes back the whole way.
            position[axis] -= RubberDelta(offset[axis], viewSize[axis]) * factor[axis];
            position[axis] += offset[axis] * factor[axis];
        } else if (Movement == ScrollMovement::Clamped) {
            position[axis] += offset[axis] * factor[axis];
        }
    }
    SetContentAnchoredPosition(position);
}

void ScrollRect::OnEndDrag(const PointerEvent& event) {
    if (!dragging_) {
        return;
    }
    // velocity_ is kept on purpose: it is what Update glides on with after the release.
    dragging_ = false;
    endHandlers_.Notify(event);
}

void ScrollRect::CancelDrag() {
    // Once this is cleared, a later OnEndDrag returns early, so the end handlers are not called
    // for a cancelled drag.
    dragging_ = false;
    velocity_ = {};
}

void ScrollRect::OnScrollWheel(const PointerEvent& event) {
    Element* content = Content();
    if (!content || !ActiveAndEnabled()) {
        return;
    }
    Vec2 delta = event.ScrollDelta;
    if (Horizontal && !Vertical && delta.X == 0) {
        // A purely horizontal view also follows an ordinary vertical wheel. One notch of Y = 1
        // becomes X = -1 and then a move of +20 at the default sensitivity, which shows what lies
        // to the left.
        delta.X = -delta.Y;
    }
    // A turn away from the user shows what lies above (or to the left).
    Vec2 move{-delta.X * WheelSensitivity, -delta.Y * WheelSensitivity};
    Vec2 position = content->AnchoredPosition() + move;
    // Only clamped movement is limited here; an elastic view may overshoot and is brought back by
    // Update.
    if (Movement == ScrollMovement::Clamped) {
        position += CalculateOffset(position - content->AnchoredPosition());
    }
    SetContentAnchoredPosition(position);
}

void ScrollRect::OnEnable() {
    // The content may have been moved while the component was disabled, and that distance must not
    // count as speed.
    hasPrevious_ = false;
    velocity_ = {};
}

void ScrollRect::OnDisable() {
    // A drag cut off by disabling ends without calling the end handlers.
    dragging_ = false;
    velocity_ = {};
}

void ScrollRect::Update() {
    Element* content = Content();
    if (!content) {
        return;
    }
    float dt = float(FrameDelta());
    Vec2 offset = CalculateOffset({});
    if (!dragging_ && dt > 0 && (offset != Vec2() || velocity_ != Vec2())) {
        Vec2 position = content->AnchoredPosition();
        Vec2 factor = ViewToContentParent(*Viewport(), *content);
        for (int axis = 0; axis < 2; ++axis) {
            bool scrolls = axis == 0 ? Horizontal : Vertical;
            if (!scrolls) {
                velocity_[axis] = 0;
                continue;
            }
            // Beyond an end the spring takes over from inertia and starts with the current
            // velocity, so a fling runs out and returns in one smooth motion.
            if (Movement == ScrollMovement::Elastic && offset[axis] != 0) {
                float speed = velocity_[axis];
                position[axis] = SmoothDamp(position[axis], position[axis] + offset[axis] * factor[axis],
                                            speed, Elasticity, dt);
                if (std::fabs(speed) < 1) {
                    speed = 0;
                }
                velocity_[axis] = speed;
            } else if (Inertia) {
                // The power makes the slowdown independent of the frame rate: at a rate of 0.135,
                // a velocity of 1000 falls to about 367 after half a second and 135 after a full
                // one, in however many frames. Speeds below 1 are cut to 0, as the decay alone
                // would creep on.
                velocity_[axis] *= float(std::pow(DecelerationRate, dt));
                if (std::fabs(velocity_[axis]) < 1) {
                    velocity_[axis] = 0;
                }
                position[axis] += velocity_[axis] * dt;
            } else {
                velocity_[axis] = 0;
            }
        }
        // Inertia may have carried the content past an end in this step, so the new position is
        // corrected before it is set.
        if (Movement == ScrollMovement::Clamped) {
            Vec2 clamp = CalculateOffset(
                Vec2::Divide(position - content->AnchoredPosition(),
                             Vec2(factor.X != 0 ? factor.X : 1, factor.Y != 0 ? factor.Y : 1)));
            position += Vec2::Scale(clamp, factor);
        }
        SetContentAnchoredPosition(position);
    }
    if (dragging_ && Inertia && dt > 0 && hasPrevious_) {
        Vec2 newVelocity = (content->AnchoredPosition() - previousPosition_) / dt;
        // Blends the measured speed in to smooth out uneven pointer events: about a sixth per
        // frame at 60 frames per second, the whole of it from 0.1 seconds on. A pointer held still
        // measures 0, so the velocity fades and a release then does not fling.
        float t = std::min(1.0f, dt * 10);
        velocity_ = velocity_ + (newVelocity - velocity_) * t;
    }
    // Recorded on frames without a drag too, so that the first sample of a new drag covers one
    // frame only.
    previousPosition_ = content->AnchoredPosition();
    hasPrevious_ = true;
    NotifyIfMoved();
}

void ScrollRect::NotifyIfMoved() {
    // Spares the bounds calculation when nobody listens; AddValueChangedHandler makes up for the
    // value left stale here.
    if (valueHandlers_.Empty()) {
        return;
    }
    Vec2 position = NormalizedPosition();
    if (position == lastNotified_) {
        return;
    }
    // Stored before the calls, so a handler that moves the content causes another report in the
    // next Update.
    lastNotified_ = position;
    valueHandlers_.ForEach([this, position](const PositionHandler& handler) {
        // Caught for each handler, so that one failure does not keep the others from being called.
        try {
            handler(position);
        } catch (const std::exception& e) {
            Log::Error(FailureText("ScrollRect value handler failed on " + GetElement().Path() + ": ", e));
        }
    });
}

float ScrollRect::HorizontalNormalizedPosition() const {
    return NormalizedPosition().X;
}

float ScrollRect::VerticalNormalizedPosition() const {
    return NormalizedPosition().Y;
}

Vec2 ScrollRect::NormalizedPosition() const {
    if (!Content()) {
        return {};
    }
    Rect content = ContentBounds();
    Rect view = ViewBounds();
    Vec2 out;
    for (int axis = 0; axis < 2; ++axis) {
        float hidden = content.Size()[axis] - view.Size()[axis];
        // With nothing to scroll the division would be by almost zero, so the answer is just one
        // end or the other.
        if (hidden <= 0.0001f) {
            out[axis] = view.Min()[axis] > content.Min()[axis] ? 1.0f : 0.0f;
        } else {
            // A view from 0 to 100 and content from -200 to 100 give 200 / 200 = 1, the top.
            // Content pulled beyond an end gives values outside 0 to 1.
            out[axis] = (view.Min()[axis] - content.Min()[axis]) / hidden;
        }
    }
    return out;
}

void ScrollRect::SetNormalizedOnAxis(int axis, float value) {
    Element* content = Content();
    if (!content) {
        return;
    }
    Rect bounds = ContentBounds();
    Rect view = ViewBounds();
    float hidden = bounds.Size()[axis] - view.Size()[axis];
    // The inverse of NormalizedPosition: with 200 hidden and the view starting at 0, a value of
    // 0.5 puts the content's minimum at -100. The value is not limited to 0 to 1.
    float targetMin = view.Min()[axis] - value * hidden;
    float delta = targetMin - bounds.Min()[axis];
    if (std::fabs(delta) < 1e-5f) {
        return;
    }
    Vec2 factor = ViewToContentParent(*Viewport(), *content);
    Vec2 position = content->AnchoredPosition();
    position[axis] += delta * factor[axis];
    // Set directly, not through SetContentAnchoredPosition, so code can also place the content on
    // an axis that users cannot scroll.
    content->SetAnchoredPosition(position);
    // Keeps the jump from being taken for drag speed in the next Update.
    previousPosition_ = position;
}

void ScrollRect::SetNormalizedPosition(Vec2 position) {
    SetNormalizedOnAxis(0, position.X);
    SetNormalizedOnAxis(1, position.Y);
}

void ScrollRect::SetHorizontalNormalizedPosition(float value) {
    SetNormalizedOnAxis(0, value);
}

void ScrollRect::SetVerticalNormalizedPosition(float value) {
    SetNormalizedOnAxis(1, value);
}

CallbackSubscription ScrollRect::AddValueChangedHandler(PositionHandler handler) {
    // Starts from the present position, so the new handler first hears of a later move and not of
    // where the content already is.
    lastNotified_ = NormalizedPosition();
    return valueHandlers_.Add(std::move(handler));
}

CallbackSubscription ScrollRect::AddBeginDragHandler(DragEventHandler handler) {
    return beginHandlers_.Add(std::move(handler));
}

CallbackSubscription ScrollRect::AddEndDragHandler(DragEventHandler handler) {
    return endHandlers_.Add(std::move(handler));
}

void ScrollRect::DeclareProperties(PropertyList<ScrollRect>& list) {
    list.Property("content", &ScrollRect::Content, &ScrollRect::SetContent);
    // Reading this property gives the own element when no viewport was set, because the getter
    // falls back to it.
    list.Property("viewport", &ScrollRect::Viewport, &ScrollRect::SetViewport);
    list.Property("horizontal", &ScrollRect::Horizontal);
    list.Property("vertical", &ScrollRect::Vertical);
    list.Property("inertia", &ScrollRect::Inertia);
    list.Property("movement", &ScrollRect::Movement)
        .Choices({{"Unrestricted", ScrollMovement::Unrestricted},
                  {"Elastic", ScrollMovement::Elastic},
                  {"Clamped", ScrollMovement::Clamped}});
    list.Property("elasticity", &ScrollRect::Elasticity);
    list.Property("decelerationRate", &ScrollRect::DecelerationRate);
    list.Property("wheelSensitivity", &ScrollRect::WheelSensitivity);
}

} // namespace platform
