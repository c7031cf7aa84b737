#pragma once

#include "platform/ui/Component.h"
#include "platform/ui/Vec2.h"

namespace platform {

// An orthographic camera on the root element of a 2D world. The root's local space is world
// space (world units, y up); the camera places and scales the root inside its parent, the
// viewport, so that Center sits at the viewport's centre and 2 × HalfHeight world units span the
// viewport's height. Whatever the world's elements draw then lands on screen through the UI's
// own drawing, and hit testing and tree dumps see screen rectangles.
class Camera2D : public Component {
public:
    static void DeclareProperties(PropertyList<Camera2D>& list);

    // Half the visible height in world units (the orthographic size).
    float HalfHeight() const { return halfHeight_; }
    void SetHalfHeight(float halfHeight); // values of 0 or below are ignored
    // The world point at the viewport's centre.
    Vec2 Center() const { return center_; }
    void SetCenter(Vec2 center);

    // The viewport in canvas units (the parent's rectangle) and its width / height.
    Rect Viewport() const;
    float Aspect() const;
    // Canvas units per world unit.
    float Zoom() const;

    Vec2 WorldToScreen(Vec2 world) const;
    Vec2 ScreenToWorld(Vec2 screen) const;

    // The half-height that shows content of the given size whole: on a viewport at least as wide
    // in proportion as the content its height decides, on a narrower one its width.
    static float FitHalfHeight(Vec2 contentSize, float aspect);
    // Centres the camera on bounds (world units), shows them whole plus margin world units of
    // half-height, then moves it by shift.
    void Frame(const Rect& bounds, float margin, Vec2 shift = {});

protected:
    void Awake() override;
    void Update() override;

private:
    void Apply();

    float halfHeight_ = 5;
    Vec2 center_;
    Vec2 appliedViewport_{-1, -1};
};

} // namespace platform
