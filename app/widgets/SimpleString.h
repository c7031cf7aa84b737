#pragma once

#include "platform/ui/Component.h"

#include <string>

namespace guide {

// A text attached to a UI element: a language button's code.
class SimpleString : public platform::Component {
public:
    std::string Value;
};

} // namespace guide
