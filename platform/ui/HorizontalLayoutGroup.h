#pragma once

#include "platform/ui/LayoutGroup.h"

namespace platform {

// Lines the children up from left to right.
class HorizontalLayoutGroup : public StackLayoutGroup {
public:
    HorizontalLayoutGroup() : StackLayoutGroup(Axis::Horizontal) {}
};

} // namespace platform
