#include "app/views/DetailsViewLink.h"

#include "app/views/ProjectBaseController.h"
#include "app/views/ProjectDetailsViewController.h"
#include "platform/core/Log.h"

#include <string>

namespace guide {

namespace {

ProjectDetailsViewController* PageOf(ProjectBaseController& shell) {
    return dynamic_cast<ProjectDetailsViewController*>(shell.DetailsViewController);
}

} // namespace

void OpenPOIPage(ProjectBaseController& shell, const POIDataRow& poi, bool numberUsed) {
    ProjectDetailsViewController* page = PageOf(shell);
    if (page == nullptr) {
        platform::Log::Error("The page of POI " + std::to_string(poi.Id) +
                             " cannot open: the scene has no POI page");
        return;
    }
    platform::Log::Info("Opening the page of POI " + std::to_string(poi.Id) + " (" + poi.Codename + ")" +
                        (numberUsed ? " by its number" : ""));
    // On the shell: the keypad that asks for it deactivates itself right after.
    shell.StartSequence(page->LoadPOIDetails(poi, 0, false, numberUsed, false, {}));
}

void AudioGuideWindowEvent(ProjectBaseController& shell, bool visible) {
    if (ProjectDetailsViewController* page = PageOf(shell)) {
        page->AudioGuideWindowEvent(visible);
    }
}

} // namespace guide
