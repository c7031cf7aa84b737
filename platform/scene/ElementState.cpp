#include "platform/scene/ElementState.h"

#include "platform/scene/ElementPath.h"
#include "platform/ui/Button.h"
#include "platform/ui/Element.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/OpacityGroup.h"
#include "platform/ui/Text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace platform {

ElementState ReadElementState(const Element& element) {
    ElementState state;
    state.Name = element.Name();
    state.Tag = element.Tag();
    state.Active = element.ActiveSelf();
    state.ActiveInHierarchy = element.ActiveInHierarchy();
    state.Alpha = state.ActiveInHierarchy ? OpacityGroup::EffectiveAlpha(element) : 0;
    state.Interactable = state.ActiveInHierarchy && OpacityGroup::EffectiveInteractable(element);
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

std::string ColorToHtml(const Color& color) {
    auto channel = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    char text[10];
    std::snprintf(text, sizeof text, "#%02x%02x%02x%02x", channel(color.R), channel(color.G),
                  channel(color.B), channel(color.A));
    return text;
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
    node["text"] = state.Text ? nlohmann::json(*state.Text) : nlohmann::json();
    node["color"] = state.Colour ? nlohmann::json(ColorToHtml(*state.Colour)) : nlohmann::json();
    nlohmann::json components = nlohmann::json::array();
    for (size_t i = 0; i < element.ComponentCount(); ++i) {
        if (Component* component = element.ComponentAt(i); component && !component->Removed()) {
            components.push_back(component->TypeName());
        }
    }
    node["components"] = std::move(components);
    nlohmann::json children = nlohmann::json::array();
    for (size_t i = 0; i < element.ChildCount(); ++i) {
        children.push_back(DumpElementTree(*element.Child(i), pathRoot));
    }
    node["children"] = std::move(children);
    return node;
}

} // namespace platform
