#pragma once

#include "app/data/POIDataRow.h"

namespace guide {

class ProjectBaseController;

// What the keypad and the audio window ask of the POI page, in one place: open a POI's page
// (numberUsed: reached by its number, for the statistics visit) and tell the page that the audio
// window opened or closed (the page's footer makes room for it).
void OpenPOIPage(ProjectBaseController& shell, const POIDataRow& poi, bool numberUsed);
void AudioGuideWindowEvent(ProjectBaseController& shell, bool visible);

} // namespace guide
