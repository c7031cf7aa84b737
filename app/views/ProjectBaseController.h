#pragma once

#include "app/project/StackView.h"
#include "app/project/UIBase.h"
#include "platform/core/Sequence.h"
#include "platform/ui/Image.h"
#include "platform/ui/PropertyList.h"
#include "platform/ui/WeakRef.h"

#include <map>
#include <string>

namespace guide {

class ProjectCategoryViewController;
class ProjectHomeViewController;
class ProjectListViewController;

// The project scene's controller: finishes the scene set-up on top of the shell, turns the back
// key and the header back button into a step back along the navigation stack, labels the back
// button, and rebuilds the view the visitor was on after a scene load (restore mode).
class ProjectBaseController : public UIBase {
public:
    static void DeclareProperties(platform::PropertyList<ProjectBaseController>& list);
    void StackActionHandler() override;
    void FixBackButton();
    // What a view shown again by the stack does when its show ends: the stale top entry goes,
    // the history is unlocked and leaves restore mode, the back button is refreshed.
    void StackViewShown();
    // The back button's label for going back to module.
    std::string BackLabel(const std::string& module) const;
    void StackActionsForHide(const std::string& _current, const std::string& _prev, bool _animateIt);
    void StackActionsForShow(const std::string& _prev, const HistoryInfo& _prevInfo);
    void RunUISetup();
    platform::Sequence RestoreUI();
    platform::Sequence ShowHomeView();

    platform::Sequence OnTranslate() override;
    platform::Sequence QRAction(bool opened) override;
    void OpenPOIDetails(const POIDataRow& poi, bool numberUsed = false) override;
    void ToggleNumbersView() override;
    bool ModuleAvailable(const std::string& module) const override;
    void StatConsentAnswered() override;

    // The navigation controller of the scene element lives in (on the element tagged "Canvas"), or null.
    static ProjectBaseController* InSceneOf(const platform::Element& element);

    // True when the category chooser belongs to the home view (two or more groups and categories).
    bool CategoryChooserIsHome() const;

    static constexpr double BackPressGuardSeconds = 0.3;
    static constexpr double BackButtonFadeSeconds = 0.2;
    static constexpr float BackButtonDimmed = 0.2f;

    platform::WeakRef<platform::Image> LogoImage;
    platform::WeakRef<platform::Image> HeaderImage;
    ProjectHomeViewController* HomeViewController = nullptr;
    ProjectCategoryViewController* CategoryViewController = nullptr;
    ProjectListViewController* ListViewController = nullptr;
    StackView* DetailsViewController = nullptr;
    std::string POIViewTemplate;
    std::string POIMarkerTemplate;
    double stackLockedUntil = 0;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    void SceneStart();
    // What a restore of the list, the map or a POI page needs before the view is shown.
    void RestoreListAndMap();
    StackView* ViewOf(const std::string& module) const;
    // Takes the controllers of the number pad and the audio window the shell built from their
    // templates (they start inactive, so they cannot announce themselves).
    void FindPopups();
    double Now() const;
};

} // namespace guide
