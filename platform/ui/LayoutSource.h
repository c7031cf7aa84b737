#pragma once

namespace platform {

enum class Axis { Horizontal = 0, Vertical = 1 };

// A component that tells layout groups and fitters the sizes its element wants. Values below 0
// mean "no opinion"; among the sources of one element, the highest LayoutPriority with an opinion
// decides (the largest value at that priority).
class LayoutSource {
public:
    virtual ~LayoutSource() = default;
    // Called before the sizes of an axis are read, children first (horizontal, then vertical).
    virtual void CalculateLayoutInput(Axis) {}
    virtual float MinSize(Axis) const { return -1; }
    virtual float PreferredSize(Axis) const { return -1; }
    virtual float FlexibleSize(Axis) const { return -1; }
    virtual int LayoutPriority() const { return 0; }
};

// A component that sets sizes and positions in the layout pass, parents before children,
// horizontal before vertical. Self controllers (size fitters) of an element run before its
// group controller.
class LayoutController {
public:
    virtual ~LayoutController() = default;
    virtual void SetLayout(Axis axis) = 0;
    virtual bool ControlsSelf() const { return false; }
};

} // namespace platform
