#include "app/startup/AppControllers.h"

#include "app/games/GameControllers.h"
#include "app/media/FileAddress.h"
#include "app/media/GalleryThumbnails.h"
#include "app/media/URLFixer.h"
#include "app/net/VersionUpdaterSimple.h"
#include "app/project/ProjectControllers.h"
#include "app/startup/BrandController.h"
#include "app/views/ViewControllers.h"
#include "app/widgets/Slider2.h"
#include "app/widgets/SliderControllers.h"
#include "app/widgets/WidgetControllers.h"
#include "platform/scene/ComponentTypes.h"

namespace guide {

void RegisterAppControllers() {
    RegisterWidgetControllers();
    RegisterMediaControllers();
    RegisterSliderControllers();
    platform::ComponentTypes::Register<BrandController>("BrandController", platform::ListedIn::Controllers);
    platform::ComponentTypes::Register<VersionUpdaterSimple>("VersionUpdaterSimple",
                                                             platform::ListedIn::Controllers);
    RegisterProjectControllers();
    RegisterViewControllers();
    RegisterGameControllers();
    // The widgets library cannot link the media one (media will build on widgets), so the
    // slider receives the address rule from here.
    Slider2::SetPictureAddressRule(
        [](const std::string& path) { return FileAddressForRequest(URLFixer(path, false)); });
}

} // namespace guide
