#pragma once

#include "platform/core/Color.h"
#include "platform/ui/Vec2.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace platform {

class Component;
class Element;

// What an element shows, as tests and tree dumps read it.
struct ElementState {
    std::string Name;
    std::string Tag;
    bool Active = false;            // its own flag
    bool ActiveInHierarchy = false; // it and every ancestor active
    float Alpha = 0;                // opacity as drawn: the product of the opacity groups; 0 when not drawn
    bool Interactable = false;      // active, its opacity groups interactable and its button (if any) enabled
    Rect WorldRect;                 // canvas units, y up: lower-left corner and size
    std::optional<std::string> Text;       // its first text component's text
    std::optional<platform::Color> Colour; // its first graphic's colour
};

ElementState ReadElementState(const Element& element);

// The element and its subtree as JSON: name, tag, path (from pathRoot, names joined by "/"),
// active, activeInHierarchy, alpha, interactable, rect [x, y, w, h], text, color (null when
// absent), components (type names), properties (per component, the values of the properties
// its type declares; links as paths) and children.
nlohmann::json DumpElementTree(const Element& element, const Element& pathRoot);

// The declared properties of a component and their current values; empty for a type that is
// not registered.
nlohmann::json DumpProperties(const Component& component, const Element& pathRoot);

} // namespace platform
