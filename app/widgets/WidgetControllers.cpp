#include "app/widgets/WidgetControllers.h"

#include "app/widgets/AnimHelper.h"
#include "app/widgets/Toaster.h"
#include "app/widgets/UiGalleryController.h"
#include "platform/scene/ComponentTypes.h"

namespace guide {

void RegisterWidgetControllers() {
    using platform::ComponentTypes;
    using platform::ListedIn;
    ComponentTypes::Register<AnimHelper>("AnimHelper", ListedIn::Controllers);
    ComponentTypes::Register<Toaster>("Toaster", ListedIn::Controllers);
    ComponentTypes::Register<UiGalleryController>("UiGalleryController", ListedIn::Controllers);
}

} // namespace guide
