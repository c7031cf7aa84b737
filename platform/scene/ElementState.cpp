/*
 * Takes a snapshot of what an element shows and turns elements into JSON. ReadElementState gathers
 * the values of one element; DumpElementTree writes them into a node, adds the declared properties
 * of each live component through DumpProperties, and recurses into the children. The same pathRoot
 * is passed all the way down, so element paths and links below it are written relative to one
 * root.
 */
#include "platform/scene/ElementState.h"

#include "platform/scene/ComponentTypes.h"
#include "platform/scene/ElementPath.h"
#include "platform/ui/Button.h"
#include "platform/ui/Element.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/OpacityGroup.h"
#include "platform/ui/Text.h"

namespace platform {

ElementState ReadElementState(const Element& element) {
    ElementState state;
    state.Name = element.Name();
    state.Tag = element.Tag();
    state.Active = element.ActiveSelf();
    state.ActiveInHierarchy = element.ActiveInHierarchy();
    state.Alpha = state.ActiveInHierarchy ? OpacityGroup::EffectiveAlpha(element) : 0;
    state.Interactable = state.ActiveInHierarchy && OpacityGroup::EffectiveInteractable(element);
    // Only a button on this very element counts here; a label inside a disabled button still reads
    // as interactable unless an opacity group blocks it.
    if (auto* button = element.GetComponent<Button>()) {
        state.Interactable = state.Interactable && button->IsInteractable();
    }
    state.WorldRect = element.WorldRect();
    if (auto* text = element.GetComponent<Text>()) {
        state.Text = text->GetText();
    }
    if (auto* graphic = element.GetComponent<Graphic>()) {
        state.Colour = graphic->GetColor();
    }
    return state;
}

nlohmann::json DumpProperties(const Component& component, const Element& pathRoot) {
    nlohmann::json values = nlohmann::json::object();
    const ComponentType* type = ComponentTypes::TypeOf(component);
    if (type == nullptr) {
        return values;
    }
    // Climbs from the linked element first to see whether it lies under pathRoot, because
    // RelativePath gives no sign when it does not. Links that lead outside are written with their
    // full path instead.
    const ElementNamer namer = [&pathRoot](const Element& linked) {
        for (const Element* e = &linked; e != nullptr; e = e->Parent()) {
            if (e == &pathRoot) {
                return RelativePath(pathRoot, linked);
            }
        }
        return linked.Path();
    };
    for (const auto& property : type->Properties().All()) {
        if (property->Readable()) {
            values[property->Name()] = property->Dump(component, namer);
        }
    }
    return values;
}

nlohmann::json DumpElementTree(const Element& element, const Element& pathRoot) {
    ElementState state = ReadElementState(element);
    nlohmann::json node;
    node["name"] = state.Name;
    if (!state.Tag.empty()) {
        node["tag"] = state.Tag;
    }
    node["path"] = RelativePath(pathRoot, element);
    node["active"] = state.Active;
    node["activeInHierarchy"] = state.ActiveInHierarchy;
    node["alpha"] = state.Alpha;
    node["interactable"] = state.Interactable;
    node["rect"] = {state.WorldRect.X, state.WorldRect.Y, state.WorldRect.Width, state.WorldRect.Height};
    // Null marks an element without a text component, which keeps it apart from one whose text is
    // empty.
    node["text"] = state.Text ? nlohmann::json(*state.Text) : nlohmann::json();
    node["color"] = state.Colour ? nlohmann::json(state.Colour->ToHtml()) : nlohmann::json();
    nlohmann::json components = nlohmann::json::array();
    nlohmann::json properties = nlohmann::json::array();
    for (size_t i = 0; i < element.ComponentCount(); ++i) {
        // Both arrays grow in the same step, so entry i of "components" and entry i of
        // "properties" belong together. A component of an unregistered type adds an empty object
        // and keeps them aligned.
        if (Component* component = element.ComponentAt(i); component && !component->Removed()) {
            components.push_back(component->TypeName());
            properties.push_back(DumpProperties(*component, pathRoot));
        }
    }
    node["components"] = std::move(components);
    node["properties"] = std::move(properties);
    nlohmann::json children = nlohmann::json::array();
    for (size_t i = 0; i < element.ChildCount(); ++i) {
        children.push_back(DumpElementTree(*element.Child(i), pathRoot));
    }
    node["children"] = std::move(children);
    return node;
}

} // namespace platform
