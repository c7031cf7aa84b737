#pragma once

#include "app/data/CategoryDataRow.h"
#include "app/media/SpriteLoader.h"
#include "app/project/StackView.h"
#include "app/widgets/Slider.h"
#include "platform/core/CallbackList.h"
#include "platform/core/Sequence.h"
#include "platform/ui/Component.h"
#include "platform/ui/PropertyList.h"
#include "platform/ui/WeakRef.h"

#include <memory>
#include <string>
#include <vector>

namespace guide {

class ProjectBaseController;
class ProjectHomeViewController;
class ProjectListViewController;

// The category view, "CATEGORY" on the navigation stack: the category chooser, a carousel of one
// slide per group, above the sub-category chooser, a carousel of one large slide per category of
// the group shown. A category slide shows the category's picture, name and second text, its
// visited and favourite marks, and opens the category's POI list.
//
// Group slides (template "ProjectCategoryChooser"): child 0 painted in the secondary colour, its
// first text the group's name. Category slides ("ProjectSubCategoryChooserSlide"): child 0 → child
// 0 the picture, children 1, 2 and 5 painted in the secondary colour, 3 the name, 4 the second
// text, 6 the button that opens the category, 7 the visited mark, 8 the favourite mark.
class ProjectCategoryViewController : public platform::Component,
                                      public StackView,
                                      public SpriteLoaderRoutines {
public:
    static void DeclareProperties(platform::PropertyList<ProjectCategoryViewController>& list);

    platform::WeakRef<platform::Element> SecondViewCategoryChooser;
    platform::WeakRef<platform::Element> SecondViewSubCategoryChooser;
    platform::WeakRef<Slider> SecondViewCategoryChooserSlider;
    platform::WeakRef<Slider> SecondViewSubCategoryChooserSlider;
    int LastSubCategoryIndex = 0;
    // Set by the scene's controller, since the view starts inactive.
    ProjectBaseController* BaseController = nullptr;
    ProjectHomeViewController* HomeViewController = nullptr;
    ProjectListViewController* ListViewController = nullptr;

    // Builds every group and category slide, once per scene.
    void InitializeView();
    void RegisterEvents();
    // Both choosers active and on their first slide.
    void ResetView();
    // Initializes both carousels when needed and colours them.
    void InitializeSliders();
    void AnimatedShowOfThisView();
    // Fades the sub-category chooser out (it stays active), or deactivates it at once.
    void ToggleThisView(bool animate);
    // Shows the categories of the group LoadFromId.
    void LoadSubCategoriesOf(int LoadFromId, bool AnimateIt);
    // Before a move (ShowEvent) the marks of the slide left fade out; when a move ends they show
    // what the local database says.
    void SetSubCategorySlideIcons(bool ShowEvent, int SlideIndex, platform::Element* Slide);
    // What a tap on a category slide does: selects it, opens its statistics visit, shows its list.
    void OpenCategory(int id);
    // Deactivates both choosers (the home view shown again, the list shown for a single project).
    void DeactivateChoosers();
    void StackActionsHide(const std::string& _current, const std::string& _prev, bool _animateIt) override;
    void StackActionsShow(const std::string& _prev, const HistoryInfo& _prevInfo) override;

    // The group whose categories the sub-category chooser shows.
    int ShownGroup() const { return shownGroup_; }

    platform::Sequence SpriteLoaderRoutine(const std::string& method, SpriteLoaderCallback result) override;

    static constexpr double FadeSeconds = 0.3;
    static constexpr double QuickFadeSeconds = 0.01;
    static constexpr float DimmedMark = 0.2f;

protected:
    void Start() override;

private:
    platform::Element* MakeGroupSlide(platform::Element& parent, const CategoryDataRow& group);
    platform::Element* MakeCategorySlide(platform::Element& parent, CategoryDataRow& category);
    void GroupChanged(platform::Element* slide);
    // A group move refused while the history was locked is followed once it is unlocked, so the
    // categories always belong to the group shown.
    platform::Sequence FollowGroupWhenUnlocked();
    platform::Element* FirstSubCategoryPage() const;
    int CategoryIdOf(platform::Element* slide) const;
    void FadeMark(platform::Element* mark, float to);
    // The category pictures are read once the view is first shown (and active to run the loads).
    void LoadPictures();

    struct PendingPicture {
        platform::WeakRef<platform::Element> Target;
        std::string Path;
    };

    int shownGroup_ = 0;
    bool followPending_ = false;
    std::unique_ptr<SpriteLoader> pictures_;
    std::vector<PendingPicture> pendingPictures_;
    std::vector<platform::CallbackSubscription> openClicks_;
    platform::CallbackSubscription groupAfter_;
    platform::CallbackSubscription subBefore_;
    platform::CallbackSubscription subFinish_;
};

} // namespace guide
