#pragma once

#include "platform/ui/Component.h"
#include "platform/ui/LayoutSource.h"

namespace platform {

enum class FitMode { Unconstrained, MinSize, PreferredSize };

// Sizes its own element to the min or preferred size of its layout sources (a text, an image, a
// layout group) on each axis, keeping the pivot in place.
class ContentSizeFitter : public Component, public LayoutController {
public:
    LayoutController* AsLayoutController() override { return this; }
    ContentSizeFitter() {
        AddRole(ComponentRole::LayoutController);
        AddRole(ComponentRole::Idle);
    }
    // What template files may set (see PropertyList).
    static void DeclareProperties(PropertyList<ContentSizeFitter>& list);

    FitMode HorizontalFit() const { return fit_[0]; }
    FitMode VerticalFit() const { return fit_[1]; }
    void SetHorizontalFit(FitMode mode);
    void SetVerticalFit(FitMode mode);

    void SetLayout(Axis axis) override;
    bool ControlsSelf() const override { return true; }

private:
    FitMode fit_[2] = {FitMode::Unconstrained, FitMode::Unconstrained};
};

} // namespace platform
