/*
 * Fits an element to its content. Each axis has its own mode, a mode change marks the layout
 * dirty, and the layout pass then has SetLayout write the minimum or preferred size to the
 * element.
 */
#include "platform/ui/ContentSizeFitter.h"

#include "platform/ui/Element.h"
#include "platform/ui/LayoutRebuilder.h"
#include "platform/ui/PropertyList.h"

namespace platform {

void ContentSizeFitter::SetHorizontalFit(FitMode mode) {
    if (fit_[0] != mode) {
        fit_[0] = mode;
        GetElement().MarkLayoutDirty();
    }
}

void ContentSizeFitter::SetVerticalFit(FitMode mode) {
    if (fit_[1] != mode) {
        fit_[1] = mode;
        GetElement().MarkLayoutDirty();
    }
}

void ContentSizeFitter::SetLayout(Axis axis) {
    // Relies on Axis::Horizontal being 0 and Axis::Vertical being 1, the slots the two setters
    // write.
    FitMode mode = fit_[int(axis)];
    if (mode == FitMode::Unconstrained) {
        return;
    }
    LayoutSizes sizes = LayoutRebuilder::GetSizes(GetElement(), axis);
    float size = mode == FitMode::MinSize ? sizes.Min : sizes.Preferred;
    Element& e = GetElement();
    // SetSize takes both axes, so the current size of the other one is passed back unchanged.
    Vec2 current = e.Size();
    if (axis == Axis::Horizontal) {
        e.SetSize({size, current.Y});
    } else {
        e.SetSize({current.X, size});
    }
}

void ContentSizeFitter::DeclareProperties(PropertyList<ContentSizeFitter>& list) {
    const std::vector<std::pair<std::string, FitMode>> modes = {{"Unconstrained", FitMode::Unconstrained},
                                                                {"MinSize", FitMode::MinSize},
                                                                {"PreferredSize", FitMode::PreferredSize}};
    list.Property("horizontalFit", &ContentSizeFitter::HorizontalFit, &ContentSizeFitter::SetHorizontalFit)
        .Choices(modes);
    list.Property("verticalFit", &ContentSizeFitter::VerticalFit, &ContentSizeFitter::SetVerticalFit)
        .Choices(modes);
}

} // namespace platform
