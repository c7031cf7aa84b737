/*
 * Shows a 2D world by scaling and shifting its root element inside the parent element. Setters,
 * framing and waking all end in Apply, which derives the root's placement from the half-height,
 * the centre and the parent's size. Update compares that size with the one last applied and places
 * the root again after a resize.
 */
#include "platform/world2d/Camera2D.h"

#include "platform/ui/Element.h"
#include "platform/ui/PropertyList.h"

namespace platform {

void Camera2D::DeclareProperties(PropertyList<Camera2D>& list) {
    list.Property("halfHeight", &Camera2D::HalfHeight, &Camera2D::SetHalfHeight)
        .Check([](float h) { return h > 0; }, "must be above 0");
    list.Property("center", &Camera2D::Center, &Camera2D::SetCenter);
}

void Camera2D::SetHalfHeight(float halfHeight) {
    // Apply divides by this value, so zero must not get through.
    if (halfHeight > 0 && halfHeight != halfHeight_) {
        halfHeight_ = halfHeight;
        Apply();
    }
}

void Camera2D::SetCenter(Vec2 center) {
    if (!(center == center_)) {
        center_ = center;
        Apply();
    }
}

Rect Camera2D::Viewport() const {
    const Element* parent = GetElement().Parent();
    return parent ? parent->WorldRect() : Rect{};
}

float Camera2D::Aspect() const {
    Rect view = Viewport();
    return view.Height > 0 ? view.Width / view.Height : 1;
}

// Read from the world scale, so scaling by the root's ancestors is included.
float Camera2D::Zoom() const {
    return GetElement().WorldScale().Y;
}

Vec2 Camera2D::WorldToScreen(Vec2 world) const {
    return GetElement().LocalToWorld(world);
}

Vec2 Camera2D::ScreenToWorld(Vec2 screen) const {
    return GetElement().WorldToLocal(screen);
}

// Content of 20 by 10 has aspect 2. A viewport of aspect 2.5 gives 5, the height deciding; a
// square one gives 2 / 1 * 10 / 2 = 10, which makes 20 units visible across.
float Camera2D::FitHalfHeight(Vec2 contentSize, float aspect) {
    if (contentSize.X <= 0 || contentSize.Y <= 0 || aspect <= 0) {
        return contentSize.Y > 0 ? contentSize.Y / 2 : 0;
    }
    float contentAspect = contentSize.X / contentSize.Y;
    if (aspect >= contentAspect) {
        return contentSize.Y / 2;
    }
    return contentAspect / aspect * contentSize.Y / 2;
}

void Camera2D::Frame(const Rect& bounds, float margin, Vec2 shift) {
    Apply(); // the viewport may not have been applied yet
    // Both fields are written directly, so one Apply covers the two changes.
    halfHeight_ = FitHalfHeight(bounds.Size(), Aspect()) + margin;
    center_ = bounds.Center() + shift;
    Apply();
}

void Camera2D::Awake() {
    Apply();
}

void Camera2D::Update() {
    const Element* parent = GetElement().Parent();
    // The initial (-1, -1) matches no ordinary size, so a camera that woke without a parent is
    // applied once it has one.
    if (parent && !(parent->Size() == appliedViewport_)) {
        Apply();
    }
}

void Camera2D::Apply() {
    Element& root = GetElement();
    const Element* parent = root.Parent();
    if (!parent) {
        return;
    }
    // The root is a point at the viewport's centre: its children's local positions are world
    // coordinates, scaled by the zoom about that point.
    Vec2 viewport = parent->Size();
    appliedViewport_ = viewport;
    float zoom = viewport.Y > 0 ? viewport.Y / (2 * halfHeight_) : 1;
    root.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    root.SetSizeDelta({0, 0});
    root.SetPivot({0.5f, 0.5f});
    root.SetScale({zoom, zoom});
    // With a viewport 600 high and half-height 5 the zoom is 60. Centre (2, 0) then shifts the
    // root by -120, which brings that world point to the middle.
    root.SetAnchoredPosition(-center_ * zoom);
}

} // namespace platform
