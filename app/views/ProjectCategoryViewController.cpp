/*
 * Builds and runs two linked carousels, one of groups and one of the categories in the group
 * shown, and moves the visitor from a category to its POI list. InitializeView creates the slides
 * from the base controller's rows and queues their pictures, RegisterEvents connects the carousel
 * callbacks, and ResetView starts the queued loads, so InitializeView has to come first. A
 * finished group move enters GroupChanged, which fades the categories out and hands over to
 * LoadSubCategoriesOf to switch slides and fade back in. The history lock shared through the base
 * controller keeps these transitions and taps from overlapping, while shownGroup_ records which
 * group the categories belong to. Animation callbacks hold weak references, so one that ends after
 * the view is gone does nothing.
 */
#include "app/views/ProjectCategoryViewController.h"

#include "app/data/RecordModule.h"
#include "app/project/History.h"
#include "app/settings/AppSettings.h"
#include "app/views/PictureFit.h"
#include "app/views/ProjectBaseController.h"
#include "app/views/ProjectHomeViewController.h"
#include "app/views/ProjectListViewController.h"
#include "app/views/RecordHolders.h"
#include "app/widgets/AnimHelper.h"
#include "app/widgets/ElementParts.h"
#include "app/widgets/OpacityFader.h"
#include "app/widgets/ThemeColors.h"
#include "platform/core/FailureText.h"
#include "platform/core/Log.h"
#include "platform/core/TextHelpers.h"
#include "platform/scene/TemplateLibrary.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Element.h"
#include "platform/ui/OpacityGroup.h"

