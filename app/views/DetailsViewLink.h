#pragma once

namespace guide {

class ProjectBaseController;

// Tells the POI page that the audio window opened or closed (the page's footer makes room for it).
void AudioGuideWindowEvent(ProjectBaseController& shell, bool visible);

} // namespace guide
