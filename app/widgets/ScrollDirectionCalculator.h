#pragma once

#include "platform/ui/Component.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/Vec2.h"

#include <functional>
#include <string>

namespace guide {

// Watches the drags of its element and tells, once per drag, whether it runs horizontally ("X")
// or vertically ("Y"): vertical when it leaves the horizontal by at least 30 degrees. The
// direction is taken between the drag's start and its second step.
class ScrollDirectionCalculator : public platform::Component,
                                  public platform::BeginDragHandler,
                                  public platform::DragHandler,
                                  public platform::EndDragHandler {
public:
    using Callback = std::function<void(const std::string& direction)>;

    platform::Vec2 Start;
    platform::Vec2 Current;
    platform::Vec2 Heading;
    platform::Vec2 Direction;
    int ValueCount = 0;

    // A new registration replaces the old one.
    void Subscribe(Callback callback) { callback_ = std::move(callback); }

    void OnBeginDrag(const platform::PointerEvent& event) override;
    void OnDrag(const platform::PointerEvent& event) override;
    void OnEndDrag(const platform::PointerEvent& event) override;

private:
    Callback callback_;
};

} // namespace guide
