#pragma once

#include "app/project/HistoryInfo.h"

#include <string>

namespace guide {

// A view of the project scene that the navigation stack hides and shows.
class StackView {
public:
    virtual ~StackView() = default;
    // Hides the view (at once without animateIt).
    virtual void StackActionsHide(const std::string& current, const std::string& prev, bool animateIt) = 0;
    // Shows the view for the entry; when its show animation ends it pops the stale top entry,
    // unlocks the history, leaves restore mode and refreshes the back button.
    virtual void StackActionsShow(const std::string& prev, const HistoryInfo& prevInfo) = 0;
};

} // namespace guide
