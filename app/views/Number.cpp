/*
 * Turns a tap on one pad key into a change of the display's text or, for the confirm key, a call
 * to the pad's controller. EnableEvent binds the tap and looks up display and controller through
 * the element tree; AddNumber does the work and starts the flash. Each key has its own time lock,
 * so different digits can follow each other quickly.
 */
#include "app/views/Number.h"

#include "app/settings/AppSettings.h"
#include "app/views/ProjectBaseController.h"
#include "app/views/ProjectNumbersViewController.h"
#include "platform/anim/Tween.h"
#include "platform/core/Platform.h"
#include "platform/ui/Button.h"
#include "platform/ui/Element.h"

#include <string>

namespace guide {

void Number::DeclareProperties(platform::PropertyList<Number>& list) {
    list.Property("Value", &Number::Value)
        .Check([](int v) { return v >= Delete && v <= 9; }, "must be a digit, -1 (confirm) or -2 (delete)");
    list.Property("BGImage", &Number::BGImage);
}

void Number::Start() {
    EnableEvent();
}

void Number::OnEnable() {
    // The first binding is left to Start; this one serves a key that is enabled again later.
    if (Started()) {
        EnableEvent();
    }
}

void Number::EnableEvent() {
    auto self = platform::Component::WeakOf(this);
    // The old subscription goes first, so that binding again does not make one tap type its digit
    // twice.
    click_.Reset();
    if (auto* button = GetElement().GetComponent<platform::Button>()) {
        click_ = button->AddClickHandler([self] {
            if (Number* key = self.Get()) {
                key->AddNumber();
            }
        });
    }
    platform::Element* third = GetElement().Parent();
    // One step was taken above and two more follow, so this is the third ancestor, or null in a
    // shallower tree.
    for (int i = 0; i < 2 && third != nullptr; ++i) {
        third = third->Parent();
    }
    if (third != nullptr) {
        NumbersController = third->GetComponent<ProjectNumbersViewController>();
        // The display is child 1, after the background a pop-up without its own colour puts first.
        const bool background = NumbersController != nullptr && NumbersController->ProjectBackground.Get() &&
                                third->Child(0) == NumbersController->ProjectBackground.Get();
        if (platform::Element* box = third->Child(background ? 2 : 1)) {
            TargetBox = platform::Component::WeakOf(
                box->GetComponentInChildren<platform::Text>(platform::IncludeInactive::Yes));
        }
    }
    BaseController = ProjectBaseController::InSceneOf(GetElement());
    if (BaseController != nullptr && BaseController->NumbersController != nullptr) {
        // The shell's controller takes precedence over the one found among the ancestors.
        NumbersController = BaseController->NumbersController;
    }
}

void Number::Flash(platform::Color to, double hold, bool fromRest) {
    platform::Image* image = BGImage.Get();
    if (image == nullptr) {
        return;
    }
    auto& engine = platform::TweenEngine::Current();
    // Both halves of an earlier flash are stopped, or its way back would work against the new
    // colour.
    engine.Cancel(flash_);
    engine.Cancel(flashBack_);
    const platform::Color popup = AppSettings::Instance().PopupViewsBackgroundColor;
    const platform::Color rest{popup.R, popup.G, popup.B, 0};
    auto apply = [weak = platform::Component::WeakOf(image)](const platform::Color& c) {
        if (platform::Image* i = weak.Get()) {
            i->SetColor(c);
        }
    };
    flash_ = platform::Tween<platform::Color>(fromRest ? rest : image->GetColor(), to, FlashSeconds)
                 .OnUpdate(apply)
                 .AliveWhile(image->AliveToken())
                 .Start(engine);
    // Both tweens start now and this one waits. A plain press is back at rest after 0.32 seconds;
    // with the 0.7 hold the red starts to fade at 0.86 and is gone at 1.02.
    flashBack_ = platform::Tween<platform::Color>(to, rest, FlashSeconds)
                     .Delay(FlashSeconds + hold)
                     .OnUpdate(apply)
                     .AliveWhile(image->AliveToken())
                     .Start(engine);
}

void Number::AddNumber() {
    const double now = platform::Platform::Current().Loop().Time();
    if (now < lockedUntil) {
        return;
    }
    lockedUntil = now + TapGuardSeconds;
    // Looks the display up again when it was not found before or has been replaced since.
    if (!TargetBox.Get()) {
        EnableEvent();
    }
    const platform::Color main =
        BaseController != nullptr ? BaseController->MainColor : platform::Color::White();
    Flash({main.R, main.G, main.B, FlashOpacity}, 0, true);
    platform::Text* box = TargetBox.Get();
    if (Value >= 0) {
        if (box != nullptr) {
            box->SetText(box->GetText() + std::to_string(Value));
        }
        return;
    }
    if (Value == Delete) {
        if (box != nullptr && !box->GetText().empty()) {
            std::string text = box->GetText();
            // Removing one byte removes one character, since the keys append plain digits.
            text.pop_back();
            box->SetText(text);
        }
        return;
    }
    // Without a controller the confirm counts as failed, just like a number it turns down.
    if (NumbersController != nullptr &&
        NumbersController->ActionButton(box ? box->GetText() : std::string())) {
        return;
    }
    // Lengthens the lock from 0.3 to 1 second, about as long as the red is visible.
    lockedUntil = now + FailedGuardSeconds;
    const platform::Color red = ProjectNumbersViewController::ErrorColor;
    // The red replaces the press flash, from the colour the key shows now.
    Flash({red.R, red.G, red.B, FlashOpacity}, ErrorHoldSeconds, false);
}

} // namespace guide
