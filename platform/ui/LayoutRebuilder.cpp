/*
 * Measures and places a subtree in two walks per axis, so that a group can sum its children before
 * it hands sizes back down to them. The width round ends before the height round begins, which
 * lets a height depend on a width already set. GetSizes merges the answers of an element's sources
 * but computes nothing itself, so Calculate must have run for that axis first. Nothing is stored
 * here between calls; the one outside state changed directly is the canvas's inLayout_ flag.
 */
#include "platform/ui/LayoutRebuilder.h"

#include "platform/ui/Canvas.h"
#include "platform/ui/Component.h"
#include "platform/ui/Element.h"
#include "platform/ui/LayoutElement.h"

#include <algorithm>
#include <vector>

namespace platform {

namespace {

// The element's active components of a layout kind, told by their roles: no type tests and no
// allocation in a pass that visits every element of a list.
template <typename T> T* As(Component* c);
template <> LayoutSource* As(Component* c) {
    return c->AsLayoutSource();
}
template <> LayoutController* As(Component* c) {
    return c->AsLayoutController();
}
// The cast is unchecked, so the role may be given only to components that really are a
// LayoutElement.
template <> LayoutElement* As(Component* c) {
    return c->HasRole(ComponentRole::LayoutElement) ? static_cast<LayoutElement*>(c) : nullptr;
}

template <typename T, typename F> void ForEachActive(const Element& e, F&& f) {
    for (size_t i = 0; i < e.ComponentCount(); ++i) {
        Component* c = e.ComponentAt(i);
        if (T* t = As<T>(c); t && c->ActiveAndEnabled()) {
            f(t);
        }
    }
}

// The highest-priority opinion (the largest at that priority) of the element's sources.
template <typename F> float Property(const Element& e, float fallback, F&& get) {
    // found marks the first opinion, not best, so even a priority below this starting value can
    // win.
    int best = -1000000;
    float value = fallback;
    bool found = false;
    ForEachActive<LayoutSource>(e, [&](LayoutSource* source) {
        float v = get(*source);
        // Skipping here keeps a silent source from hiding a lower one. With -1 at priority 1, and
        // 40 and 60 at priority 0, the result is 60. Zero does count as an opinion.
        if (v < 0) {
            return;
        }
        int priority = source->LayoutPriority();
        if (!found || priority > best) {
            best = priority;
            value = v;
            found = true;
        } else if (priority == best && v > value) {
            value = v;
        }
    });
    return value;
}

} // namespace

LayoutSizes LayoutRebuilder::GetSizes(const Element& element, Axis axis) {
    LayoutSizes sizes;
    sizes.Min = Property(element, 0, [&](LayoutSource& s) { return s.MinSize(axis); });
    // A minimum of 50 with a preferred size of 30 gives 50, so callers need not compare the two.
    sizes.Preferred =
        std::max(sizes.Min, Property(element, 0, [&](LayoutSource& s) { return s.PreferredSize(axis); }));
    sizes.Flexible = Property(element, 0, [&](LayoutSource& s) { return s.FlexibleSize(axis); });
    return sizes;
}

bool LayoutRebuilder::TakesPartInLayout(const Element& element) {
    if (!element.ActiveInHierarchy()) {
        return false;
    }
    bool ignored = false;
    // One active LayoutElement that ignores layout is enough, whatever the others say.
    ForEachActive<LayoutElement>(element,
                                 [&](LayoutElement* le) { ignored = ignored || le->IgnoreLayout(); });
    return !ignored;
}

void LayoutRebuilder::Calculate(Element& element, Axis axis) {
    if (!element.ActiveInHierarchy()) {
        return;
    }
    // Children go first because a group's CalculateLayoutInput may read the sizes they have just
    // computed.
    for (size_t i = 0; i < element.ChildCount(); ++i) {
        Calculate(*element.Child(i), axis);
    }
    ForEachActive<LayoutSource>(element, [&](LayoutSource* source) { source->CalculateLayoutInput(axis); });
}

void LayoutRebuilder::Apply(Element& element, Axis axis) {
    if (!element.ActiveInHierarchy()) {
        return;
    }
    std::vector<LayoutController*> controllers;
    ForEachActive<LayoutController>(element, [&](LayoutController* c) { controllers.push_back(c); });
    // Self controllers may change this element's own size, which the group controller then shares
    // out, so they must come first. The stable partition keeps the component order within both
    // halves.
    std::stable_partition(controllers.begin(), controllers.end(),
                          [](LayoutController* c) { return c->ControlsSelf(); });
    for (LayoutController* controller : controllers) {
        controller->SetLayout(axis);
    }
    // Descending last means that the children's controllers work with the sizes set above.
    for (size_t i = 0; i < element.ChildCount(); ++i) {
        Apply(*element.Child(i), axis);
    }
}

void LayoutRebuilder::Rebuild(Element& root) {
    for (Axis axis : {Axis::Horizontal, Axis::Vertical}) {
        Calculate(root, axis);
        Apply(root, axis);
    }
}

void LayoutRebuilder::ForceRebuildLayoutImmediate(Element& element) {
    Canvas* canvas = element.GetCanvas();
    if (!canvas) {
        Rebuild(element);
        return;
    }
    Canvas::TreeWalk walk(*canvas);
    // The old value is restored rather than set to false, so a call made during a running layout
    // leaves the flag true.
    bool wasInLayout = canvas->inLayout_;
    canvas->inLayout_ = true;
    Rebuild(element);
    canvas->inLayout_ = wasInLayout;
}

void LayoutRebuilder::MarkForRebuild(Element& element) {
    element.MarkLayoutDirty();
}

// Only measures: no SetLayout runs, and the other axis is not recalculated.
float LayoutRebuilder::PreferredSize(Element& element, Axis axis) {
    Calculate(element, axis);
    return GetSizes(element, axis).Preferred;
}

} // namespace platform
