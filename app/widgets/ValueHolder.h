#pragma once

#include "platform/ui/Component.h"
#include "platform/ui/PropertyList.h"

#include <string>

namespace guide {

// A text attached to a UI element as set in the layout: a map level button's level number.
class ValueHolder : public platform::Component {
public:
    static void DeclareProperties(platform::PropertyList<ValueHolder>& list) {
        list.Property("Value", &ValueHolder::Value);
    }
    std::string Value;
};

} // namespace guide
