#pragma once

#include "platform/ui/LayoutGroup.h"

namespace platform {

// Stacks the children from the top down.
class VerticalLayoutGroup : public StackLayoutGroup {
public:
    VerticalLayoutGroup() : StackLayoutGroup(Axis::Vertical) {}
};

} // namespace platform
