/*
 * Creates an element from a named template under a parent and turns a null result into an
 * exception, so callers never receive null.
 */
#include "app/widgets/WidgetTemplates.h"

#include "platform/core/Failure.h"
#include "platform/scene/TemplateLibrary.h"

namespace guide {

platform::Element* InstantiateWidgetTemplate(const std::string& name, platform::Element& parent) {
    platform::Element* element = platform::Templates::Instantiate(name, parent);
    if (!element) {
        throw platform::Failure("the UI template \"" + name + "\" made no element");
    }
    return element;
}

} // namespace guide
