#include "app/views/DetailsViewLink.h"

#include "app/views/ProjectBaseController.h"
#include "platform/core/Log.h"

#include <string>

namespace guide {

void OpenPOIPage(ProjectBaseController& shell, const POIDataRow& poi, bool numberUsed) {
    platform::Log::Info("Opening the page of POI " + std::to_string(poi.Id) + " (" + poi.Codename + ")" +
                        (numberUsed ? " by its number" : ""));
    (void)shell;
}

void AudioGuideWindowEvent(ProjectBaseController& shell, bool visible) {
    (void)shell;
    (void)visible;
}

} // namespace guide
