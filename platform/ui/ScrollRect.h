#pragma once

#include "platform/core/CallbackList.h"
#include "platform/ui/Component.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/Vec2.h"
#include "platform/ui/WeakRef.h"

#include <functional>

namespace platform {

class Element;

enum class ScrollMovement {
    Unrestricted, // the content may leave the viewport freely
    Elastic,      // pulled beyond an end it resists and springs back (Elasticity seconds)
    Clamped,      // the content never leaves the viewport's bounds
};

// A scroll view: the content element moves inside the viewport (the own element unless set),
// which clips it, following drags, with inertia after release. The normalised position is 0 at
// the left / bottom end and 1 at the right / top end on each axis (a vertical list at its top
// reads 1). The motion runs in the component's Update on frame time.
class ScrollRect : public Component,
                   public PotentialDragHandler,
                   public BeginDragHandler,
                   public DragHandler,
                   public EndDragHandler,
                   public ScrollWheelHandler {
public:
    // What template files may set (see PropertyList).
    static void DeclareProperties(PropertyList<ScrollRect>& list);

    using PositionHandler = std::function<void(Vec2 normalizedPosition)>;
    using DragEventHandler = std::function<void(const PointerEvent&)>;

    void SetContent(Element* content);
    Element* Content() const { return content_.Get(); }
    // The viewport gets Clipping::Children.
    void SetViewport(Element* viewport);
    Element* Viewport() const; // the own element when none is set

    bool Horizontal = true;
    bool Vertical = true;
    ScrollMovement Movement = ScrollMovement::Elastic;
    float Elasticity = 0.1f; // seconds the spring-back takes, roughly
    bool Inertia = true;
    float DecelerationRate = 0.135f; // share of the velocity left after one second
    float WheelSensitivity = 20;     // layout units per wheel notch

    // Content velocity in layout units per second (viewport space).
    Vec2 Velocity() const { return velocity_; }
    void SetVelocity(Vec2 velocity) { velocity_ = velocity; }
    // Ends the inertial motion at once.
    void StopMovement() { velocity_ = {}; }
    bool Dragging() const { return dragging_; }

    Vec2 NormalizedPosition() const;
    void SetNormalizedPosition(Vec2 position);
    float HorizontalNormalizedPosition() const;
    float VerticalNormalizedPosition() const;
    void SetHorizontalNormalizedPosition(float value);
    void SetVerticalNormalizedPosition(float value);

    // The content's and the viewport's rectangles in the viewport's own space.
    Rect ContentBounds() const;
    Rect ViewBounds() const;

    // Called whenever the content moved (drag, inertia, spring-back or code).
    [[nodiscard]] CallbackSubscription AddValueChangedHandler(PositionHandler handler);
    [[nodiscard]] CallbackSubscription AddBeginDragHandler(DragEventHandler handler);
    [[nodiscard]] CallbackSubscription AddEndDragHandler(DragEventHandler handler);

    void OnPotentialDrag(const PointerEvent& event) override;
    void OnBeginDrag(const PointerEvent& event) override;
    void OnDrag(const PointerEvent& event) override;
    void OnEndDrag(const PointerEvent& event) override;
    void OnScrollWheel(const PointerEvent& event) override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    // Moves the content so that its pivot sits at the position (content's anchored position).
    void SetContentAnchoredPosition(Vec2 position);
    // How far the content must move to be back inside the view on each scrolled axis.
    Vec2 CalculateOffset(Vec2 delta) const;
    void NotifyIfMoved();
    // Ends a drag without inertia (a pinch took over).
    void CancelDrag();
    // Continues a drag from the pointer's current place (after a pinch ended).
    void RebaseDrag(const PointerEvent& event);

private:
    void SetNormalizedOnAxis(int axis, float value);

    WeakRef<Element> content_;
    WeakRef<Element> viewport_;
    Vec2 velocity_;
    bool dragging_ = false;
    Vec2 pointerStartLocal_;
    Vec2 contentStartPosition_;
    Vec2 previousPosition_;
    bool hasPrevious_ = false;
    Vec2 lastNotified_{-1e30f, -1e30f};
    CallbackList<void(Vec2)> valueHandlers_;
    CallbackList<void(const PointerEvent&)> beginHandlers_;
    CallbackList<void(const PointerEvent&)> endHandlers_;
};

} // namespace platform
