/*
 * Rebuilds a subtree from values read off the original: CopyTree makes a detached element, fills
 * in its own fields, then its components through CopyComponent, then its children by recursion.
 * CopyElement hands the result to the parent only once the recursion has ended. Until then
 * unique_ptr owns the copy, so an exception on the way frees the part already built.
 */
#include "platform/scene/ElementCopy.h"

#include "platform/core/Failure.h"
#include "platform/scene/ComponentTypes.h"
#include "platform/ui/Element.h"

#include <memory>

namespace platform {

namespace {

void CopyComponent(const Component& from, Element& to) {
    const ComponentType* type = ComponentTypes::TypeOf(from);
    if (!type) {
        throw Failure("the " + from.TypeName() + " of " + from.GetElement().Path() +
                      " is of no registered component type and cannot be copied");
    }
    // All properties are checked before Create runs, so a component that links elsewhere is
    // refused before anything is added to the target.
    for (const auto& property : type->Properties().All()) {
        if (property->IsLink()) {
            throw Failure("the " + type->Name() + " of " + from.GetElement().Path() +
                          " links to other elements and cannot be copied");
        }
    }
    Component* copy = type->Create(to);
    for (const auto& property : type->Properties().All()) {
        if (property->Readable()) {
            property->Copy(from, *copy);
        }
    }
    copy->SetEnabled(from.Enabled());
}

std::unique_ptr<Element> CopyTree(const Element& from) {
    auto to = std::make_unique<Element>(from.Name());
    to->SetTag(from.Tag());
    to->SetActive(from.ActiveSelf());
    to->SetAnchors(from.AnchorMin(), from.AnchorMax());
    to->SetPivot(from.Pivot());
    to->SetSizeDelta(from.SizeDelta());
    to->SetAnchoredPosition(from.AnchoredPosition());
    to->SetScale(from.Scale());
    to->SetClipping(from.GetClipping());
    for (size_t i = 0; i < from.ComponentCount(); ++i) {
        const Component* component = from.ComponentAt(i);
        // A component marked as removed can still hold its slot in the list; it is not carried
        // over.
        if (component && !component->Removed()) {
            CopyComponent(*component, *to);
        }
    }
    for (size_t i = 0; i < from.ChildCount(); ++i) {
        to->AddChild(CopyTree(*from.Child(i)));
    }
    return to;
}

} // namespace

Element* CopyElement(const Element& element, Element& parent) {
    return parent.AddChild(CopyTree(element));
}

} // namespace platform
