/*
 * Builds the language sheet, animates it in and out, and applies the visitor's choice.
 * InitializeModule prepares the list and a hidden view; FirstTime then either opens the sheet
 * through ToggleSelectorUI or goes straight to DisposeView. A tap runs LanguageSelected, which
 * plays the marker and starts DisposeView with the code; that stores the language, reports to
 * SelectedCallback and ends in a scene reload, the consent dialog or a hidden sheet. IsActive
 * gives both animation methods their direction, so it has to hold the state before the change when
 * they are called.
 */
#include "app/project/LanguageController.h"

#include "app/data/Database.h"
#include "app/media/SpriteLoader.h"
#include "app/project/ShellPreferences.h"
#include "app/project/UIBase.h"
#include "app/settings/AppSettings.h"
#include "app/shell/LanguageNames.h"
#include "app/shell/Translations.h"
#include "app/widgets/Dialog.h"
#include "app/widgets/OpacityFader.h"
#include "app/widgets/SimpleString.h"
#include "app/widgets/ThemeColors.h"
#include "platform/anim/Tween.h"
#include "platform/core/FailureText.h"
#include "platform/core/Log.h"
#include "platform/core/Platform.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/TemplateLibrary.h"
#include "platform/ui/Button.h"
#include "platform/ui/Element.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

#include <algorithm>
#include <iterator>
#include <string_view>

