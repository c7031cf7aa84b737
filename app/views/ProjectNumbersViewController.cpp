/*
 * Drives a keypad pop-up that fades in and out as a timed sequence and turns a typed number into
 * an opened POI page. Initialize ties the pop-up to the scene's shell, whose history, selected
 * project and details page the other methods then rely on. ToggleVisibility serves both
 * directions, choosing by whether the element is active, and locks the history at its start and
 * unlocks it near its end. ActionButton looks the input up; a hit hands ToggleVisibility a
 * callback that opens the page, a miss makes FlashDisplay colour the display.
 */
#include "app/views/ProjectNumbersViewController.h"

#include "app/data/ContentDatabase.h"
#include "app/media/SpriteLoader.h"
#include "app/project/History.h"
#include "app/settings/AppSettings.h"
#include "app/shell/Translations.h"
#include "app/views/Number.h"
#include "app/views/ProjectBaseController.h"
#include "app/widgets/OpacityFader.h"
#include "app/widgets/ThemeColors.h"
#include "platform/anim/Tween.h"
#include "platform/core/Log.h"
#include "platform/scene/TemplateLibrary.h"
#include "platform/ui/Image.h"

#include <exception>

namespace guide {

void ProjectNumbersViewController::DeclareProperties(
    platform::PropertyList<ProjectNumbersViewController>& list) {
    // The strings name the fields as the property list knows them, so renaming a field here leaves
    // its string to be changed separately. NumberTogglerButton, _items and ProjectBackground are
    // not listed because Initialize and PaintBackground fill them.
    list.Property("UINumbers", &ProjectNumbersViewController::UINumbers);
    list.Property("InfoText", &ProjectNumbersViewController::InfoText);
    list.Property("POINumber", &ProjectNumbersViewController::POINumber);
    list.Property("Row1", &ProjectNumbersViewController::Row1);
    list.Property("Row2", &ProjectNumbersViewController::Row2);
    list.Property("Row3", &ProjectNumbersViewController::Row3);
    list.Property("Row4", &ProjectNumbersViewController::Row4);
    list.Property("ButtonsHolder", &ProjectNumbersViewController::ButtonsHolder);
}

void ProjectNumbersViewController::Awake() {
    PaintBackground();
}

namespace {

// All four channels must be zero, so a transparent colour with some red in it still counts as a
// colour to paint.
bool FullyClear(const platform::Color& c) {
    return c.R == 0 && c.G == 0 && c.B == 0 && c.A == 0;
}

} // namespace

// Awake and Initialize both call this, and the flag lets whichever comes first do the work. The
// flag is set before the work starts, so a template that failed to load is logged once and not
// tried again.
void ProjectNumbersViewController::PaintBackground() {
    if (painted_) {
        return;
    }
    painted_ = true;
    const platform::Color background = AppSettings::Instance().PopupViewsBackgroundColor;
    if (FullyClear(background)) {
        try {
            platform::Element* made = platform::Templates::Instantiate("UIProjectBackground", GetElement());
            // First sibling puts the background behind the pop-up's other children, which are
            // drawn after it.
            made->SetAsFirstSibling();
            ProjectBackground = made->Weak();
        } catch (const std::exception& e) {
            platform::Log::Error(std::string("ProjectNumbersViewController background failed: ") + e.what());
        }
        return;
    }
    if (auto* image = GetElement().GetComponent<platform::Image>()) {
        image->SetColor(background);
    }
}

void ProjectNumbersViewController::Initialize(SpriteLoader* SPLoader, const ProjectData& SelectedProject,
                                              platform::Button* togglerButton) {
    // Has to come before the splash image is loaded, since ProjectBackground is only filled in
    // here when Awake has not run yet. With a configured background colour it stays empty and no
    // splash is loaded.
    PaintBackground();
    if (platform::Element* background = ProjectBackground.Get(); background && SPLoader) {
        SPLoader->Load(background, AppSettings::Path(SelectedProject.SplashImage, nullptr), 0, true);
    }
    NumberTogglerButton = platform::Component::WeakOf(togglerButton);
    // The order of this list is the order in which ToggleVisibility fades the parts, the same for
    // opening and closing.
    _items = {InfoText, POINumber, Row1, Row2, Row3, Row4};
    ColorConfirmKey();
    try {
        BaseController = ProjectBaseController::InSceneOf(GetElement());
        if (BaseController == nullptr) {
            // Caught just below, so a missing shell is only logged. BaseController then stays
            // null, which is why the other methods test it before use.
            throw std::runtime_error("the scene has no navigation controller");
        }
        BaseController->NumbersController = this;
    } catch (const std::exception& e) {
        platform::Log::Error(std::string("ProjectNumbersViewController.Initialize failed: ") + e.what());
    }
}

// Looks the shell up itself because Initialize calls it before BaseController is set. Inactive
// children are included, as the pop-up may still be hidden at that point.
void ProjectNumbersViewController::ColorConfirmKey() {
    auto* shell = ProjectBaseController::InSceneOf(GetElement());
    if (shell == nullptr) {
        return;
    }
    // The key that opens the page stands out in the project colour.
    for (Number* key : GetElement().GetComponentsInChildren<Number>(platform::IncludeInactive::Yes)) {
        if (key->Value != Number::Confirm) {
            continue;
        }
        if (auto* image = key->GetElement().GetComponent<platform::Image>()) {
            image->SetColor(shell->MainColor);
        }
        for (auto* icon :
             key->GetElement().GetComponentsInChildren<platform::Image>(platform::IncludeInactive::Yes)) {
            if (icon->GetElement().Name() == "Icon") {
                icon->SetColor(TextColorOn(shell->MainColor));
            }
        }
    }
}

platform::Text* ProjectNumbersViewController::Display() const {
    platform::OpacityGroup* display = POINumber.Get();
    return display
               ? display->GetElement().GetComponentInChildren<platform::Text>(platform::IncludeInactive::Yes)
               : nullptr;
}

// The parameters are taken by value because the sequence outlives the call that started it.
// Without a callback a run lasts about 0.15 + 6 * 0.05 + 0.75 = 1.2 seconds; with one, the item
// gaps and the last wait shrink to a single frame each, so the callback comes sooner.
platform::Sequence ProjectNumbersViewController::ToggleVisibility(POIList givenPOIs, Callback callback) {
    auto self = platform::Component::WeakOf(this);
    History* history = BaseController != nullptr ? BaseController->history : History::Instance();
    if (history != nullptr) {
        history->lockIt(false);
    }
    // Read once, before SetActive below changes the answer; every later step depends on this
    // value.
    const bool open = !GetElement().ActiveInHierarchy();
    // Disabled until the sequence is nearly done, so a second press cannot start an opposite run
    // over this one.
    if (auto* toggler = NumberTogglerButton.Get()) {
        toggler->SetInteractable(false);
    }
    const float from = open ? 0.f : 1.f;
    const float to = open ? 1.f : 0.f;
    if (open) {
        if (auto* display = Display()) {
            display->SetText("");
        }
        if (platform::OpacityGroup* info = InfoText.Get(); info && BaseController && BaseController->Trans) {
            if (auto* line = info->GetElement().GetComponent<platform::Text>()) {
                line->SetText(BaseController->Trans->Get("project_welcome_numbers"));
            }
        }
        // The text is cleared and the welcome line set before this, so the previous number never
        // shows during the fade.
        GetElement().SetActive(true);
    }
    if (auto* panel = UINumbers.Get()) {
        OpacityFader::Fade(panel->GetElement(), from, to, PanelFadeSeconds, open ? 0 : CloseDelay);
    }
    co_await platform::WaitSeconds(FirstWait);
    // The component may have been destroyed during the wait, so the weak reference is tested
    // before any member is touched.
    if (!self.Get()) {
        co_return;
    }
    if (open && history != nullptr) {
        history->set(Modules::Numbers, "", 0, 0, 0);
        if (BaseController != nullptr) {
            BaseController->FixBackButton();
        }
    }
    if (auto* panel = UINumbers.Get()) {
        // Input follows the direction: on closing, the panel stops taking taps here, before the
        // items fade.
        panel->SetInteractable(open);
        panel->SetBlocksRaycasts(open);
    }
    for (const auto& item : _items) {
        if (platform::OpacityGroup* group = item.Get()) {
            OpacityFader::Fade(group->GetElement(), from, to, ItemFadeSeconds);
        }
        if (callback) {
            co_await platform::NextFrame();
        } else {
            co_await platform::WaitSeconds(ItemGap);
        }
    }
    if (callback) {
        co_await platform::NextFrame();
    } else {
        co_await platform::WaitSeconds(LastWait);
    }
    if (!self.Get()) {
        co_return;
    }
    if (auto* toggler = NumberTogglerButton.Get()) {
        toggler->SetInteractable(true);
    }
    if (history != nullptr) {
        history->unlockIt();
        if (!open) {
            // Popped before the back button is labelled, so the label names the view below.
            history->removeActive();
        }
    }
    if (BaseController != nullptr) {
        BaseController->FixBackButton();
    }
    if (!open) {
        // Runs while the element is still active; deactivation comes after it.
        if (callback) {
            callback();
        }
        GetElement().SetActive(false);
    } else if (callback) {
        callback();
    }
    // A null list keeps the one from an earlier opening, which is what the calls from ActionButton
    // rely on. The list is stored after the callback has run.
    if (givenPOIs) {
        POIs = std::move(givenPOIs);
    }
}

bool ProjectNumbersViewController::ActionButton(const std::optional<std::string>& userInput) {
    if (!userInput) {
        if (BaseController != nullptr) {
            BaseController->StartSequence(ToggleVisibility(nullptr, {}));
        }
        return false;
    }
    // Tests only that an opening has supplied a list; the rows searched below are the shell's own.
    if (!POIs) {
        platform::Log::Error("ProjectNumbersViewController.ActionButton failed: the POIs variable is null!");
        return false;
    }
    if (BaseController == nullptr || BaseController->DetailsViewController == nullptr) {
        platform::Log::Error(
            "ProjectNumbersViewController.ActionButton failed: the DetailsController variable is null!");
        return false;
    }
    if (!BaseController->SelectedProject || BaseController->SelectedProject->Id == 0) {
        platform::Log::Error(
            "ProjectNumbersViewController.ActionButton failed: can not find the selected project "
            "(it is null or the id is zero)");
        return false;
    }
    std::shared_ptr<POIDataRow> found;
    try {
        found = ContentDatabase::searchPOI(*userInput, BaseController->POIs);
    } catch (const std::exception& e) {
        // A row without a code ends the search; the visitor sees it as a number not found.
        platform::Log::Warning(std::string("ProjectNumbersViewController.ActionButton search failed: ") +
                               e.what());
    }
    // Reached both when no row matches and when the search threw, since found is still null in
    // either case.
    if (!found) {
        FlashDisplay();
        return false;
    }
    ProjectBaseController* shell = BaseController;
    // The row is copied because found ends with this call, while the callback runs later. The
    // shell is held as a plain pointer, so the token is checked first to learn whether it still
    // exists.
    auto done = [shell, poi = *found, alive = shell->AliveToken()] {
        if (alive.expired()) {
            return;
        }
        shell->SelectedCategory = poi.Category;
        shell->SelectedPOI = poi.Id;
        try {
            shell->OpenPOIDetails(poi, true);
        } catch (const std::exception& e) {
            platform::Log::Error(std::string("ProjectNumbersViewController: the POI page did not open: ") +
                                 e.what());
        }
    };
    shell->StartSequence(ToggleVisibility(nullptr, done));
    // True means that a row was found and closing was handed to the shell; the page itself opens
    // later, from the callback.
    return true;
}

void ProjectNumbersViewController::FlashDisplay() {
    platform::Text* display = Display();
    if (display == nullptr) {
        return;
    }
    // The colour at rest, taken once: a flash started while the last one still fades back must
    // not take a reddened colour for the display's own.
    if (!displayRest_) {
        displayRest_ = display->GetColor();
    }
    // The flash starts from the colour now on screen, perhaps still reddish from the last one, so
    // there is no jump, yet it ends at the resting colour.
    const platform::Color before = display->GetColor();
    const platform::Color rest = *displayRest_;
    auto weak = platform::Component::WeakOf(display);
    auto apply = [weak](const platform::Color& c) {
        if (platform::Text* text = weak.Get()) {
            text->SetColor(c);
        }
    };
    platform::Tween<platform::Color>(before, ErrorColor, FlashSeconds)
        .OnUpdate(apply)
        .AliveWhile(display->AliveToken())
        .Start();
    // Delayed by 0.16 + 1 = 1.16 seconds, so the red is reached, held for a second and then faded
    // out by about 1.32 seconds.
    platform::Tween<platform::Color>(ErrorColor, rest, FlashSeconds)
        .Delay(FlashSeconds + DisplayErrorHold)
        .OnUpdate(apply)
        .AliveWhile(display->AliveToken())
        .Start();
}

} // namespace guide
