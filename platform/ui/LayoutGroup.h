#pragma once

#include "platform/ui/Component.h"
#include "platform/ui/LayoutSource.h"

#include <vector>

namespace platform {

class Element;

// Where content sits inside a larger area.
enum class Alignment {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

struct Padding {
    float Left = 0, Right = 0, Top = 0, Bottom = 0;
    bool operator==(const Padding&) const = default;
};

// Arranges the active children (those not ignoring layout) in child order along one axis
// (VerticalLayoutGroup, HorizontalLayoutGroup). With ChildControlSize on an axis the group sets
// the children's sizes from their min / preferred / flexible sizes; with ChildForceExpand the
// children share the spare room. Its own min and preferred sizes are the children's plus padding
// and spacing, so a ContentSizeFitter on the same element can fit it to its content.
class StackLayoutGroup : public Component, public LayoutSource, public LayoutController {
public:
    const Padding& GetPadding() const { return padding_; }
    void SetPadding(Padding padding);
    float Spacing() const { return spacing_; }
    void SetSpacing(float spacing);
    Alignment ChildAlignment() const { return alignment_; }
    void SetChildAlignment(Alignment alignment);
    bool ChildControlWidth() const { return controlSize_[0]; }
    bool ChildControlHeight() const { return controlSize_[1]; }
    void SetChildControlSize(bool width, bool height);
    bool ChildForceExpandWidth() const { return forceExpand_[0]; }
    bool ChildForceExpandHeight() const { return forceExpand_[1]; }
    void SetChildForceExpand(bool width, bool height);

    // The children it arranges, in order.
    std::vector<Element*> LayoutChildren() const;

    void CalculateLayoutInput(Axis axis) override;
    float MinSize(Axis axis) const override { return totalMin_[int(axis)]; }
    float PreferredSize(Axis axis) const override { return totalPreferred_[int(axis)]; }
    float FlexibleSize(Axis axis) const override { return totalFlexible_[int(axis)]; }
    void SetLayout(Axis axis) override;

protected:
    explicit StackLayoutGroup(Axis stackAxis) : stackAxis_(stackAxis) {}

private:
    void Changed();
    float AlignmentOnAxis(Axis axis) const;
    float StartOffset(Axis axis, float requiredSpace) const;

    Axis stackAxis_;
    Padding padding_;
    float spacing_ = 0;
    Alignment alignment_ = Alignment::UpperLeft;
    bool controlSize_[2] = {true, true};
    bool forceExpand_[2] = {true, true};
    float totalMin_[2] = {0, 0};
    float totalPreferred_[2] = {0, 0};
    float totalFlexible_[2] = {0, 0};
};

} // namespace platform
