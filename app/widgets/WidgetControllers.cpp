/*
 * Links type names to component classes, so that UI files can attach a component by its name.
 */
#include "app/widgets/WidgetControllers.h"

#include "app/widgets/AnimHelper.h"
#include "app/widgets/LoadingDots.h"
#include "app/widgets/Toaster.h"
#include "app/widgets/UiGalleryController.h"
#include "app/widgets/ValueHolder.h"
#include "platform/scene/ComponentTypes.h"

namespace guide {

void RegisterWidgetControllers() {
    platform::ComponentTypes::Register<AnimHelper>("AnimHelper", platform::ListedIn::Controllers);
    platform::ComponentTypes::Register<Toaster>("Toaster", platform::ListedIn::Controllers);
    platform::ComponentTypes::Register<LoadingDots>("LoadingDots", platform::ListedIn::Controllers);
    platform::ComponentTypes::Register<UiGalleryController>("UiGalleryController",
                                                            platform::ListedIn::Controllers);
    // Unlike the four above, this type is registered without the ListedIn::Controllers argument; a
    // new component needs its own line here too.
    platform::ComponentTypes::Register<ValueHolder>("ValueHolder");
}

} // namespace guide
