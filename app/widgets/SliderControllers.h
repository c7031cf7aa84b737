#pragma once

namespace guide {

// Makes the carousel ("Slider"), the content slider ("Slider2"), the drag direction observer
// ("ScrollDirectionCalculator") and the picture list ("Slider2PictureList") available to scene
// and template files, with their settings as fields. Call once before loading files that use them.
void RegisterSliderControllers();

} // namespace guide
