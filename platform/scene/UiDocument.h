#pragma once

#include "platform/ui/PropertyList.h"
#include "platform/ui/Vec2.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class Element;
class ComponentType;
struct UiDocument;

// A component of an element: its type and the properties the file gave, read and checked when
// the file loaded, set at every instantiation in the order the type declares them.
struct ComponentSpec {
    std::string Type;
    std::shared_ptr<const ComponentType> Info;
    std::vector<PropertySetting> Settings;
};

// One element of a file, checked and ready to build. An element may instead be an instance of
// another template (Nested), with its name, tag, activity and geometry overridden and extra
// components and children added.
struct ElementSpec {
    std::string Name;
    std::optional<std::string> Tag;
    std::optional<bool> Active;
    std::optional<Vec2> AnchorMin, AnchorMax, Pivot, Position, Size, SizeDelta, Scale;
    std::optional<bool> Clip;
    std::shared_ptr<const UiDocument> Nested;
    std::vector<ComponentSpec> Components;
    std::vector<ElementSpec> Children;
    std::string Path; // inside its file, for messages

    // The name it gets (a nested instance keeps the template root's unless overridden).
    const std::string& EffectiveName() const;
    // Its children as built: a nested template's root children, then the extra ones.
    std::vector<const ElementSpec*> EffectiveChildren() const;
};

// A controller component of a file: attached to the element at ElementPath (from the file's
// root) with its fields set from Settings (links are paths from the file's root).
struct ControllerSpec {
    std::string Type;
    std::shared_ptr<const ComponentType> Info;
    std::string ElementPath;
    std::vector<PropertySetting> Settings;
    std::string Where; // "controllers[2] (MyController)", for messages
};

enum class UiDocumentKind { Template, Scene };

// A loaded template or scene file. A template has one root element; a scene has any number of
// top-level elements under the scene root that the scene manager provides.
struct UiDocument {
    UiDocumentKind Kind = UiDocumentKind::Template;
    std::string Name;
    std::string File; // as named in messages, e.g. "ui/templates/UIDialog.json"
    std::vector<ElementSpec> Elements;
    std::vector<ControllerSpec> Controllers;

    const ElementSpec& Root() const { return Elements.front(); }
};

// The element spec at a path from the file's root (for a scene, from the scene root); null when
// missing. Follows nested templates.
const ElementSpec* FindSpec(const UiDocument& document, std::string_view path);
const ElementSpec* FindSpecBelow(const ElementSpec& from, std::string_view path);

} // namespace platform
