/*
 * Arranges child elements in a row or column in two steps per axis. CalculateLayoutInput adds up
 * what the children need and stores the totals; SetLayout then compares those totals with the
 * element's actual size and places each child. SetLayout therefore needs totals that are current
 * for the same axis. Both steps get their child list from LayoutChildren and their numbers from
 * SizesOf, so they agree on who takes part and how large each one is. The setters mark the layout
 * dirty when a value changes.
 */
#include "platform/ui/LayoutGroup.h"

#include "platform/core/FailureText.h"
#include "platform/ui/Element.h"
#include "platform/ui/LayoutRebuilder.h"
#include "platform/ui/PropertyList.h"

#include <algorithm>

namespace platform {

namespace {

struct ChildSizes {
    float Min = 0, Preferred = 0, Flexible = 0;
};

// Without size control the child's current size serves as both minimum and preferred, so its slot
// is never squeezed below it. Force expand raises the flexible weight to at least 1: the slot of
// an 80 wide child can then grow, while the child itself stays 80 wide.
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
    // With both anchors on the same edge the size delta is the whole size, which is why size is
    // written there unchanged below. The other axis keeps its values.
    anchorMin[a] = anchorMax[a] = axis == Axis::Horizontal ? 0.0f : 1.0f;
    child.SetAnchors(anchorMin, anchorMax);
    Vec2 sizeDelta = child.SizeDelta();
    sizeDelta[a] = size;
    child.SetSizeDelta(sizeDelta);
    Vec2 position = child.AnchoredPosition();
    float pivot = child.Pivot()[a];
    // Converts an edge position to a pivot position. The y axis points up, so vertical offsets
    // from the top are negative. With pos 10, size 40 and pivot 0.25 the result is 20 horizontally
    // and -40 vertically.
    position[a] = axis == Axis::Horizontal ? pos + size * pivot : -pos - size * (1 - pivot);
    child.SetAnchoredPosition(position);
}

void PlaceChildKeepingSize(Element& child, Axis axis, float pos) {
    // The size is read before PlaceChild changes the anchors, and then written back as the size
    // delta.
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

void StackLayoutGroup::SetChildControlSize(Axes axes) {
    if (controlSize_ != axes) {
        controlSize_ = axes;
        Changed();
    }
}

void StackLayoutGroup::SetChildForceExpand(Axes axes) {
    if (forceExpand_ != axes) {
        forceExpand_ = axes;
        Changed();
    }
}

namespace {
// Read as a number (the same on all sides) or {"left", "right", "top", "bottom"}.
Padding ReadPadding(const nlohmann::json& j, PropertyReadContext& context) {
    if (j.is_number()) {
        const float all = PropertyValue<float>::Read(j, context);
        return {all, all, all, all};
    }
    if (!j.is_object()) {
        throw PropertyError("padding must be a JSON object", PropertyError::Form::Whole);
    }
    // Sides not named in the object keep the defaults of Padding.
    Padding padding;
    const std::pair<const char*, float*> sides[] = {{"left", &padding.Left},
                                                    {"right", &padding.Right},
                                                    {"top", &padding.Top},
                                                    {"bottom", &padding.Bottom}};
    for (const auto& [key, side] : sides) {
        if (auto it = j.find(key); it != j.end()) {
            // Rethrown with the side's name in front, so the message tells which of the four
            // values was wrong.
            try {
                *side = PropertyValue<float>::Read(*it, context);
            } catch (const PropertyError& e) {
                throw PropertyError(FailureText(std::string("padding property \"") + key + "\" ", e),
                                    PropertyError::Form::Whole);
            }
        }
    }
    // Rejects misspelt keys, which the lookup above would pass over in silence.
    for (const auto& [key, value] : j.items()) {
        if (key != "left" && key != "right" && key != "top" && key != "bottom") {
            throw PropertyError("unknown padding property \"" + key + "\"", PropertyError::Form::Whole);
        }
    }
    return padding;
}
} // namespace

template <> struct PropertyValue<Padding> : PlainPropertyValue<Padding> {
    static constexpr const char* Expected = "a number or {\"left\", \"right\", \"top\", \"bottom\"}";
    static Padding Read(const nlohmann::json& j, PropertyReadContext& context) {
        return ReadPadding(j, context);
    }
    static nlohmann::json Write(const Padding& p, const ElementNamer&) {
        // The JSON library turns a list of pairs that each start with a string into an object, the
        // form ReadPadding accepts.
        return {{"left", p.Left}, {"right", p.Right}, {"top", p.Top}, {"bottom", p.Bottom}};
    }
};

void StackLayoutGroup::DeclareProperties(PropertyList<StackLayoutGroup>& list) {
    using G = StackLayoutGroup;
    list.Property("padding", &G::GetPadding, &G::SetPadding);
    list.Property("spacing", &G::Spacing, &G::SetSpacing);
    list.Property("childAlignment", &G::ChildAlignment, &G::SetChildAlignment).Choices(AlignmentNames());
    // Two template flags share one Axes value. The setter starts from the current value and
    // replaces a single axis, so setting childControlWidth leaves childControlHeight as it was.
    auto axisFlag = [&list](const char* name, Axis axis, Axes (G::*get)() const, void (G::*set)(Axes)) {
        list.Property<bool>(
            name, [get, axis](const G& g) { return Covers((g.*get)(), axis); },
            [get, set, axis](G& g, bool on) { (g.*set)(With((g.*get)(), axis, on)); });
    };
    axisFlag("childControlWidth", Axis::Horizontal, &G::ChildControlSize, &G::SetChildControlSize);
    axisFlag("childControlHeight", Axis::Vertical, &G::ChildControlSize, &G::SetChildControlSize);
    axisFlag("childForceExpandWidth", Axis::Horizontal, &G::ChildForceExpand, &G::SetChildForceExpand);
    axisFlag("childForceExpandHeight", Axis::Vertical, &G::ChildForceExpand, &G::SetChildForceExpand);
}

// Keeps the order of the element's children, which is the order in which they are stacked.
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
    // Relies on Alignment being numbered row by row in a 3×3 grid. Index 5 is column 2, row 1,
    // giving 1.0 horizontally and 0.5 vertically. The integer division has to happen before the
    // conversion to float.
    return axis == Axis::Horizontal ? float(index % 3) * 0.5f : float(index / 3) * 0.5f;
}

// Finds where a block of requiredSpace (without padding) begins. In a 300 wide group with 10
// padding on both sides, a 200 wide block leaves 80 over; centred, it starts at 10 + 40 = 50.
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
        ChildSizes s = SizesOf(*child, axis, Covers(controlSize_, axis), Covers(forceExpand_, axis));
        // Across the stack the largest child decides; along it the sizes add up. With 5 padding
        // per side, spacing 10 and children preferring 50 and 70, the total is 80 across and 140
        // along.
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
    // The loop adds a gap after each child, so the one after the last is taken off. An empty group
    // has none to remove.
    if (!across && !children.empty()) {
        totalMin -= spacing_;
        totalPreferred -= spacing_;
    }
    totalMin_[a] = totalMin;
    // Keeps preferred at or above minimum, so the range SetLayout interpolates over cannot be
    // negative.
    totalPreferred_[a] = std::max(totalMin, totalPreferred);
    totalFlexible_[a] = totalFlexible;
}

