#include "app/widgets/SliderControllers.h"

#include "app/widgets/ScrollDirectionCalculator.h"
#include "app/widgets/Slider.h"
#include "app/widgets/Slider2.h"
#include "app/widgets/Slider2PictureList.h"
#include "platform/scene/ComponentTypes.h"

namespace guide {

void RegisterSliderControllers() {
    using platform::ComponentTypes;
    using platform::ListedIn;
    ComponentTypes::Register<Slider>("Slider", ListedIn::Controllers);
    ComponentTypes::Register<Slider2>("Slider2", ListedIn::Controllers);
    ComponentTypes::Register<ScrollDirectionCalculator>("ScrollDirectionCalculator", ListedIn::Controllers);
    ComponentTypes::Register<Slider2PictureList>("Slider2PictureList", ListedIn::Controllers);
}

} // namespace guide
