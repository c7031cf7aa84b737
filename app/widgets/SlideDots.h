#pragma once

#include "platform/core/Color.h"
#include "platform/ui/OpacityGroup.h"
#include "platform/ui/Vec2.h"
#include "platform/ui/WeakRef.h"

namespace platform {
class Element;
}

namespace guide {

// The dots of a carousel (Slider, Slider2): plain dots, one per slide, and the position dot that
// marks the current slide, all made from UI templates in one row element. Where the dots go is
// the carousel's business; this keeps the position dot and makes the dots.
class SlideDots {
public:
    // A dot from the template as the row's last child, at place (local position). Throws
    // platform::Failure when the template cannot be made.
    static platform::Element* AddDot(platform::Element& row, const char* templateName, platform::Vec2 place);
    // The same for the position dot, which gets an opacity group and is remembered.
    platform::Element* AddPositionDot(platform::Element& row, const char* templateName, platform::Vec2 place);
    // Remembers a position dot that is already in the row.
    void Adopt(platform::Element& dot);

    platform::Element* PositionDot() const { return positionDot_.Get(); }
    // The position dot's opacity group (added when it has none); null without a position dot.
    platform::OpacityGroup* PositionGroup() const;

    // Gives every dot's picture in the row the colour.
    static void Colour(platform::Element& row, platform::Color colour);

private:
    platform::WeakRef<platform::Element> positionDot_;
};

} // namespace guide
