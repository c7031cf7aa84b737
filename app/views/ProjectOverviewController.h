#pragma once

#include "app/project/StackView.h"
#include "platform/ui/Component.h"
#include "platform/ui/PropertyList.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "platform/ui/WeakRef.h"

#include <functional>
#include <string>

namespace guide {

class History;
class ProjectBaseController;

// The categories page the start button opens: the project's groups, each with its categories
// named, on one calm scrolling page. It stands in the navigation stack as "CATEGORY".
class ProjectOverviewController : public platform::Component, public StackView {
public:
    static void DeclareProperties(platform::PropertyList<ProjectOverviewController>& list);
    platform::WeakRef<platform::ScrollRect> Scroll;
    platform::WeakRef<platform::Element> Content;
    platform::WeakRef<platform::Text> Title;
    // Set by the scene's controller, since the page starts inactive.
    ProjectBaseController* BaseController = nullptr;

    // Back to the top, rows dropped.
    void ResetView();
    // Rows for the shell's current groups and categories.
    void InitializeSliders();
    // Fades the page in; at the end "CATEGORY" is pushed and navigation is unlocked.
    void AnimatedShowOfThisView();
    void StackActionsHide(const std::string& _current, const std::string& _prev, bool _animateIt) override;
    void StackActionsShow(const std::string& _prev, const HistoryInfo& _prevInfo) override;

    static constexpr double FadeSeconds = 0.3;

private:
    // Activates and fades the page in from the opacity given; at the end it takes input, shown runs
    // on the history and the back button is refreshed.
    void FadeIn(float from, std::function<void(History&)> shown);
};

} // namespace guide
