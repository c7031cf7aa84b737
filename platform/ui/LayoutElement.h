#pragma once

#include "platform/ui/Component.h"
#include "platform/ui/LayoutSource.h"

namespace platform {

// Overrides the sizes an element reports to layout groups. A value below 0 is unset (the
// element's other sources decide). IgnoreLayout takes the element out of its parent's group.
class LayoutElement : public Component, public LayoutSource {
public:
    LayoutElement() {
        AddRole(ComponentRole::Idle);
        AddRole(ComponentRole::LayoutElement);
    }
    LayoutSource* AsLayoutSource() override { return this; }
    // What template files may set (see PropertyList).
    static void DeclareProperties(PropertyList<LayoutElement>& list);

    float MinWidth() const { return min_[0]; }
    float MinHeight() const { return min_[1]; }
    float PreferredWidth() const { return preferred_[0]; }
    float PreferredHeight() const { return preferred_[1]; }
    float FlexibleWidth() const { return flexible_[0]; }
    float FlexibleHeight() const { return flexible_[1]; }
    void SetMinWidth(float value) { Set(min_[0], value); }
    void SetMinHeight(float value) { Set(min_[1], value); }
    void SetPreferredWidth(float value) { Set(preferred_[0], value); }
    void SetPreferredHeight(float value) { Set(preferred_[1], value); }
    void SetFlexibleWidth(float value) { Set(flexible_[0], value); }
    void SetFlexibleHeight(float value) { Set(flexible_[1], value); }
    bool IgnoreLayout() const { return ignoreLayout_; }
    void SetIgnoreLayout(bool ignore);
    void SetLayoutPriority(int priority);

    float MinSize(Axis axis) const override { return min_[int(axis)]; }
    float PreferredSize(Axis axis) const override { return preferred_[int(axis)]; }
    float FlexibleSize(Axis axis) const override { return flexible_[int(axis)]; }
    int LayoutPriority() const override { return priority_; }

private:
    void Set(float& field, float value);

    float min_[2] = {-1, -1};
    float preferred_[2] = {-1, -1};
    float flexible_[2] = {-1, -1};
    bool ignoreLayout_ = false;
    int priority_ = 1;
};

} // namespace platform
