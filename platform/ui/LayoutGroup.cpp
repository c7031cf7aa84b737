#include "platform/ui/LayoutGroup.h"

#include "platform/ui/Element.h"
#include "platform/ui/LayoutRebuilder.h"

#include <algorithm>

namespace platform {

namespace {

struct ChildSizes {
    float Min = 0, Preferred = 0, Flexible = 0;
};

ChildSizes SizesOf(const Element& child, Axis axis, bool controlSize, bool forceExpand) {
    ChildSizes s;
    if (!controlSize) {
        s.Min = s.Preferred = child.Size()[int(axis)];
    } else {
        LayoutSizes sizes = LayoutRebuilder::GetSizes(child, axis);
        s.Min = sizes.Min;
        s.Preferred = sizes.Preferred;
        s.Flexible = sizes.Flexible;
    }
    if (forceExpand) {
        s.Flexible = std::max(s.Flexible, 1.0f);
    }
    return s;
}

// Places a child along one axis with its edge at pos from the group's left (or top) inner edge,
// anchored to the group's top-left corner so that the position does not depend on its size.
void PlaceChild(Element& child, Axis axis, float pos, float size) {
    int a = int(axis);
    Vec2 anchorMin = child.AnchorMin();
    Vec2 anchorMax = child.AnchorMax();
    anchorMin[a] = anchorMax[a] = axis == Axis::Horizontal ? 0.0f : 1.0f;
    child.SetAnchors(anchorMin, anchorMax);
    Vec2 sizeDelta = child.SizeDelta();
    sizeDelta[a] = size;
    child.SetSizeDelta(sizeDelta);
    Vec2 position = child.AnchoredPosition();
    float pivot = child.Pivot()[a];
    position[a] = axis == Axis::Horizontal ? pos + size * pivot : -pos - size * (1 - pivot);
    child.SetAnchoredPosition(position);
}

void PlaceChildKeepingSize(Element& child, Axis axis, float pos) {
    PlaceChild(child, axis, pos, child.Size()[int(axis)]);
}

} // namespace

void StackLayoutGroup::Changed() {
    GetElement().MarkLayoutDirty();
}

void StackLayoutGroup::SetPadding(Padding padding) {
    if (!(padding_ == padding)) {
        padding_ = padding;
        Changed();
    }
}

void StackLayoutGroup::SetSpacing(float spacing) {
    if (spacing_ != spacing) {
        spacing_ = spacing;
        Changed();
    }
}

void StackLayoutGroup::SetChildAlignment(Alignment alignment) {
    if (alignment_ != alignment) {
        alignment_ = alignment;
        Changed();
    }
}

void StackLayoutGroup::SetChildControlSize(bool width, bool height) {
    if (controlSize_[0] != width || controlSize_[1] != height) {
        controlSize_[0] = width;
        controlSize_[1] = height;
        Changed();
    }
}

void StackLayoutGroup::SetChildForceExpand(bool width, bool height) {
    if (forceExpand_[0] != width || forceExpand_[1] != height) {
        forceExpand_[0] = width;
        forceExpand_[1] = height;
        Changed();
    }
}

std::vector<Element*> StackLayoutGroup::LayoutChildren() const {
    std::vector<Element*> out;
    for (Element* child : GetElement().Children()) {
        if (LayoutRebuilder::TakesPartInLayout(*child)) {
            out.push_back(child);
        }
    }
    return out;
}

float StackLayoutGroup::AlignmentOnAxis(Axis axis) const {
    int index = int(alignment_);
    return axis == Axis::Horizontal ? float(index % 3) * 0.5f : float(index / 3) * 0.5f;
}

float StackLayoutGroup::StartOffset(Axis axis, float requiredSpace) const {
    float paddingSum =
        axis == Axis::Horizontal ? padding_.Left + padding_.Right : padding_.Top + padding_.Bottom;
    float available = GetElement().Size()[int(axis)];
    float surplus = available - (requiredSpace + paddingSum);
    float start = axis == Axis::Horizontal ? padding_.Left : padding_.Top;
    return start + surplus * AlignmentOnAxis(axis);
}

void StackLayoutGroup::CalculateLayoutInput(Axis axis) {
    int a = int(axis);
    float paddingSum =
        axis == Axis::Horizontal ? padding_.Left + padding_.Right : padding_.Top + padding_.Bottom;
    bool across = axis != stackAxis_;
    float totalMin = paddingSum, totalPreferred = paddingSum, totalFlexible = 0;
    std::vector<Element*> children = LayoutChildren();
    for (Element* child : children) {
        ChildSizes s = SizesOf(*child, axis, controlSize_[a], forceExpand_[a]);
        if (across) {
            totalMin = std::max(totalMin, s.Min + paddingSum);
            totalPreferred = std::max(totalPreferred, s.Preferred + paddingSum);
            totalFlexible = std::max(totalFlexible, s.Flexible);
        } else {
            totalMin += s.Min + spacing_;
            totalPreferred += s.Preferred + spacing_;
            totalFlexible += s.Flexible;
        }
    }
    if (!across && !children.empty()) {
        totalMin -= spacing_;
        totalPreferred -= spacing_;
    }
    totalMin_[a] = totalMin;
    totalPreferred_[a] = std::max(totalMin, totalPreferred);
    totalFlexible_[a] = totalFlexible;
}

void StackLayoutGroup::SetLayout(Axis axis) {
    int a = int(axis);
    float size = GetElement().Size()[a];
    bool across = axis != stackAxis_;
    float alignment = AlignmentOnAxis(axis);
    float paddingSum =
        axis == Axis::Horizontal ? padding_.Left + padding_.Right : padding_.Top + padding_.Bottom;
    float inner = size - paddingSum;
    std::vector<Element*> children = LayoutChildren();
    if (across) {
        for (Element* child : children) {
            ChildSizes s = SizesOf(*child, axis, controlSize_[a], forceExpand_[a]);
            float required = std::clamp(inner, s.Min, s.Flexible > 0 ? std::max(s.Min, size) : s.Preferred);
            float start = StartOffset(axis, required);
            if (controlSize_[a]) {
                PlaceChild(*child, axis, start, required);
            } else {
                float offsetInCell = (required - child->Size()[a]) * alignment;
                PlaceChildKeepingSize(*child, axis, start + offsetInCell);
            }
        }
        return;
    }
    float pos = axis == Axis::Horizontal ? padding_.Left : padding_.Top;
    float flexibleMultiplier = 0;
    float surplus = size - totalPreferred_[a];
    if (surplus > 0) {
        if (totalFlexible_[a] == 0) {
            pos = StartOffset(axis, totalPreferred_[a] - paddingSum);
        } else {
            flexibleMultiplier = surplus / totalFlexible_[a];
        }
    }
    float minMaxLerp = 0;
    if (totalMin_[a] != totalPreferred_[a]) {
        minMaxLerp = std::clamp((size - totalMin_[a]) / (totalPreferred_[a] - totalMin_[a]), 0.0f, 1.0f);
    }
    for (Element* child : children) {
        ChildSizes s = SizesOf(*child, axis, controlSize_[a], forceExpand_[a]);
        float childSize = s.Min + (s.Preferred - s.Min) * minMaxLerp + s.Flexible * flexibleMultiplier;
        if (controlSize_[a]) {
            PlaceChild(*child, axis, pos, childSize);
        } else {
            float offsetInCell = (childSize - child->Size()[a]) * alignment;
            PlaceChildKeepingSize(*child, axis, pos + offsetInCell);
        }
        pos += childSize + spacing_;
    }
}

} // namespace platform
