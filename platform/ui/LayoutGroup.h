#pragma once

#include "platform/ui/Alignment.h"
#include "platform/ui/Component.h"
#include "platform/ui/LayoutSource.h"

#include <vector>

namespace platform {

class Element;

// The axes a layout setting applies to.
enum class Axes { None = 0, Width = 1, Height = 2, Both = 3 };
constexpr Axes operator|(Axes a, Axes b) {
    return static_cast<Axes>(static_cast<int>(a) | static_cast<int>(b));
}
constexpr bool Covers(Axes axes, Axis axis) {
    return (static_cast<int>(axes) & (1 << static_cast<int>(axis))) != 0;
}
// axes with axis added or taken away.
constexpr Axes With(Axes axes, Axis axis, bool on) {
    const int bit = 1 << static_cast<int>(axis);
    return static_cast<Axes>(on ? static_cast<int>(axes) | bit : static_cast<int>(axes) & ~bit);
}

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
    LayoutSource* AsLayoutSource() override { return this; }
    LayoutController* AsLayoutController() override { return this; }
    const Padding& GetPadding() const { return padding_; }
    void SetPadding(Padding padding);
    float Spacing() const { return spacing_; }
    void SetSpacing(float spacing);
    Alignment ChildAlignment() const { return alignment_; }
    void SetChildAlignment(Alignment alignment);
    // The axes on which the group sets the children's sizes (both by default).
    Axes ChildControlSize() const { return controlSize_; }
    void SetChildControlSize(Axes axes);
    bool ChildControlWidth() const { return Covers(controlSize_, Axis::Horizontal); }
    bool ChildControlHeight() const { return Covers(controlSize_, Axis::Vertical); }
    // The axes on which the children share the spare room (both by default).
    Axes ChildForceExpand() const { return forceExpand_; }
    void SetChildForceExpand(Axes axes);
    bool ChildForceExpandWidth() const { return Covers(forceExpand_, Axis::Horizontal); }
    bool ChildForceExpandHeight() const { return Covers(forceExpand_, Axis::Vertical); }

    static void DeclareProperties(PropertyList<StackLayoutGroup>& list);

    // The children it arranges, in order.
    std::vector<Element*> LayoutChildren() const;

    void CalculateLayoutInput(Axis axis) override;
    float MinSize(Axis axis) const override { return totalMin_[int(axis)]; }
    float PreferredSize(Axis axis) const override { return totalPreferred_[int(axis)]; }
    float FlexibleSize(Axis axis) const override { return totalFlexible_[int(axis)]; }
    void SetLayout(Axis axis) override;

protected:
    explicit StackLayoutGroup(Axis stackAxis) : stackAxis_(stackAxis) {
        AddRole(ComponentRole::LayoutController);
        AddRole(ComponentRole::Idle);
    }

private:
    void Changed();
    float AlignmentOnAxis(Axis axis) const;
    float StartOffset(Axis axis, float requiredSpace) const;

    Axis stackAxis_;
    Padding padding_;
    float spacing_ = 0;
    Alignment alignment_ = Alignment::UpperLeft;
    Axes controlSize_ = Axes::Both;
    Axes forceExpand_ = Axes::Both;
    float totalMin_[2] = {0, 0};
    float totalPreferred_[2] = {0, 0};
    float totalFlexible_[2] = {0, 0};
};

} // namespace platform
