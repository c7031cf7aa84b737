/*
 * Reports the main axis of a drag once, on its second drag event. The first event only raises
 * ValueCount; a non-zero Current then blocks further reports until OnEndDrag clears it.
 */
#include "app/widgets/ScrollDirectionCalculator.h"

#include <cmath>

namespace guide {

void ScrollDirectionCalculator::OnBeginDrag(const platform::PointerEvent& event) {
    Start = event.Position;
    ValueCount = 0;
}

void ScrollDirectionCalculator::OnDrag(const platform::PointerEvent& event) {
    if (Current == platform::Vec2{} && ValueCount > 0) {
        Current = event.Position;
        Heading = Current - Start;
        const float length = Heading.Length();
        Direction = length > 0 ? Heading / length : platform::Vec2{};
        // The unit vector's Y is the sine of the angle: heading (3, 4) gives 0.8, hence "Y".
        const float y = std::fabs(Direction.Y);
        if (callback_) {
            callback_(y >= 0.5f && y <= 1 ? "Y" : "X");
        }
    }
    ValueCount++;
}

void ScrollDirectionCalculator::OnEndDrag(const platform::PointerEvent&) {
    Start = {};
    Current = {};
    ValueCount = 0;
}

} // namespace guide
