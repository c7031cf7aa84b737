#pragma once

#include "app/settings/ProjectData.h"
#include "platform/core/Color.h"
#include "platform/gfx/Picture.h"

namespace platform {
class Element;
class Text;
} // namespace platform

namespace guide {

// The chooser's ground under its background picture, close to the picture's own colour.
inline constexpr platform::Color ChooserGround{0x12 / 255.0f, 0x2c / 255.0f, 0x38 / 255.0f, 1};

// Gives a project slide of the chooser its project's colours: the open button and the progress
// in the main colour, the place line in a shade of it that reads on the card.
void ColorSlide(platform::Element& slide, const ProjectData& project);

// The text of a slide part: its own, or the first one inside it (null for a missing part).
platform::Text* TextIn(platform::Element* element);
// Sets a part's opacity, giving it an opacity group when it has none.
void SetAlpha(platform::Element* element, float alpha);

// Sizes a picture's element to cover its parent, centred, keeping the picture's proportions (the
// parent clips what stands out).
void CoverParent(platform::Element& element, const platform::Picture& picture);

} // namespace guide
