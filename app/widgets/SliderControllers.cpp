/*
 * Ties each slider component type to the name under which scene and template files find it, all
 * listed under Controllers. The quoted strings are separate from the C++ class names, so renaming
 * a class must leave its string unchanged for existing files.
 */
#include "app/widgets/SliderControllers.h"

#include "app/widgets/ScrollDirectionCalculator.h"
#include "app/widgets/Slider.h"
#include "app/widgets/Slider2.h"
#include "app/widgets/Slider2PictureList.h"
#include "platform/scene/ComponentTypes.h"

namespace guide {

void RegisterSliderControllers() {
    platform::ComponentTypes::Register<Slider>("Slider", platform::ListedIn::Controllers);
    platform::ComponentTypes::Register<Slider2>("Slider2", platform::ListedIn::Controllers);
    platform::ComponentTypes::Register<ScrollDirectionCalculator>("ScrollDirectionCalculator",
                                                                  platform::ListedIn::Controllers);
    platform::ComponentTypes::Register<Slider2PictureList>("Slider2PictureList",
                                                           platform::ListedIn::Controllers);
}

} // namespace guide