// Uses the element's current size, so that size has to be settled for this axis before the call.
// Across the stack each child is handled on its own; along it the children share the space.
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
            ChildSizes s = SizesOf(*child, axis, Covers(controlSize_, axis), Covers(forceExpand_, axis));
            // The child gets the inner space, but no less than its minimum, and no more than its
            // preferred size unless it is flexible. With 180 inside, minimum 50 and preferred 100,
            // it gets 100, or 180 when flexible.
            float required = std::clamp(inner, s.Min, s.Flexible > 0 ? std::max(s.Min, size) : s.Preferred);
            float start = StartOffset(axis, required);
            if (Covers(controlSize_, axis)) {
                PlaceChild(*child, axis, start, required);
            } else {
                // Differs from zero when force expand made the cell larger than the child; the
                // alignment then applies inside the cell.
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
            // Nobody wants the extra space, so the whole block is aligned in it. The padding is
            // taken off because StartOffset adds it again.
            pos = StartOffset(axis, totalPreferred_[a] - paddingSum);
        } else {
            // Extra space per unit of flexible weight: 90 left over with weights 1 and 2 gives the
            // children 30 and 60.
            flexibleMultiplier = surplus / totalFlexible_[a];
        }
    }
    float minMaxLerp = 0;
    if (totalMin_[a] != totalPreferred_[a]) {
        // How far the group is between its minimum (0) and preferred (1) size. With totals 100 and
        // 200 and a size of 150 it is 0.5, so a child with minimum 40 and preferred 100 gets 70.
        // Below the total minimum it stays 0 and the children run past the end. The test above
        // avoids a division by zero.
        minMaxLerp = std::clamp((size - totalMin_[a]) / (totalPreferred_[a] - totalMin_[a]), 0.0f, 1.0f);
    }
    for (Element* child : children) {
        ChildSizes s = SizesOf(*child, axis, Covers(controlSize_, axis), Covers(forceExpand_, axis));
        float childSize = s.Min + (s.Preferred - s.Min) * minMaxLerp + s.Flexible * flexibleMultiplier;
        if (Covers(controlSize_, axis)) {
            PlaceChild(*child, axis, pos, childSize);
        } else {
            float offsetInCell = (childSize - child->Size()[a]) * alignment;
            PlaceChildKeepingSize(*child, axis, pos + offsetInCell);
        }
        // Advances by the slot and not by the child's own size, so a child smaller than its slot
        // does not pull the next one closer.
        pos += childSize + spacing_;
    }
}

} // namespace platform
