#pragma once

#include "app/data/CategoryData.h"
#include "app/data/POIData.h"
#include "platform/ui/Component.h"
#include "platform/ui/Element.h"

#include <memory>

namespace guide {

// The copy of a content row that an element shows (a category tile, a list row, a map marker), so
// that a tap can tell which row it was.
class CategoryDataHolder : public platform::Component {
public:
    CategoryData Data;
};

class POIDataHolder : public platform::Component {
public:
    POIData Data;
};

// A content row's weak link to the element that shows it, and back.
inline ElementLink LinkTo(platform::Element& element) {
    return std::shared_ptr<void>(std::const_pointer_cast<void>(element.AliveToken().lock()), &element);
}
inline platform::Element* LinkedElement(const ElementLink& link) {
    return static_cast<platform::Element*>(link.lock().get());
}

} // namespace guide
