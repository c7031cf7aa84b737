#include "app/widgets/WidgetControllers.h"

#include "app/widgets/AnimHelper.h"
#include "app/widgets/Toaster.h"
#include "app/widgets/UiGalleryController.h"
#include "platform/scene/Controllers.h"

namespace guide {

void RegisterWidgetControllers() {
    using platform::Controllers;
    Controllers::Register<AnimHelper>("AnimHelper");
    Controllers::Register<Toaster>("Toaster");
    Controllers::Register<UiGalleryController>("UiGalleryController")
        .Bind("Pages", &UiGalleryController::Pages)
        .Bind("Tabs", &UiGalleryController::Tabs)
        .Bind("TabLabels", &UiGalleryController::TabLabels)
        .Bind("Indicator", &UiGalleryController::Indicator)
        .Bind("Ring", &UiGalleryController::Ring)
        .Bind("RingLabel", &UiGalleryController::RingLabel)
        .Bind("RingTarget", &UiGalleryController::RingTarget)
        .Bind("DialogButton", &UiGalleryController::DialogButton)
        .Bind("ToastButton", &UiGalleryController::ToastButton)
        .Bind("Map", &UiGalleryController::Map)
        .Bind("ZoomIn", &UiGalleryController::ZoomIn)
        .Bind("ZoomOut", &UiGalleryController::ZoomOut)
        .Bind("Markers", &UiGalleryController::Markers)
        .Bind("MarkerNames", &UiGalleryController::MarkerNames);
}

} // namespace guide
