#pragma once

#include "platform/scene/UiDocument.h"

namespace platform {

class Element;

// Builds elements from loaded documents. The new subtree stays inactive until it is complete
// (elements, components, links, controllers and their fields), so controllers wake up with
// their fields already set. A failure throws TemplateError and leaves nothing behind.
class Instantiator {
public:
    // A template's instance as the last child of parent; returns its root.
    static Element* Instantiate(const UiDocument& document, Element& parent);
    // A scene's elements and controllers as children of sceneRoot.
    static void InstantiateScene(const UiDocument& document, Element& sceneRoot);
};

} // namespace platform