namespace guide {

namespace {

platform::Preferences& Prefs() {
    return platform::Platform::Current().Prefs();
}

// Lets an instantiated element match a plain template name: "UIMenu(Clone)" becomes "UIMenu", and
// a name without the suffix comes back unchanged.
std::string WithoutClone(std::string name) {
    constexpr std::string_view clone = "(Clone)";
    if (auto at = name.find(clone); at != std::string::npos) {
        name.erase(at, clone.size());
    }
    return name;
}

} // namespace

void LanguageController::SetCanvas(platform::Element* canvasTransform) {
    CanvasTransform = canvasTransform ? canvasTransform->Weak() : platform::WeakRef<platform::Element>();
}

// The language list has to be filled before the wait time and the view, since both are derived
// from it. A failure in the list or the view is logged and the set-up goes on; languages added
// before the failure stay in the list.
void LanguageController::InitializeModule(Database* db, SpriteLoader* loader, AnimHelper* anim) {
    DB = db;
    SPLoader = loader;
    Anim = anim;
    BaseController = Host;
    if (BaseController == nullptr) {
        platform::Log::Error(
            "LanguageController.InitializeModule: the project shell of the scene is missing");
    }
    try {
        AvailableLanguages.clear();
        for (const std::string& code : SelectedProject.Languages) {
            AvailableLanguages.emplace_back(code, LanguageNames::GetTranslatedName(code, false));
        }
    } catch (const std::exception& e) {
        platform::Log::Error(
            platform::FailureText("LanguageController.InitializeModule: the language list failed: ", e));
    }
    // Gives the staggered button animations time to end, growing with the number of buttons: three
    // languages give 0.2 * 3 + 0.2 = 0.8 seconds.
    ViewWaitTime = 0.2f * static_cast<float>(AvailableLanguages.size()) + 0.2f;
    try {
        TheView();
    } catch (const std::exception& e) {
        UIBase::Log("LanguageController.TheView failed", &e, true);
    }
    // Depends on the animation helper alone; it does not tell whether the view was built.
    Initialized = Anim != nullptr;
}

void LanguageController::TheView() {
    platform::Element* canvas = CanvasTransform.Get();
    // A view that still exists is kept, so a repeated call does not stack a second sheet on the
    // canvas.
    if (UILanguage.Get() || canvas == nullptr) {
        return;
    }
    platform::Element* view = platform::Templates::Instantiate("UILanguage", *canvas);
    view->SetActive(false);
    auto* group = &OpacityFader::GroupOf(*view);
    // The group itself stays opaque here because AnimateTheView fades the parts and buttons one by
    // one; DisposeView fades the whole sheet.
    group->SetAlpha(1);
    group->SetInteractable(true);
    group->SetBlocksRaycasts(true);
    UILanguage = view->Weak();
    UILanguageCanvas = platform::Component::WeakOf(group);
    buttonsPart_ = view->Child(0) ? view->Child(0)->Weak() : platform::WeakRef<platform::Element>();
    logoPart_ = view->Child(1) ? view->Child(1)->Weak() : platform::WeakRef<platform::Element>();
    secondPart_ = view->Child(2) ? view->Child(2)->Weak() : platform::WeakRef<platform::Element>();

    Buttons.clear();
    if (platform::Element* container = buttonsPart_.Get()) {
        // The buttons stack down from just below the logo (or from the container's top).
        float top = container->Height() * (1 - container->Pivot().Y);
        if (platform::Element* logo = logoPart_.Get()) {
            // Positions grow upwards, so the smaller value is the lower start. Going through world
            // space makes the logo's edge comparable with the container's own coordinates,
            // whatever parents the two have.
            top = std::min(top, container->WorldToLocal({0, logo->WorldRect().Y}).Y - ButtonGap * 2);
        }
        for (size_t i = 0; i < AvailableLanguages.size(); ++i) {
            platform::Element* button = platform::Templates::Instantiate("UILanguageButton", *container);
            const float height = button->Height();
            // Half the height turns the top edge into the button's centre. With a top of 200 and a
            // height of 40, the first button sits at 180 and the second at 140 minus ButtonGap.
            button->SetLocalPosition({0, top - height / 2 - static_cast<float>(i) * (height + ButtonGap)});
            if (auto* label =
                    button->GetComponentInChildren<platform::Text>(platform::IncludeInactive::Yes)) {
                label->SetText(AvailableLanguages[i].second);
            }
            // Carries the language code on the button itself; LanguageSelected reads it back from
            // there, so the visible label can be a translated name.
            button->AddComponent<SimpleString>()->Value = AvailableLanguages[i].first;
            if (auto* b = button->GetComponent<platform::Button>()) {
                // The handler holds the button weakly; if it is gone, LanguageSelected receives
                // null and returns.
                auto weakButton = button->Weak();
                buttonClicks_.push_back(
                    b->AddClickHandler([this, weakButton] { LanguageSelected(weakButton.Get()); }));
            }
            Buttons.push_back(button->Weak());
        }
    }
    // The sheet's own logo is off where the backdrop shows the project's emblem already.
    if (SPLoader != nullptr && logoPart_.Get() && logoPart_->ActiveSelf()) {
        SPLoader->Load(logoPart_.Get(), LogoPath, logoPart_->Height(), true);
    }
    if (!ProjectBackground.Get()) {
        platform::Element* background = platform::Templates::Instantiate("UIProjectBackground", *view);
        // First among the siblings, so the picture is drawn behind the buttons and the logo.
        background->SetAsFirstSibling();
        ProjectBackground = background->Weak();
        if (SPLoader != nullptr && !SelectedProject.SplashImage.empty()) {
            // Takes the larger of two heights so that the picture covers the canvas in both
            // directions: on a canvas 800 high whose width times SplashAspect is 900, the height
            // asked for is 900.
            SPLoader->Load(background, AppSettings::Path(SelectedProject.SplashImage, nullptr),
                           std::max(canvas->Height(), canvas->Width() * SplashAspect), true);
        }
    }
}

void LanguageController::Fade(platform::Element* element, float from, float to, double seconds, double delay,
                              std::function<void()> done) {
    // With a null element nothing is started and done is not called, so no step that must happen
    // may hang on it.
    if (element != nullptr) {
        OpacityFader::Fade(*element, from, to, seconds, delay, std::move(done));
    }
}

// Shows the sheet while IsActive is false and hides it while it is true, but leaves the flag to
// the caller. ToggleSelectorUI flips it after the animation; DisposeView sets it to true first to
// force the hiding direction.
void LanguageController::AnimateTheView() {
    const bool show = !IsActive;
    const float from = show ? 0.f : 1.f;
    const float to = show ? 1.f : 0.f;
    Fade(buttonsPart_.Get(), from, to, ViewFadeSeconds, 0);
    Fade(secondPart_.Get(), from, to, ViewFadeSeconds, 0);
    const int n = static_cast<int>(Buttons.size());
    for (int i = 0; i < n; ++i) {
        platform::Element* button = Buttons[i].Get();
        if (button == nullptr) {
            continue;
        }
        if (show) {
            const auto at = button->LocalPosition();
            button->SetLocalPosition({at.X, at.Y + ButtonDrop});
        }
        if (auto* b = button->GetComponent<platform::Button>()) {
            // Buttons are made usable in both directions, so a caller that wants them dead during
            // the hiding has to switch them off after this method, as DisposeView does.
            b->SetEnabled(true);
            b->SetInteractable(true);
        }
        const double delay = show ? ShowDelay(i, n) : HideDelay(i);
        Fade(button, from, to, ButtonSeconds, delay);
        const auto start = button->LocalPosition();
        const platform::Vec2 end{start.X, start.Y + (show ? -ButtonDrop : ButtonDrop)};
        // The tween runs on after this method has returned, so it holds the button weakly and is
        // tied to the element's life.
        auto weak = button->Weak();
        platform::Tween<platform::Vec2>(start, end, ButtonSeconds)
            .Delay(delay)
            .OnUpdate([weak](const platform::Vec2& p) {
                if (auto* e = weak.Get()) {
                    e->SetLocalPosition(p);
                }
            })
            .AliveWhile(button->AliveToken())
            .Start();
    }
    IsFirstShow = false;
}

// Runs opposite to AnimateTheView for the same IsActive: while the sheet is about to show, the
// page's elements go from 1 to 0, and on closing they come back.
void LanguageController::AnimateTheElements() {
    const bool aboutToShow = !IsActive;
    for (auto& weak : Elements) {
        if (platform::Element* element = weak.Get()) {
            Fade(element, aboutToShow ? 1.f : 0.f, aboutToShow ? 0.f : 1.f, ElementsFadeSeconds, 0);
        }
    }
}

// Gathers what has to fade while the sheet is open. ToggleSelectorUI calls it on opening only, so
// closing fades in the same elements that were faded out, and children that were inactive at that
// moment are left alone.
void LanguageController::CollectElements() {
    Elements.clear();
    try {
        platform::Element* canvas = CanvasTransform.Get();
        if (canvas == nullptr) {
            return;
        }
        if (platform::Element* header = canvas->Root()->FindWithTag("UIHeader")) {
            Elements.push_back(header->Weak());
        }
        const std::string home = AppSettings::Instance().ProjectHomeDirectory;
        // The header is listed here because it was already added by its tag; without that it could
        // be collected twice.
        const std::string skipped[] = {"UIProjectBackground", "UIToast",  "UIHeader", "UIMenu",
                                       "UILanguage",          "StatsMan", home};
        for (platform::Element* child : canvas->Children()) {
            if (!child->ActiveSelf()) {
                continue;
            }
            const std::string name = WithoutClone(child->Name());
            if (std::find(std::begin(skipped), std::end(skipped), name) == std::end(skipped)) {
                Elements.push_back(child->Weak());
            }
        }
    } catch (const std::exception& e) {
        platform::Log::Error(platform::FailureText("UIHandlers.CollectElements: ", e));
    }
}

// A call during a running animation, or without a view, ends at once and does not run
// CallbackAfterAnimation. Opening clears the page before the sheet comes in, and closing takes the
// sheet away before the page returns, so the two do not fade over each other.
platform::Sequence LanguageController::ToggleSelectorUI(std::function<void()> CallbackAfterAnimation) {
    platform::Element* view = UILanguage.Get();
    if (AnimInProgress || view == nullptr) {
        co_return;
    }
    if (BeforeToggleUI) {
        BeforeToggleUI();
    }
    AnimInProgress = true;
    if (!IsActive) {
        CollectElements();
        AnimateTheElements();
        view->SetActive(true);
        view->SetAsLastSibling();
        co_await platform::WaitSeconds(ElementsFadeSeconds);
        AnimateTheView();
    } else {
        AnimateTheView();
        co_await platform::WaitSeconds(ElementsFadeSeconds);
        AnimateTheElements();
    }
    co_await platform::WaitSeconds(ViewWaitTime);
    // Flipped after both animations have read the old value, and before the callback, which
    // therefore sees the new state.
    IsActive = !IsActive;
    AnimInProgress = false;
    if (CallbackAfterAnimation) {
        CallbackAfterAnimation();
    }
    if (!IsActive) {
        // Looked up again because the view may have been destroyed during the waits.
        if (platform::Element* v = UILanguage.Get()) {
            v->SetActive(false);
        }
    }
}

platform::Sequence LanguageController::FirstTime(LanguageCallback callback) {
    SelectedCallback = std::move(callback);
    // A preference that was not stored yet counts as 1, so the chooser opens the first time,
    // provided there is a choice of at least two languages.
    if (AvailableLanguages.size() > 1 && Prefs().GetInt(ShellPreferences::ShowLanguageChooser, 1) == 1) {
        co_await ToggleSelectorUI({});
    } else {
        // No code means no choice: DisposeView leaves the database language as it is but still
        // calls SelectedCallback.
        co_await DisposeView(std::nullopt, 0);
    }
}

void LanguageController::LanguageSelected(platform::Element* button) {
    if (button == nullptr || Host == nullptr) {
        return;
    }
    auto* holder = button->GetComponent<SimpleString>();
    const std::string code = holder ? holder->Value : std::string();
    // Blocks the whole sheet at the first tap, so a second tap during the marker animation cannot
    // start another DisposeView.
    if (auto* group = UILanguageCanvas.Get()) {
        group->SetInteractable(false);
        group->SetBlocksRaycasts(false);
    }
    platform::Element* marker = button->Child(0);
    // Without a marker there is no animation whose end could start the disposal, so it is started
    // here.
    if (marker == nullptr) {
        Host->StartSequence(DisposeView(code, DisposeDelay));
        return;
    }
    marker->SetScale({0.8f, 0.8f});
    if (auto* image = marker->GetComponent<platform::Image>()) {
        image->SetColor(Host->MainColor);
    }
    Fade(marker, 0, 1, MarkerSeconds, MarkerDelay);
    // Scale and fade share delay and duration, so the marker grows from 0.8 to full size as it
    // appears. The disposal starts when the scaling completes, and runs on the shell, provided
    // that still exists.
    auto weak = marker->Weak();
    platform::Tween<platform::Vec2>({0.8f, 0.8f}, {1, 1}, MarkerSeconds)
        .Delay(MarkerDelay)
        .OnUpdate([weak](const platform::Vec2& s) {
            if (auto* e = weak.Get()) {
                e->SetScale(s);
            }
        })
        .OnComplete([this, code, host = platform::Component::WeakOf(Host)] {
            if (UIBase* shell = host.Get()) {
                shell->StartSequence(DisposeView(code, DisposeDelay));
            }
        })
        .AliveWhile(marker->AliveToken())
        .Start();
}

// The code is taken by value because the sequence goes on across several waits, after the caller's
// own variable may be gone.
platform::Sequence LanguageController::DisposeView(std::optional<std::string> lngCode, double delaySeconds) {
    auto& prefs = Prefs();
    // Has to be read before the preference is set to 0 below; read later it would be false and the
    // consent dialog would not appear.
    const bool showStatDialog =
        prefs.GetInt(ShellPreferences::ShowLanguageChooser, 1) == 1 && Host != nullptr;
    prefs.SetInt(ShellPreferences::ShowLanguageChooser, 0);
    prefs.Save();
    if (delaySeconds > 0) {
        co_await platform::WaitSeconds(delaySeconds);
    }
    AnimInProgress = true;
    // Forces AnimateTheView to hide, also when FirstTime came here without opening the sheet.
    IsActive = true;
    AnimateTheView();
    for (auto& weak : Buttons) {
        if (platform::Element* button = weak.Get()) {
            if (auto* b = button->GetComponent<platform::Button>()) {
                b->SetInteractable(false);
            }
        }
    }
    if (lngCode && DB != nullptr) {
        DB->SetProjectLanguage(SelectedProject, *lngCode);
    }
    // The database is closed before the scene is loaded again, and a failed close is logged
    // without stopping the reload. The callback comes before the reload, and the fade of the sheet
    // and the consent dialog below are skipped on this path.
    if (ForceReloadMode) {
        try {
            if (DB != nullptr) {
                DB->Close();
            }
        } catch (const std::exception& e) {
            platform::Log::Error(platform::FailureText("UIhandlers.Language.HandleLanguageButtonClick: ", e));
        }
        co_await platform::WaitSeconds(ViewWaitTime);
        if (SelectedCallback) {
            SelectedCallback(lngCode);
        }
        if (auto* scenes = platform::SceneManager::Current()) {
            auto load = scenes->ReloadActiveScene();
            auto loaded = platform::WaitUntil([load] { return load->Done(); });
            co_await loaded;
        }
        co_return;
    }
    if (auto* group = UILanguageCanvas.Get()) {
        group->SetInteractable(false);
        Fade(UILanguage.Get(), 1, 0, ViewFadeSeconds, 0);
    }
    // Called as the fade begins, not after it, so the receiver can prepare the page while the
    // sheet disappears.
    if (SelectedCallback) {
        SelectedCallback(lngCode);
    }
    co_await platform::WaitSeconds(ViewWaitTime);
    // With the dialog the faded view stays active until an answer is given; the answer handler
    // deactivates it.
    if (showStatDialog) {
        ShowStatPermissionDialog(lngCode);
    } else if (platform::Element* view = UILanguage.Get()) {
        view->SetActive(false);
    }
}

void LanguageController::ShowStatPermissionDialog(const std::optional<std::string>& lngCode) {
    // When no language was chosen, the dialog uses the database's current one.
    const std::string code = lngCode ? *lngCode : (DB ? DB->GetLanguage() : std::string());
    Translations texts(Translations::TextLanguage(code, SelectedProject));
    platform::Element* canvas = CanvasTransform.Get();
    if (canvas == nullptr) {
        return;
    }
    Dialog* dialog = nullptr;
    try {
        dialog = Dialog::Create(*canvas);
    } catch (const std::exception& e) {
        UIBase::Log("LanguageController.ShowStatPermissionDialog failed", &e, true);
        return;
    }
    dialog->SetText(texts.Get("stat_permission"));
    const std::string& policy = AppSettings::Instance().PrivacyPolicyUrl;
    if (!policy.empty()) {
        dialog->SetLink(texts.Get("privacy_policy"), policy);
    }
    dialog->AcceptText(texts.Get("stat_permission_ok"));
    dialog->DeclineText(texts.Get("stat_permission_cancel"));
    // Builds the handler for one button: answer(1) stores consent and answer(0) stores refusal.
    auto answer = [this, host = platform::Component::WeakOf(Host)](int allowed) {
        return [this, host, allowed] {
            auto& prefs = Prefs();
            prefs.SetInt(ShellPreferences::StatCollectEnabled, allowed);
            prefs.Save();
            UIBase* shell = host.Get();
            // The answer is saved even when the shell has gone; the controller's view is touched
            // only after this check.
            if (shell == nullptr) {
                return;
            }
            if (platform::Element* view = UILanguage.Get()) {
                view->SetActive(false);
            }
            shell->StatConsentAnswered();
        };
    };
    dialog->AcceptCallback(answer(1));
    dialog->DeclineCallback(answer(0));
    dialog->Show(0);
    // The accept button wears the project's colour.
    if (platform::Button* accept = dialog->acceptButton.Get(); accept && Host) {
        if (auto* image = accept->GetElement().GetComponent<platform::Image>()) {
            image->SetColor(Host->MainColor);
        }
        // The label's colour follows the new background, so the text stays readable on a light or
        // a dark project colour.
        if (auto* label =
                accept->GetElement().GetComponentInChildren<platform::Text>(platform::IncludeInactive::Yes)) {
            label->SetColor(TextColorOn(Host->MainColor));
        }
    }
}

} // namespace guide
