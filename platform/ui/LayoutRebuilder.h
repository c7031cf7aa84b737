#pragma once

#include "platform/ui/LayoutSource.h"

namespace platform {

class Element;

struct LayoutSizes {
    float Min = 0;
    float Preferred = 0;
    float Flexible = 0;
};

// The layout pass. A change marks the nearest enclosing chain of layout groups dirty; the canvas
// rebuilds dirty roots in its Layout phase. Each rebuild computes the sizes children first and
// applies them parents first, horizontal before vertical, over active elements only.
class LayoutRebuilder {
public:
    // Lays out the element's subtree now.
    static void ForceRebuildLayoutImmediate(Element& element);
    // Marks the element's enclosing layout root for the next layout phase.
    static void MarkForRebuild(Element& element);

    // The combined sizes of an element's layout sources on an axis, as its parent's group sees
    // them (after CalculateLayoutInput has run for that axis). Preferred is at least Min.
    static LayoutSizes GetSizes(const Element& element, Axis axis);
    // Measures an element's preferred size on an axis afresh (its subtree's inputs included).
    static float PreferredSize(Element& element, Axis axis);
    // Whether the element takes part in its parent's group (active, not ignoring layout).
    static bool TakesPartInLayout(const Element& element);

private:
    friend class Canvas;
    static void Rebuild(Element& root);
    static void Calculate(Element& element, Axis axis);
    static void Apply(Element& element, Axis axis);
};

} // namespace platform
