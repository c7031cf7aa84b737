/*
 * Runs the part of a game scene that does not depend on the game's rules. Start launches the
 * shell's setup sequence, whose callback enters the derived class's SetupGameUI; from there a game
 * can use SetupPage, the animation helpers and ShowDialog, and later run Finish as a sequence. The
 * back key, polled in Update, and the game's back button both end in StackActionHandler. Scene
 * references are weak and are tested before use, so a scene may leave out parts of the page.
 */
#include "app/games/GameController.h"

#include "app/project/History.h"
#include "app/project/HistoryInfo.h"
#include "app/widgets/AnimHelper.h"
#include "app/widgets/Dialog.h"
#include "app/widgets/OpacityFader.h"
#include "platform/core/FailureText.h"
#include "platform/core/Log.h"
#include "platform/core/Platform.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Element.h"
#include "platform/ui/Image.h"
#include "platform/ui/OpacityGroup.h"
#include "platform/ui/PropertyList.h"

namespace guide {

void GameController::DeclareProperties(platform::PropertyList<GameController>& list) {
    list.Property("MainView", &GameController::MainView);
    list.Property("Logo", &GameController::Logo);
    list.Property("Title", &GameController::Title);
    list.Property("Info", &GameController::Info);
    list.Property("BackBtn", &GameController::BackBtn);
    list.Property("FinishedText", &GameController::FinishedText);
    list.Property("CurrentProjectBackground", &GameController::CurrentProjectBackground);
}

// Alpha is not touched, so the element keeps its look and only stops taking input.
void MakeInert(platform::Element& element) {
    platform::OpacityGroup& group = OpacityFader::GroupOf(element);
    group.SetInteractable(false);
    group.SetBlocksRaycasts(false);
}

void GameController::Awake() {
    UIBase::Awake();
}

void GameController::Start() {
    // The flag is set before the setup sequence is started, so the shell has the game's answer
    // from the outset.
    LoadProjectBackroundImage = WantsProjectBackground();
    SceneStarted();
    // SetupGameUI is reached through this callback, so SceneStarted has already run by then and
    // must not rely on opened content.
    StartSequence(BasicSetupFinished([this](ContentDatabase&) { SetupGameUI(); }));
}

void GameController::Update() {
    auto* c = GetElement().GetCanvas();
    // A press while the project is still loading or the history is locked is dropped, not kept for
    // later.
    if (Loaded && c != nullptr && c->GetInput().BackPressed() && history != nullptr && !history->isLocked()) {
        StackActionHandler();
    }
}

double GameController::Now() const {
    return platform::Platform::Current().Loop().Time();
}

std::string GameController::Text(const std::string& key) const {
    return Trans ? Trans->Get(key) : key;
}

bool GameController::ModuleAvailable(const std::string& module) const {
    return module == Modules::List || module == Modules::Map;
}

void GameController::StackActionHandler() {
    // True means the shell has used up the back action, for example by closing a window, so the
    // scene stays.
    if (BasicStackActionHanling()) {
        return;
    }
    // A scene load or an animation of the shell is under way; a second load would only replace it.
    if (history != nullptr && history->isLocked()) {
        return;
    }
    StartSceneAction(ProjectHomeScene, true);
}

void GameController::ShowElementWithAnimation(platform::Element* element, double delay) {
    // Both checks come before the move, so an element is not left raised when there is no helper
    // to bring it down.
    if (element == nullptr || Anim == nullptr) {
        return;
    }
    // Called for its side effect: the group is made when missing, so the fade has an opacity to
    // work on.
    OpacityFader::GroupOf(*element);
    // The present position is taken as the resting place, so call this while the element is at
    // rest. From (20, 50) it jumps to (20, 60) and drops back to 50 after the delay.
    platform::Vec2 home = element->LocalPosition();
    element->SetLocalPosition({home.X, home.Y + DropUnits});
    // The animation helper reads a target of exactly (0, 0) as no move at all, so such an
    // element lands a hair beside it rather than staying up.
    if (home.X == 0 && home.Y == 0) {
        home.Y = 1e-4f;
    }
    Anim->Get(element)
        .Alpha(1, false)
        .InteractableDuringTheAnimation(true)
        .LocalGoTo(home.X, home.Y, 0)
        .Speed(float(DropSeconds))
        .Run(delay);
}

void GameController::FadeIn(platform::Element* element, double delay) {
    if (element == nullptr || Anim == nullptr) {
        return;
    }
    OpacityFader::GroupOf(*element);
    Anim->Get(element).Alpha(1, false).Run(delay);
}

void GameController::FadeCurrentBackground(float alpha, double delay) {
    if (platform::Element* background = CurrentProjectBackground.Get();
        background != nullptr && Anim != nullptr) {
        OpacityFader::GroupOf(*background);
        Anim->Get(background).Alpha(alpha, false).AlphaSpeed(1).Run(delay);
    }
}

// Call this once the shell is ready, since it uses the shell's colours, translations and header
// button. Each part of the page is optional and is skipped when its reference is empty.
void GameController::SetupPage(ShellBackground background, const std::string& titleKey,
                               const std::string& infoKey) {
    if (platform::Element* shellBackground = ProjectBackground.Get()) {
        // Hide switches the element off, FadeOut leaves it active at alpha 0, and Keep matches
        // neither branch.
        if (background == ShellBackground::Hide) {
            shellBackground->SetActive(false);
        } else if (background == ShellBackground::FadeOut && Anim != nullptr) {
            OpacityFader::GroupOf(*shellBackground);
            Anim->Get(shellBackground).Alpha(0, false).AlphaSpeed(1).Run(0);
        }
    }
    if (platform::Element* logo = Logo.Get()) {
        if (auto* image = logo->GetComponent<platform::Image>()) {
            image->SetColor(SecondaryColor);
        }
    }
    if (platform::Text* title = Title.Get()) {
        title->SetText(Text(titleKey));
    }
    // An empty key leaves the info line as the scene has it.
    if (platform::Text* info = Info.Get(); info != nullptr && !infoKey.empty()) {
        info->SetText(Text(infoKey));
    }
    if (platform::Button* headerBack = BackButton.Get()) {
        platform::OpacityGroup& group = OpacityFader::GroupOf(headerBack->GetElement());
        group.SetAlpha(1);
        group.SetInteractable(true);
        group.SetBlocksRaycasts(true);
    }
    if (platform::Element* back = BackBtn.Get()) {
        if (auto* image = back->GetComponent<platform::Image>()) {
            image->SetColor(MainColor);
        }
        // Inactive children are searched too, so a label that is switched off at this moment still
        // gets its text.
        if (auto* label = back->GetComponentInChildren<platform::Text>(platform::IncludeInactive::Yes)) {
            label->SetText(Text("back"));
        }
        if (auto* button = back->GetComponent<platform::Button>()) {
            // The handler holds a weak reference, so a click that arrives after the controller is
            // gone does nothing.
            auto self = platform::Component::WeakOf(this);
            // Kept in a member so that the subscription lasts beyond this call.
            backClick_ = button->AddClickHandler([self] {
                if (GameController* game = self.Get()) {
                    game->StackActionHandler();
                }
            });
        }
    }
}

void GameController::ShowDialog(const std::string& key, double delay) {
    const std::string text = Text(key);
    // Without translations Text returns the key itself, so the dialog then shows the key instead
    // of being skipped.
    if (text.empty() || canvas.Get() == nullptr) {
        return;
    }
    // A dialog that cannot be built is logged and dropped, so the game's setup carries on without
    // it.
    try {
        Dialog* dialog = Dialog::Create(*canvas);
        dialog->SetText(text);
        dialog->AcceptText("Ok");
        dialog->Show(delay);
    } catch (const std::exception& e) {
        platform::Log::Error(platform::FailureText("GameController.ShowDialog failed: ", e));
    }
}

// The text key is taken by value because the sequence suspends before using it; a reference to a
// caller's temporary could dangle by then.
platform::Sequence GameController::Finish(std::string successKey, bool mainViewInert,
                                          std::optional<float> backgroundAlpha) {
    co_await platform::WaitSeconds(FinishDelay);
    // The references are read after the wait, not before, because an element may be destroyed in
    // the meantime.
    if (platform::Element* view = MainView.Get(); view != nullptr && mainViewInert) {
        MakeInert(*view);
    }
    if (platform::Element* finished = FinishedText.Get()) {
        // The card is activated and made transparent in the same step, so it does not flash up
        // before its fade begins.
        finished->SetActive(true);
        OpacityFader::GroupOf(*finished).SetAlpha(0);
        if (auto* text = finished->GetComponentInChildren<platform::Text>(platform::IncludeInactive::Yes)) {
            text->SetText(Text(successKey));
        }
    }
    if (backgroundAlpha) {
        FadeCurrentBackground(*backgroundAlpha, 0);
    }
    if (Anim != nullptr) {
        double delay = 0;
        // The references to Title and Info are tested before they are followed. A missing one
        // stays in the list as null.
        for (platform::Element* header : {Logo.Get(), Title.Get() ? &Title->GetElement() : nullptr,
                                          Info.Get() ? &Info->GetElement() : nullptr}) {
            if (header != nullptr) {
                OpacityFader::GroupOf(*header);
                Anim->Get(header).Alpha(0, false).Run(delay);
            }
            // The delay grows for a missing element too, so logo, title and info keep their starts
            // at 0, 0.1 and 0.2 s.
            delay += 0.1;
        }
        // Counted from here, so the text starts to appear 0.8 s after the sequence began: 0.3 s of
        // waiting plus this 0.5 s.
        FadeIn(FinishedText.Get(), FinishedTextDelay);
    }
}

} // namespace guide
