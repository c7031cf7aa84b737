#pragma once

#include "platform/core/Color.h"
#include "platform/gfx/DrawList.h"
#include "platform/ui/Component.h"
#include "platform/ui/Vec2.h"

namespace platform {

class Canvas;
class TextEngine;

// What a graphic paints with: the draw list, the pixel mapping of its canvas and the opacity
// accumulated from the opacity groups above it.
struct PaintContext {
    DrawList& List;
    Canvas& Target;
    TextEngine* Texts = nullptr;
    float Scale = 1;        // pixels per layout unit
    float CanvasHeight = 0; // layout units
    float Opacity = 1;      // product of the enclosing opacity groups
    Rect Clip;              // current clip in canvas units (everything visible when no clip)

    PixelRect ToPixels(const Rect& canvasRect) const;
};

// A component that paints its element's rectangle and can be hit by the pointer.
class Graphic : public Component {
public:
    Graphic() {
        AddRole(ComponentRole::Graphic);
        AddRole(ComponentRole::Idle);
    }
    // What template files may set (see PropertyList).
    static void DeclareProperties(PropertyList<Graphic>& list);

    Color GetColor() const { return color_; }
    void SetColor(Color color);
    // Only raycast targets are found by hit tests (and so receive pointer input).
    bool RaycastTarget() const { return raycastTarget_; }
    void SetRaycastTarget(bool target);
    // A multiplier on the colour set by transitions (a button's pressed tint), kept apart from
    // the colour so that neither overwrites the other.
    Color TransitionTint() const { return tint_; }
    void SetTransitionTint(Color tint);
    // Colour × tint × opacity: what is painted.
    Color PaintColor(float opacity) const;

    // Appends the graphic's commands; rect is the element's world rectangle.
    virtual void Paint(PaintContext& context, const Rect& rect) const = 0;

private:
    Color color_ = Color::White();
    Color tint_ = Color::White();
    bool raycastTarget_ = true;
};

} // namespace platform
