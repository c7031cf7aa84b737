/*
 * Runs a project's welcome page: its entrance, its hand-over to the categories and its part in the
 * back steps. Awake registers the controller with the base controller on the parent, and Start
 * fetches the category view from there. ApplyColors has to come before AnimatedShowOfThisView,
 * which colours each slide as it adds it. A tap on the start button runs through StartAction, a
 * flash and a fade to AfterHomeFaded, with the history locked from the tap on, so that a second
 * tap does nothing. Callbacks of animations hold weak references and look the controller up again.
 */
#include "app/views/ProjectHomeViewController.h"

#include "app/project/History.h"
#include "app/settings/AppSettings.h"
#include "app/shell/Translations.h"
#include "app/views/ProjectAudioGuideController.h"
#include "app/views/ProjectBaseController.h"
#include "app/views/ProjectCategoryViewController.h"
#include "app/views/ProjectListViewController.h"
#include "app/widgets/OpacityFader.h"
#include "app/widgets/Slider2.h"
#include "app/widgets/ThemeColors.h"
#include "platform/anim/Tween.h"
#include "platform/core/Log.h"
#include "platform/ui/Element.h"
#include "platform/ui/Image.h"
#include "platform/ui/OpacityGroup.h"
#include "platform/ui/Text.h"

namespace guide {

// Keeps both colours because the slides are made later: ColorSlide reads them then. Only the start
// button is painted here, its label in the colour that TextColorOn gives for main.
void ProjectHomeViewController::ApplyColors(platform::Color main, platform::Color background) {
    main_ = main;
    background_ = background;
    if (auto* button = HomeViewStartButton.Get()) {
        if (auto* image = button->GetElement().GetComponent<platform::Image>()) {
            image->SetColor(main);
        }
        if (auto* label =
                button->GetElement().GetComponentInChildren<platform::Text>(platform::IncludeInactive::Yes)) {
            label->SetColor(TextColorOn(main));
        }
    }
}

// Accepts null, since the callers pass in directly what the slider returns for a new slide. Texts
// are coloured against the page's background, icons in the badge against the main colour.
void ProjectHomeViewController::ColorSlide(platform::Element* slide) const {
    if (slide == nullptr) {
        return;
    }
    for (auto* text : slide->GetComponentsInChildren<platform::Text>(platform::IncludeInactive::Yes)) {
        text->SetColor(TextColorOn(background_));
    }
    // Child 0 counts as a badge only if there is a second child. A slide with a single child gets
    // its texts coloured and nothing more.
    if (platform::Element* badge = slide->Child(0); badge && slide->Child(1)) {
        if (auto* image = badge->GetComponent<platform::Image>()) {
            image->SetColor(main_);
        }
        for (auto* icon : badge->GetComponentsInChildren<platform::Image>(platform::IncludeInactive::Yes)) {
            // The tag limits this to the icons, so other images below the badge keep their colour.
            if (icon->GetElement().Tag() == "Icon") {
                icon->SetColor(TextColorOn(main_));
            }
        }
    }
}

// Without a parent, or with one that has no base controller, BaseController stays null; the
// methods that need it test for that.
void ProjectHomeViewController::Awake() {
    if (Slider2* slider = HomeViewSlider.Get()) {
        // The welcome carousel shows its dots and moves on by itself.
        slider->ShowCircles = true;
        slider->AutoSlideInterval = AutoSlideSeconds;
    }
    platform::Element* parent = GetElement().Parent();
    BaseController = parent ? parent->GetComponent<ProjectBaseController>() : nullptr;
    if (BaseController != nullptr) {
        BaseController->HomeViewController = this;
    }
}

// Waits for Start so that the base controller's pointer can be filled in first, as Awake above
// does for the home view.
void ProjectHomeViewController::Start() {
    if (BaseController != nullptr) {
        CategoryViewController = BaseController->CategoryViewController;
    }
}

// Null when HomeView is unset or has no such child, so callers test the result.
platform::Element* ProjectHomeViewController::CarouselArea() const {
    return HomeView.Get() ? HomeView->Child(0) : nullptr;
}

platform::Element* ProjectHomeViewController::Logo() const {
    return HomeView.Get() ? HomeView->Child(1) : nullptr;
}

// The label is found even while it is inactive, so a hidden button is translated too.
void ProjectHomeViewController::OnTranslate(const Translations& Trans) {
    if (auto* button = HomeViewStartButton.Get()) {
        if (auto* label =
                button->GetElement().GetComponentInChildren<platform::Text>(platform::IncludeInactive::Yes)) {
            label->SetText(Trans.Get("welcome_start_button"));
        }
    }
}

void ProjectHomeViewController::RegisterEvents() {
    platform::Button* button = HomeViewStartButton.Get();
    if (button == nullptr) {
        return;
    }
    auto self = platform::Component::WeakOf(this);
    startClick_ = button->AddClickHandler([self] {
        if (auto* home = self.Get()) {
            home->StartAction();
        }
    });
    // StartAction's flash fades the overlay up from 0, so it has to be invisible before the first
    // tap.
    if (platform::Element* overlay = button->GetElement().Child(0)) {
        OpacityFader::GroupOf(*overlay).SetAlpha(0);
    }
}

void ProjectHomeViewController::SetStartEnabled(bool enabled) {
    if (auto* button = HomeViewStartButton.Get()) {
        button->SetInteractable(enabled);
    }
}

// Builds the slides in every case, but plays the entrance only outside restore mode: a restored
// page appears in its final state at once.
void ProjectHomeViewController::AnimatedShowOfThisView() {
    auto& settings = AppSettings::Instance();
    Slider2* slider = HomeViewSlider.Get();
    if (BaseController == nullptr || slider == nullptr || HomeView.Get() == nullptr) {
        platform::Log::Error("ProjectHomeViewController.AnimatedShowOfThisView: the view is incomplete");
        return;
    }
    const Translations& trans = *BaseController->Trans;
    // Without a selected project the name is empty, and {NAME} is replaced by nothing.
    const std::string name = BaseController->SelectedProject
                                 ? Database::GetProjectName(*BaseController->SelectedProject, "")
                                 : std::string();
    ColorSlide(slider->AddSimpleCenterText(trans.Get("project_welcome_base", {"{NAME}"}, {name})));
    if (settings.NumbersButtonEnabled) {
        ColorSlide(slider->AddCustom("Slider2NumbersInfo", trans.Get("project_welcome_numbers"), false));
    }
    if (settings.QRButtonEnabled) {
        ColorSlide(slider->AddCustom("Slider2QRInfo", trans.Get("project_welcome_qr"), false));
    }
    ColorSlide(slider->AddCustom("Slider2WatchedInfo", trans.Get("project_welcome_watched"), false));
    // Comes after the last addition. There are two to four slides: the welcome and the visited
    // hint are fixed, numbers and QR depend on their switches.
    slider->ReloadUI(false, {});

    if (auto* header = BaseController->Header.Get()) {
        OpacityFader::Fade(*header, 0, 1, HeaderFadeSeconds);
    }
    platform::Element* carousel = CarouselArea();
    platform::Element* logo = Logo();
    const bool restoring = BaseController->history && BaseController->history->isInRestoreMode();
    // The logo's resting place and scale must be read before it is displaced below, as they are
    // the targets of both tweens.
    const platform::Vec2 logoPosition = logo ? logo->LocalPosition() : platform::Vec2{};
    const platform::Vec2 logoScale = logo ? logo->Scale() : platform::Vec2{1, 1};
    // Hides and displaces the parts only if the entrance will bring them back. A restore returns
    // before the fades and would leave them invisible.
    if (!restoring && carousel && logo) {
        OpacityFader::GroupOf(*carousel).SetAlpha(0);
        OpacityFader::GroupOf(*logo).SetAlpha(0);
        logo->SetLocalPosition({logoPosition.X, logoPosition.Y + LogoDrop});
        logo->SetScale({LogoStartScale, LogoStartScale});
    }
    // The page as a whole is visible and takes input from here on; only the carousel and the logo
    // still fade in within it.
    auto& group = OpacityFader::GroupOf(*HomeView);
    group.SetAlpha(1);
    group.SetInteractable(true);
    group.SetBlocksRaycasts(true);
    if (restoring || carousel == nullptr || logo == nullptr) {
        return;
    }
    // The two overlap: the carousel fades from 0.2 to 0.6 seconds, the logo from 0.4 to 0.8.
    OpacityFader::Fade(*carousel, 0, 1, EntranceSeconds, CarouselDelay);
    OpacityFader::Fade(*logo, 0, 1, EntranceSeconds, LogoDelay);
    auto weakLogo = logo->Weak();
    // Tied to the logo's life by its token, and the update looks the logo up through the weak
    // reference. The scale shrinks from 1.01 to the logo's own.
    platform::Tween<platform::Vec2>({LogoStartScale, LogoStartScale}, logoScale, EntranceSeconds)
        .Delay(LogoDelay)
        .OnUpdate([weakLogo](const platform::Vec2& s) {
            if (auto* e = weakLogo.Get()) {
                e->SetScale(s);
            }
        })
        .AliveWhile(logo->AliveToken())
        .Start();
    // Starts from the current position, which is the displaced one: a logo resting at Y 100 moves
    // from 104 back to 100.
    platform::Tween<platform::Vec2>(logo->LocalPosition(), logoPosition, EntranceSeconds)
        .Delay(LogoDelay)
        .OnUpdate([weakLogo](const platform::Vec2& p) {
            if (auto* e = weakLogo.Get()) {
                e->SetLocalPosition(p);
            }
        })
        .AliveWhile(logo->AliveToken())
        .Start();
}

void ProjectHomeViewController::StartAction() {
    if (BaseController == nullptr || BaseController->history == nullptr) {
        return;
    }
    History& history = *BaseController->history;
    if (history.isLocked()) {
        return;
    }
    // Tested before the lock is taken, so this return leaves navigation free.
    if (BaseController->Groups.empty()) {
        platform::Log::Error(
            "ProjectHomeController's first view start button click fail: there is no groups");
        BaseController->ShowToast("1100: " + BaseController->Trans->Get("err_restart_app"), true);
        return;
    }
    history.lockIt(false);
    if (auto* slider = HomeViewSlider.Get()) {
        slider->SetAvailabilityTo(false);
    }
    // Activated and reset ahead of the fade, so that AfterHomeFaded finds the category view ready.
    if (CategoryViewController != nullptr) {
        CategoryViewController->GetElement().SetActive(true);
        CategoryViewController->ResetView();
    }
    platform::Element* overlay =
        HomeViewStartButton.Get() ? HomeViewStartButton->GetElement().Child(0) : nullptr;
    auto self = platform::Component::WeakOf(this);
    // Used by both ways out of this method: called directly when there is no overlay, otherwise at
    // the end of the flash.
    auto fadeHome = [self] {
        auto* home = self.Get();
        if (home == nullptr || home->HomeView.Get() == nullptr) {
            return;
        }
        OpacityFader::Fade(*home->HomeView, 1, 0, FadeSeconds, 0, [self] {
            if (auto* h = self.Get()) {
                h->AfterHomeFaded();
            }
        });
    };
    if (overlay == nullptr) {
        fadeHome();
        return;
    }
    // Up to 0.3 and back in 0.16 seconds each, then the page's fade of 0.3: the next view starts
    // about 0.62 seconds after the tap.
    OpacityFader::Fade(*overlay, 0, FlashOpacity, FlashSeconds, 0, [overlayRef = overlay->Weak(), fadeHome] {
        if (auto* o = overlayRef.Get()) {
            OpacityFader::Fade(*o, FlashOpacity, 0, FlashSeconds, 0, fadeHome);
        }
    });
}

// Relies on StartAction having checked BaseController and the history, and is entered with the
// history locked.
void ProjectHomeViewController::AfterHomeFaded() {
    if (CategoryViewController == nullptr) {
        BaseController->history->unlockIt();
        return;
    }
    CategoryViewController->InitializeSliders();
    // With one group and one category there is nothing to choose, so the list opens directly.
    if (BaseController->Groups.size() == 1 && BaseController->Categories.size() == 1 &&
        BaseController->ListViewController != nullptr) {
        // Must come before ShowPOIs, which returns at once while the history is locked and then
        // takes the lock itself.
        BaseController->history->unlockIt();
        // ShowPOIs stores this id in the history and shows only the rows of this category, so it
        // is set first.
        BaseController->SelectedCategory = BaseController->Categories.front()->Id;
        CategoryViewController->GetElement().SetActive(false);
        BaseController->ListViewController->GetElement().SetActive(true);
        BaseController->ListViewController->ShowPOIs();
        return;
    }
    // The history is still locked here, unlike on the two returns above.
    CategoryViewController->AnimatedShowOfThisView();
}

void ProjectHomeViewController::StackActionsHide(const std::string&, const std::string& _prev,
                                                 bool _animateIt) {
    platform::Element* view = HomeView.Get();
    if (view == nullptr || BaseController == nullptr) {
        return;
    }
    auto self = platform::Component::WeakOf(this);
    // Shared by the animated and the immediate hide: frees navigation, then takes the view out of
    // the scene.
    auto done = [self] {
        auto* home = self.Get();
        if (home == nullptr) {
            return;
        }
        home->BaseController->history->unlockIt();
        if (auto* v = home->HomeView.Get()) {
            v->SetActive(false);
        }
    };
    if (_animateIt) {
        // The other views are hidden without animation, so that this one alone is seen fading.
        for (const char* module : {Modules::Category, Modules::List, Modules::Map, Modules::Details}) {
            BaseController->StackActionsForHide(module, _prev, false);
        }
        OpacityFader::FadeTo(*view, 0, FadeSeconds, 0, done);
        return;
    }
    // Another view's back step hides this one in passing: when it is already hidden, or is the
    // view that step shows next, the step's own lock must hold until its animation ends.
    if (!view->ActiveSelf() || _prev == Modules::Home) {
        return;
    }
    // Ends a running fade first; its next step would overwrite the alpha of 0.
    OpacityFader::Stop(*view);
    OpacityFader::GroupOf(*view).SetAlpha(0);
    done();
}

void ProjectHomeViewController::StackActionsShow(const std::string&, const HistoryInfo&) {
    platform::Element* view = HomeView.Get();
    if (view == nullptr || BaseController == nullptr) {
        return;
    }
    view->SetActive(true);
    if (auto* slider = HomeViewSlider.Get()) {
        slider->SetAvailabilityTo(true);
    }
    // The entrance starts both parts at alpha 0, so they are set to full here and do not depend on
    // it.
    if (auto* carousel = CarouselArea()) {
        OpacityFader::GroupOf(*carousel).SetAlpha(1);
    }
    if (auto* logo = Logo()) {
        OpacityFader::GroupOf(*logo).SetAlpha(1);
    }
    auto self = platform::Component::WeakOf(this);
    // Input, the audio guide's player and the end of the back step wait until the page is fully
    // visible.
    OpacityFader::FadeTo(*view, 1, FadeSeconds, 0, [self] {
        auto* home = self.Get();
        if (home == nullptr || home->HomeView.Get() == nullptr) {
            return;
        }
        auto& group = OpacityFader::GroupOf(*home->HomeView);
        group.SetInteractable(true);
        group.SetBlocksRaycasts(true);
        home->BaseController->StackViewShown();
        if (auto* categories = home->CategoryViewController) {
            categories->DeactivateChoosers();
        }
        if (auto* slider = home->HomeViewSlider.Get()) {
            slider->SetAvailabilityTo(true);
        }
        if (auto* audio = home->BaseController->AudioGuideController; audio && audio->IsVisible()) {
            home->StartSequence(audio->Player(nullptr));
        }
    });
}

// Reaches the slider's direct children only; anything inactive further down stays so.
void ProjectHomeViewController::RestoreCarouselParts() {
    if (Slider2* slider = HomeViewSlider.Get()) {
        for (platform::Element* child : slider->GetElement().Children()) {
            child->SetActive(true);
        }
    }
}

// The methods test each of these references before use, so a scene may leave one unbound.
void ProjectHomeViewController::DeclareProperties(platform::PropertyList<ProjectHomeViewController>& list) {
    list.Property("HomeView", &ProjectHomeViewController::HomeView);
    list.Property("HomeViewSlider", &ProjectHomeViewController::HomeViewSlider);
    list.Property("HomeViewStartButton", &ProjectHomeViewController::HomeViewStartButton);
}

} // namespace guide
