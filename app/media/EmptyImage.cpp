/*
 * Makes an element from a UI template and insists on its image component, so a template lacking
 * one fails here and not later in the code that loads a picture.
 */
#include "app/media/EmptyImage.h"

#include "platform/core/Failure.h"
#include "platform/scene/TemplateLibrary.h"
#include "platform/ui/Element.h"
#include "platform/ui/Image.h"

namespace guide {

platform::Element* CreateEmptyImage(platform::Element& parent) {
    platform::Element* element = platform::Templates::Instantiate("EmptyImage", parent);
    if (!element || !element->GetComponent<platform::Image>()) {
        throw platform::Failure("the UI template \"EmptyImage\" has no image");
    }
    return element;
}

} // namespace guide
