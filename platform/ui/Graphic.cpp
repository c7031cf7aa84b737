/*
 * Keeps a graphic's own color apart from its transition tint and multiplies them only when
 * painting, so a tint can change without losing the color.
 */
#include "platform/ui/Graphic.h"

#include "platform/ui/Element.h"
#include "platform/ui/PropertyList.h"

namespace platform {

void Graphic::SetColor(Color color) {
    if (color_ != color) {
        color_ = color;
        GetElement().MarkVisualDirty();
    }
}

// Requests no redraw, since PaintColor does not read this flag.
void Graphic::SetRaycastTarget(bool target) {
    raycastTarget_ = target;
}

void Graphic::SetTransitionTint(Color tint) {
    if (tint_ != tint) {
        tint_ = tint;
        GetElement().MarkVisualDirty();
    }
}

// Opacity scales alpha only: alphas 0.8 and 0.5 at opacity 0.5 give 0.2.
Color Graphic::PaintColor(float opacity) const {
    return {color_.R * tint_.R, color_.G * tint_.G, color_.B * tint_.B, color_.A * tint_.A * opacity};
}

// The tint is not declared as a property.
void Graphic::DeclareProperties(PropertyList<Graphic>& list) {
    list.Property("color", &Graphic::GetColor, &Graphic::SetColor);
    list.Property("raycastTarget", &Graphic::RaycastTarget, &Graphic::SetRaycastTarget);
}

} // namespace platform
