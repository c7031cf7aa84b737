/*
 * Makes carousel dots from widget templates and keeps a weak reference to the one marking the
 * current slide. That dot comes from AddPositionDot or Adopt, and the later one replaces the
 * earlier.
 */
#include "app/widgets/SlideDots.h"

#include "app/widgets/WidgetTemplates.h"
#include "platform/ui/Element.h"
#include "platform/ui/Image.h"

namespace guide {

platform::Element* SlideDots::AddDot(platform::Element& row, const char* templateName, platform::Vec2 place) {
    platform::Element* dot = InstantiateWidgetTemplate(templateName, row);
    dot->SetLocalPosition(place);
    return dot;
}

platform::Element* SlideDots::AddPositionDot(platform::Element& row, const char* templateName,
                                             platform::Vec2 place) {
    platform::Element* dot = AddDot(row, templateName, place);
    dot->GetOrAddComponent<platform::OpacityGroup>();
    positionDot_ = dot->Weak();
    return dot;
}

void SlideDots::Adopt(platform::Element& dot) {
    positionDot_ = dot.Weak();
}

// Adds the group on demand, because an adopted dot may come without one. The weak reference yields
// null once the dot is gone, so callers must test the result.
platform::OpacityGroup* SlideDots::PositionGroup() const {
    platform::Element* dot = positionDot_.Get();
    return dot ? dot->GetOrAddComponent<platform::OpacityGroup>() : nullptr;
}

void SlideDots::Colour(platform::Element& row, platform::Color colour) {
    for (platform::Element* dot : row.Children()) {
        if (auto* image = dot->GetComponent<platform::Image>()) {
            image->SetColor(colour);
        }
    }
}

} // namespace guide
