/*
 * Passes the audio window's visibility on to the details page, and does nothing when the shell's
 * view is null or another type.
 */
#include "app/views/DetailsViewLink.h"

#include "app/views/ProjectBaseController.h"
#include "app/views/ProjectDetailsViewController.h"

namespace guide {

void AudioGuideWindowEvent(ProjectBaseController& shell, bool visible) {
    if (auto* page = dynamic_cast<ProjectDetailsViewController*>(shell.DetailsViewController)) {
        page->AudioGuideWindowEvent(visible);
    }
}

} // namespace guide