namespace guide {

namespace {

// Child positions in the sub-category slide template. Reordering the template's children means
// changing these, together with the bare numbers 1, 2 and 5 painted in MakeCategorySlide.
constexpr size_t PictureFrame = 0;
constexpr size_t NameText = 3;
constexpr size_t AltText = 4;
constexpr size_t OpenButton = 6;
constexpr size_t VisitedMark = 7;
constexpr size_t FavoriteMark = 8;

} // namespace

// Takes the sibling controllers from BaseController, which must therefore be set before Start
// runs. Either sibling may still be null, so the code that uses them checks first.
void ProjectCategoryViewController::Start() {
    if (BaseController != nullptr) {
        HomeViewController = BaseController->HomeViewController;
        ListViewController = BaseController->ListViewController;
    }
}

platform::Element* ProjectCategoryViewController::MakeGroupSlide(platform::Element& parent,
                                                                 const CategoryDataRow& group) {
    platform::Element* slide = platform::Templates::Instantiate("ProjectCategoryChooser", parent);
    // The holder ties the slide to its row: GroupChanged and FollowGroupWhenUnlocked read the
    // group id from it when the carousel reports or shows this page.
    slide->AddComponent<CategoryDataHolder>()->Data.Set(group);
    platform::Element* label = slide->Child(0);
    PaintImage(label, BaseController->SecondaryColor);
    SetFirstText(label, group.Name);
    PaintFirstText(label, BaseController->SecondaryColor);
    return slide;
}

platform::Element* ProjectCategoryViewController::MakeCategorySlide(platform::Element& parent,
                                                                    CategoryDataRow& category) {
    platform::Element* slide = platform::Templates::Instantiate("ProjectSubCategoryChooserSlide", parent);
    slide->AddComponent<CategoryDataHolder>()->Data.Set(category);
    // The link back from the row lets InitializeView and LoadSubCategoriesOf switch this slide on
    // or off by walking the categories instead of the carousel's children.
    category.Object = LinkTo(*slide);
    const platform::Color secondary = BaseController->SecondaryColor;
    // The picture is queued, not loaded, because the view may still be inactive here. The target
    // is held weakly, so a slide destroyed before LoadPictures runs is skipped there.
    if (platform::Element* picture = PartAt(slide, {PictureFrame, 0}); picture && !category.Image.empty()) {
        const ProjectData* project =
            BaseController->SelectedProject ? &*BaseController->SelectedProject : nullptr;
        pendingPictures_.push_back({picture->Weak(), AppSettings::Path(category.Image, project)});
    }
    for (size_t part : {size_t(1), size_t(2), size_t(5)}) {
        PaintImage(slide->Child(part), secondary);
    }
    // The open badge's arrow reads on the secondary colour.
    for (platform::Element* icon : slide->FindAllWithTag("Icon")) {
        PaintImage(icon, TextColorOn(secondary));
    }
    SetFirstText(slide->Child(NameText), platform::Upper(category.Name));
    SetFirstText(slide->Child(AltText), platform::Upper(category.Alt));
    PaintFirstText(slide->Child(AltText), secondary);
    if (platform::Element* open = slide->Child(OpenButton)) {
        if (auto* button = open->GetComponent<platform::Button>()) {
            auto self = platform::Component::WeakOf(this);
            // The id is copied so that the click handler depends neither on the row nor on the
            // slide; OpenCategory looks the id up again when the tap comes.
            const int id = category.Id;
            openClicks_.push_back(button->AddClickHandler([self, id] {
                if (auto* view = self.Get()) {
                    view->OpenCategory(id);
                }
            }));
        }
    }
    if (!AppSettings::Instance().FavoritesEnabled) {
        if (platform::Element* favorite = slide->Child(FavoriteMark)) {
            favorite->SetActive(false);
        }
    }
    return slide;
}

// Needs BaseController and both sliders, and otherwise logs and builds nothing. Slides are added
// to whatever the carousels already hold, so a second call would double them.
void ProjectCategoryViewController::InitializeView() {
    Slider* groups = SecondViewCategoryChooserSlider.Get();
    Slider* categories = SecondViewSubCategoryChooserSlider.Get();
    if (BaseController == nullptr || groups == nullptr || categories == nullptr) {
        platform::Log::Error("ProjectCategoryViewController.InitializeView: the view is incomplete");
        return;
    }
    pictures_ = std::make_unique<SpriteLoader>(*this);
    pictures_->SetDecodeAtShownSize(true);
    // This name has to match the one SpriteLoaderRoutine compares with, or failed pictures go
    // unreported.
    pictures_->OnComplete("CategoryPictureLoaded");
    // Fits the picture to its frame once it has arrived; a load that ends without an element or a
    // picture leaves the slide as it is.
    pictures_->OnElementLoadFinished([](platform::Element* element, const platform::PicturePtr& picture) {
        if (element && picture) {
            CoverFrame(*element, *picture);
        }
    });
    if (BaseController->SelectedProject) {
        categories->SetUIColorTo = BaseController->SelectedProject->SecondaryColor;
    }
    // A reference, so the default chosen below is also written to the controller. Here the field
    // is compared with group ids, whereas OpenCategory later stores a category id in it. With
    // groups 4 and 7 and a starting value of 0, it becomes 4, the categories of group 7 are
    // deactivated and shownGroup_ ends as 4.
    auto& selected = BaseController->SelectedCategory;
    for (const auto& group : BaseController->Groups) {
        if (selected == 0) {
            selected = group->Id;
        }
        // Each slide has its own try block, so one that can't be built is logged and the rest
        // still appear. The default group is picked before it and doesn't depend on the slide
        // succeeding.
        try {
            MakeGroupSlide(groups->GetElement(), *group);
        } catch (const std::exception& e) {
            platform::Log::Error(
                platform::FailureLine("ProjectCategoryViewController group slide failed: ", e));
        }
    }
    for (const auto& category : BaseController->Categories) {
        try {
            MakeCategorySlide(categories->GetElement(), *category);
        } catch (const std::exception& e) {
            platform::Log::Error(
                platform::FailureLine("ProjectCategoryViewController sub-category slide failed: ", e));
        }
    }
    // Hiding waits until the slides exist, since it works through the links MakeCategorySlide
    // stored; a category without a linked slide is passed over.
    for (const auto& category : BaseController->Categories) {
        if (platform::Element* slide = LinkedElement(category->Object);
            slide && category->Group != selected) {
            slide->SetActive(false);
        }
    }
    shownGroup_ = selected;
}

// Connects the carousels to this view: a completed group move goes to GroupChanged, and the start
// and end of a category move go to SetSubCategorySlideIcons with ShowEvent true and false. If
// either slider is absent, nothing is connected.
void ProjectCategoryViewController::RegisterEvents() {
    Slider* groups = SecondViewCategoryChooserSlider.Get();
    Slider* categories = SecondViewSubCategoryChooserSlider.Get();
    if (groups == nullptr || categories == nullptr) {
        return;
    }
    auto self = platform::Component::WeakOf(this);
    groupAfter_ = groups->After([self](int, platform::Element* slide, const Slider::Pages&) {
        if (auto* view = self.Get()) {
            view->GroupChanged(slide);
        }
    });
    subBefore_ = categories->Before([self](int index, platform::Element* slide, const Slider::Pages&) {
        if (auto* view = self.Get()) {
            view->SetSubCategorySlideIcons(true, index, slide);
        }
    });
    subFinish_ = categories->Finish([self](int index, platform::Element* slide, const Slider::Pages&) {
        if (auto* view = self.Get()) {
            view->SetSubCategorySlideIcons(false, index, slide);
        }
    });
}

void ProjectCategoryViewController::LoadPictures() {
    // Returning here keeps the queue intact, so a later ResetView can start the loads once the
    // view is active.
    if (!pictures_ || !ActiveAndEnabled()) {
        return;
    }
    for (const PendingPicture& pending : pendingPictures_) {
        if (platform::Element* target = pending.Target.Get()) {
            try {
                pictures_->Load(target, pending.Path, 0, false);
            } catch (const std::exception& e) {
                platform::Log::Error(platform::FailureLine(
                    "ProjectCategoryViewController sub-category slide loader image load error: ", e));
            }
        }
    }
    // Emptied even when a load threw, so each picture is requested once and later resets have
    // nothing left to load.
    pendingPictures_.clear();
}

// Answers the loader's completion by name, with an empty sequence for names it doesn't know. For
// category pictures it does no more than log a failure; fitting a loaded picture is left to the
// handler set in InitializeView.
platform::Sequence ProjectCategoryViewController::SpriteLoaderRoutine(const std::string& method,
                                                                      SpriteLoaderCallback result) {
    if (method != "CategoryPictureLoaded") {
        return {};
    }
    // The lambda captures nothing and takes its data as parameters because a coroutine keeps
    // copies of its parameters in its frame, while captures would vanish with the temporary
    // lambda. The view is copied as a bare pointer, so it must still exist when the body runs.
    return [](SpriteLoaderCallback loaded, const ProjectCategoryViewController* view) -> platform::Sequence {
        if (!loaded.Status) {
            platform::Element* picture = loaded.Object.Get();
            // Climbs from the picture to its frame and on to the slide, the reverse of the
            // {PictureFrame, 0} path used in MakeCategorySlide. A missing step gives a null slide,
            // which is logged as category 0.
            platform::Element* slide = picture && picture->Parent() ? picture->Parent()->Parent() : nullptr;
            platform::Log::Warning("ProjectCategoryViewController: category " +
                                   std::to_string(view->CategoryIdOf(slide)) +
                                   " is shown without its picture (it could not be read)");
        }
        co_return;
    }(std::move(result), this);
}

void ProjectCategoryViewController::ResetView() {
    LoadPictures();
    for (auto* chooser : {SecondViewCategoryChooser.Get(), SecondViewSubCategoryChooser.Get()}) {
        if (chooser != nullptr) {
            chooser->SetActive(true);
        }
    }
    for (auto* slider : {SecondViewCategoryChooserSlider.Get(), SecondViewSubCategoryChooserSlider.Get()}) {
        if (slider != nullptr) {
            slider->First();
        }
    }
}

// BaseController must be set, as its colour is read without a check.
void ProjectCategoryViewController::InitializeSliders() {
    for (auto* slider : {SecondViewCategoryChooserSlider.Get(), SecondViewSubCategoryChooserSlider.Get()}) {
        if (slider != nullptr) {
            slider->InitializeIfNeeded(true);
            slider->Colorizer(BaseController->SecondaryColor);
        }
    }
    // The first category's marks show what the local database says before any move.
    if (platform::Element* first = FirstSubCategoryPage()) {
        SetSubCategorySlideIcons(false, 0, first);
    }
}

// Fades both choosers in side by side, and each accepts input when its own fade ends. The history
// work hangs on the sub-category fade alone.
void ProjectCategoryViewController::AnimatedShowOfThisView() {
    auto self = platform::Component::WeakOf(this);
    if (platform::Element* groups = SecondViewCategoryChooser.Get()) {
        OpacityFader::Fade(*groups, 0, 1, FadeSeconds, 0, [self] {
            if (auto* view = self.Get()) {
                SetTakesInput(view->SecondViewCategoryChooser.Get(), true);
            }
        });
    }
    if (platform::Element* categories = SecondViewSubCategoryChooser.Get()) {
        OpacityFader::Fade(*categories, 0, 1, FadeSeconds, 0, [self] {
            auto* view = self.Get();
            if (view == nullptr || view->BaseController == nullptr) {
                return;
            }
            History& history = *view->BaseController->history;
            // The entry is set before the back button is refreshed, so the refresh works with the
            // category view already on the history.
            history.set(Modules::Category);
            history.unlockIt();
            view->BaseController->FixBackButton();
            SetTakesInput(view->SecondViewSubCategoryChooser.Get(), true);
        });
    }
}

// First half of a group change: locks the history, blocks both carousels, fades the categories
// out, then unlocks and calls LoadSubCategoriesOf for the second half. A move arriving while the
// history is locked is postponed, not dropped.
void ProjectCategoryViewController::GroupChanged(platform::Element* slide) {
    History& history = *BaseController->history;
    if (history.isLocked()) {
        // One waiting sequence is enough however many moves arrive, because it reads the
        // carousel's page at the moment of unlocking. None is started while the view is inactive.
        if (!followPending_ && GetElement().ActiveInHierarchy()) {
            followPending_ = true;
            StartSequence(FollowGroupWhenUnlocked());
        }
        return;
    }
    auto* holder = slide ? slide->GetComponent<CategoryDataHolder>() : nullptr;
    if (holder == nullptr) {
        return;
    }
    history.lockIt(false);
    for (auto* slider : {SecondViewCategoryChooserSlider.Get(), SecondViewSubCategoryChooserSlider.Get()}) {
        if (slider != nullptr) {
            slider->SetAvailabilityTo(false, false);
        }
    }
    const int groupId = holder->Data.Id;
    // Recorded before the fade, so a later comparison is made with the group on its way in, not
    // the one fading out.
    shownGroup_ = groupId;
    platform::Element* categories = SecondViewSubCategoryChooser.Get();
    AnimHelper* anim = BaseController->Anim;
    auto self = platform::Component::WeakOf(this);
    // The history lock covers the fade-out only. Unlocking comes before the load, and from then on
    // the blocked carousels hold off further moves until the new slides have faded in.
    auto faded = [self, groupId](platform::Element*) {
        if (auto* view = self.Get()) {
            view->BaseController->history->unlockIt();
            view->LoadSubCategoriesOf(groupId, true);
        }
    };
    // With nothing to animate, the second half runs directly; otherwise the history would stay
    // locked and the carousels blocked.
    if (categories == nullptr || anim == nullptr) {
        faded(nullptr);
        return;
    }
    anim->Get(categories).Alpha(0, false).After(faded).Run(0);
}

// Suppose group 1 is shown and the visitor moves to 2 and then 3 while the history is locked: on
// unlocking, the page is 3, so GroupChanged runs once, for 3. Had the visitor moved back to 1, the
// page would equal shownGroup_ and nothing would happen.
platform::Sequence ProjectCategoryViewController::FollowGroupWhenUnlocked() {
    auto unlocked = platform::WaitUntil([this] { return !BaseController->history->isLocked(); });
    co_await unlocked;
    // Cleared before GroupChanged is called, so that if this call is postponed as well it can
    // start a new wait.
    followPending_ = false;
    Slider* groups = SecondViewCategoryChooserSlider.Get();
    platform::Element* page =
        groups ? groups->GetSlides().at(static_cast<size_t>(groups->GetSlideIndex())) : nullptr;
    auto* holder = page ? page->GetComponent<CategoryDataHolder>() : nullptr;
    if (holder != nullptr && holder->Data.Id != shownGroup_ && groups->IsEnabled()) {
        GroupChanged(page);
    }
}

// Second half of a group change, also usable by itself. With category 11 in group 1 and 12 and 13
// in group 2, loading group 2 deactivates slide 11, activates the other two and initializes the
// carousel again, so its first page is 12 although 11 is still the first child.
void ProjectCategoryViewController::LoadSubCategoriesOf(int LoadFromId, bool AnimateIt) {
    if (BaseController == nullptr) {
        return;
    }
    shownGroup_ = LoadFromId;
    if (HomeViewController != nullptr && HomeViewController->HomeView.Get()) {
        HomeViewController->HomeView->SetActive(true);
    }
    for (const auto& category : BaseController->Categories) {
        if (platform::Element* slide = LinkedElement(category->Object)) {
            slide->SetActive(category->Group == LoadFromId);
        }
    }
    // Comes after the slides are switched, because the carousel has to be set up from the new set
    // of active slides.
    if (Slider* categories = SecondViewSubCategoryChooserSlider.Get()) {
        categories->Initialize(true, true);
        // A fresh initialization takes input at once; the new slides wait for their fade-in.
        categories->SetAvailabilityTo(false, false);
    }
    platform::Element* chooser = SecondViewSubCategoryChooser.Get();
    AnimHelper* anim = BaseController->Anim;
    auto self = platform::Component::WeakOf(this);
    // Ends the input block placed on both carousels, then treats the first page as newly arrived.
    // If the group has no page, the first icon call still resets LastSubCategoryIndex to 0 and the
    // second does nothing.
    auto shown = [self](platform::Element*) {
        auto* view = self.Get();
        if (view == nullptr) {
            return;
        }
        for (auto* slider :
             {view->SecondViewCategoryChooserSlider.Get(), view->SecondViewSubCategoryChooserSlider.Get()}) {
            if (slider != nullptr) {
                slider->SetAvailabilityTo(true, false);
            }
        }
        platform::Element* first = view->FirstSubCategoryPage();
        view->SetSubCategorySlideIcons(true, 0, first);
        // The new first slide shows its marks as a finished move would.
        view->SetSubCategorySlideIcons(false, 0, first);
    };
    // Called directly when no fade can run, since nothing else here would make the carousels
    // available again.
    if (chooser == nullptr || anim == nullptr) {
        shown(nullptr);
        return;
    }
    // Without animation the fade is shortened to QuickFadeSeconds rather than skipped, so the
    // closing steps run through the same callback in both cases.
    anim->Get(chooser)
        .Alpha(1, false)
        .AlphaSpeed(AnimateIt ? FadeSeconds : QuickFadeSeconds)
        .After(shown)
        .Run(0);
}

platform::Element* ProjectCategoryViewController::FirstSubCategoryPage() const {
    Slider* categories = SecondViewSubCategoryChooserSlider.Get();
    if (categories == nullptr) {
        return nullptr;
    }
    // The carousel's first page: child 0 of the slides may belong to another group.
    const Slider::Pages pages = categories->GetSlides();
    return pages.empty() ? nullptr : pages.front();
}

// Returns 0 when there is no slide or the slide carries no holder.
int ProjectCategoryViewController::CategoryIdOf(platform::Element* slide) const {
    auto* holder = slide ? slide->GetComponent<CategoryDataHolder>() : nullptr;
    return holder ? holder->Data.Id : 0;
}

void ProjectCategoryViewController::FadeMark(platform::Element* mark, float to) {
    AnimHelper* anim = BaseController ? BaseController->Anim : nullptr;
    if (mark == nullptr) {
        return;
    }
    // Without a running animator the opacity is set at once, so the mark still ends at the right
    // value.
    if (anim == nullptr || !anim->ActiveAndEnabled()) {
        OpacityFader::GroupOf(*mark).SetAlpha(to);
        return;
    }
    anim->Get(mark).Alpha(to, false).Run(0);
}

// Two phases share this method. With ShowEvent true, the marks of the slide passed in fade to 0 if
// its index differs from the last one, and the index is remembered; with LastSubCategoryIndex at
// 2, a call for index 0 clears the marks and stores 0, and a repeat for 0 fades nothing. With
// ShowEvent false, the marks are set from the database and the index is left alone.
void ProjectCategoryViewController::SetSubCategorySlideIcons(bool ShowEvent, int SlideIndex,
                                                             platform::Element* Slide) {
    const bool favorites = AppSettings::Instance().FavoritesEnabled;
    const bool shown = Slide != nullptr && Slide->ActiveInHierarchy();
    if (ShowEvent) {
        if (SlideIndex != LastSubCategoryIndex && shown) {
            FadeMark(Slide->Child(VisitedMark), 0);
            if (favorites) {
                FadeMark(Slide->Child(FavoriteMark), 0);
            } else if (platform::Element* favorite = Slide->Child(FavoriteMark)) {
                favorite->SetActive(false);
            }
        }
        LastSubCategoryIndex = SlideIndex;
        return;
    }
    // Inactive slides are skipped, as is the whole update when there is no database to ask.
    if (!shown || BaseController == nullptr || !BaseController->DB) {
        return;
    }
    const int id = CategoryIdOf(Slide);
    const bool seen = BaseController->DB->VisitorSawThis(RecordModule::CATEGORY, id);
    const bool fav = BaseController->DB->VisitorFavoritedThis(RecordModule::CATEGORY, id);
    // A category that was seen but isn't a favourite gets a visited mark at 1 and a favourite mark
    // at DimmedMark, 0.2. When favourites are switched off, that mark is deactivated instead of
    // dimmed.
    FadeMark(Slide->Child(VisitedMark), seen ? 1 : DimmedMark);
    if (!favorites) {
        if (platform::Element* favorite = Slide->Child(FavoriteMark)) {
            favorite->SetActive(false);
        }
    } else {
        FadeMark(Slide->Child(FavoriteMark), fav ? 1 : DimmedMark);
    }
}

// Checks come first, so a refused tap changes neither the selection nor the statistics. The
// selection is then stored before ShowPOIs is called.
void ProjectCategoryViewController::OpenCategory(int id) {
    if (BaseController == nullptr || BaseController->history->isLocked()) {
        // A transition is running (a second tap, a group change): the list would not open, so no
        // visit is started either.
        return;
    }
    const bool known = std::any_of(BaseController->Categories.begin(), BaseController->Categories.end(),
                                   [id](const auto& category) { return category->Id == id; });
    if (!known) {
        platform::Log::Error("ProjectCategoryViewController: there is no category " + std::to_string(id) +
                             " in the content");
        return;
    }
    BaseController->SelectedCategory = id;
    if (BaseController->DB && BaseController->SelectedProject) {
        // A statistics failure is logged and the list opens all the same. On success the id is
        // kept in the base controller, where StackActionsHide finds it to end the visit.
        try {
            BaseController->OpenedCatStatId =
                BaseController->DB->StartStat(RecordModule::CATEGORY, id, BaseController->SelectedProject->Id,
                                              BaseController->SelectedProject->VersionCode, 0, 0, 0);
        } catch (const std::exception& e) {
            platform::Log::Error(
                platform::FailureLine("ProjectCategoryViewController StartStat failed: ", e));
        }
    }
    if (ListViewController != nullptr) {
        ListViewController->ShowPOIs();
    }
}

void ProjectCategoryViewController::ToggleThisView(bool animate) {
    platform::Element* chooser = SecondViewSubCategoryChooser.Get();
    if (chooser == nullptr) {
        return;
    }
    if (animate) {
        OpacityFader::FadeTo(*chooser, 0, FadeSeconds);
    } else {
        chooser->SetActive(false);
    }
}

void ProjectCategoryViewController::DeactivateChoosers() {
    for (auto* chooser : {SecondViewCategoryChooser.Get(), SecondViewSubCategoryChooser.Get()}) {
        if (chooser != nullptr) {
            chooser->SetActive(false);
        }
    }
}

// Animated, it hides the other views at once, fades both choosers, and unlocks the history and
// deactivates the choosers when the sub-category fade ends. Unanimated, it does the hiding
// immediately and leaves the history lock alone. Both ways then restore the home carousel's parts
// and end the open category visit without waiting for a fade.
void ProjectCategoryViewController::StackActionsHide(const std::string&, const std::string& _prev,
                                                     bool _animateIt) {
    if (BaseController == nullptr) {
        return;
    }
    platform::Element* groups = SecondViewCategoryChooser.Get();
    platform::Element* categories = SecondViewSubCategoryChooser.Get();
    if (_animateIt) {
        for (const char* module : {Modules::Home, Modules::List, Modules::Map, Modules::Details}) {
            BaseController->StackActionsForHide(module, _prev, false);
        }
        if (groups != nullptr) {
            OpacityFader::FadeTo(*groups, 0, FadeSeconds);
        }
        auto self = platform::Component::WeakOf(this);
        // Deactivation waits for the fade, since a deactivated chooser would disappear at once.
        // Both fades last FadeSeconds, so this single callback serves the two.
        auto done = [self] {
            if (auto* view = self.Get()) {
                view->BaseController->history->unlockIt();
                view->DeactivateChoosers();
            }
        };
        if (categories != nullptr) {
            OpacityFader::FadeTo(*categories, 0, FadeSeconds, 0, done);
        } else {
            done();
        }
    } else {
        for (auto* chooser : {groups, categories}) {
            if (chooser != nullptr) {
                // A running fade is stopped before the opacity is set, so it can't go on to
                // overwrite the 0.
                OpacityFader::Stop(*chooser);
                OpacityFader::GroupOf(*chooser).SetAlpha(0);
            }
        }
        DeactivateChoosers();
    }
    // Caught separately, so a failure in the home view doesn't keep the visit below from being
    // ended.
    try {
        if (HomeViewController != nullptr) {
            HomeViewController->RestoreCarouselParts();
        }
    } catch (const std::exception& e) {
        platform::Log::Error(
            platform::FailureText("StackActionHandler error in first slider child restore event: ", e) +
            ": " + platform::StackTrace(e));
    }
    try {
        if (BaseController->DB && BaseController->OpenedCatStatId > 0) {
            BaseController->DB->EndStat(BaseController->OpenedCatStatId, this);
        }
        // Zeroed so that hiding the view again doesn't end the same visit twice. If EndStat
        // throws, this line is skipped and the id remains for the next hide.
        BaseController->OpenedCatStatId = 0;
    } catch (const std::exception& e) {
        platform::Log::Error("StatPusher failed in StackActionHandler / Stack #2[LIST]: " +
                             platform::StackTrace(e));
    }
}

void ProjectCategoryViewController::StackActionsShow(const std::string&, const HistoryInfo&) {
    if (BaseController == nullptr) {
        return;
    }
    // The view's own element is activated before its choosers, because they can't be visible
    // inside an inactive parent.
    GetElement().SetActive(true);
    platform::Element* groups = SecondViewCategoryChooser.Get();
    platform::Element* categories = SecondViewSubCategoryChooser.Get();
    if (groups != nullptr) {
        groups->SetActive(true);
        OpacityFader::FadeTo(*groups, 1, FadeSeconds);
    }
    auto self = platform::Component::WeakOf(this);
    // Runs after the sub-category fade, so the list and its switcher stay active until the
    // choosers are fully visible. The layout update comes last, once those elements have been
    // switched off.
    auto shown = [self] {
        auto* view = self.Get();
        if (view == nullptr) {
            return;
        }
        view->BaseController->StackViewShown();
        SetTakesInput(view->SecondViewCategoryChooser.Get(), true);
        SetTakesInput(view->SecondViewSubCategoryChooser.Get(), true);
        if (auto* list = view->ListViewController) {
            list->DeactivateListAndSwitcher();
        }
        if (auto* canvas = view->GetElement().GetCanvas()) {
            canvas->UpdateLayout();
        }
    };
    // The closing steps still have to run without a chooser to fade, or the history would not be
    // unlocked by StackViewShown.
    if (categories == nullptr) {
        shown();
        return;
    }
    categories->SetActive(true);
    OpacityFader::FadeTo(*categories, 1, FadeSeconds, 0, shown);
}

// Declares just the references to scene elements and sliders; the controller pointers are assigned
// in code, the two sibling ones in Start.
void ProjectCategoryViewController::DeclareProperties(
    platform::PropertyList<ProjectCategoryViewController>& list) {
    list.Property("SecondViewCategoryChooser", &ProjectCategoryViewController::SecondViewCategoryChooser);
    list.Property("SecondViewSubCategoryChooser",
                  &ProjectCategoryViewController::SecondViewSubCategoryChooser);
    list.Property("SecondViewCategoryChooserSlider",
                  &ProjectCategoryViewController::SecondViewCategoryChooserSlider);
    list.Property("SecondViewSubCategoryChooserSlider",
                  &ProjectCategoryViewController::SecondViewSubCategoryChooserSlider);
}

} // namespace guide
