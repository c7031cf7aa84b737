#pragma once

namespace platform {
class Element;
}

namespace guide {

// Gives the elements of a laid-out description (parent's children) a new width, for the details
// view when its width changes: a text ("DetailsViewRichText…") takes the height its text wants at
// that width, a gallery ("Slider2ForDetails…") gets the width as its preferred width and its
// frame's (child 0) height as its preferred height, anything else keeps its height. Logs and
// does nothing for no parent or a width of 0.
void RecalculateDetailsViewWidths(platform::Element* parent, float newWidth);

} // namespace guide
