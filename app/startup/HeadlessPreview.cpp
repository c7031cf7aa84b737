/*
 * Steps the app through its start frame by frame and saves a picture at each stage it meets. It
 * loads the start scene, waits for the project scene to be loaded, then deals in turn with the
 * language chooser, the statistics question and the home view. A stage is a wait for a condition,
 * a settling time, a screenshot and, for the first two, a click that leads on to the next. The
 * waits are limited in frames, so a stage that does not come is passed over. Only a failure to
 * reach the project scene ends the run early.
 */
#include "app/startup/HeadlessPreview.h"

#include "app/project/HistoryInfo.h"
#include "app/project/LanguageController.h"
#include "app/project/UIBase.h"
#include "app/settings/AppSettings.h"
#include "app/shell/Translations.h"
#include "app/widgets/SimpleString.h"
#include "platform/core/Log.h"
#include "platform/scene/HeadlessApp.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/Element.h"
#include "platform/ui/OpacityGroup.h"

#include <chrono>
#include <functional>
#include <thread>

namespace guide {

namespace {

constexpr double StartLimitSeconds = 20;
constexpr double StepLimitSeconds = 6;

// Frames with a little real time each (pictures are decoded on a worker thread), until the
// condition holds or the frame-time limit passes.
bool RunUntil(platform::HeadlessApp& app, double limitSeconds, const std::function<bool()>& condition) {
    // The limit counts frame time, not the clock: 6 seconds at a FrameSeconds of 0.25 are 24
    // frames, however long they really take.
    const int frames = static_cast<int>(limitSeconds / app.Options().FrameSeconds);
    for (int i = 0; i < frames; ++i) {
        if (condition()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        app.RunFrames(1);
    }
    // The last frame of the loop may have fulfilled the condition, so it is asked once more.
    return condition();
}

// Accepts null, so the result of a Find can be passed straight in. An element still part way
// through a fade does not count as shown.
bool FullyShown(const platform::Element* element) {
    return element != nullptr && element->ActiveInHierarchy() &&
           platform::OpacityGroup::EffectiveAlpha(*element) > 0.99f;
}

UIBase* Shell(platform::HeadlessApp& app) {
    platform::Element* canvas = app.Find("Canvas");
    return canvas ? canvas->GetComponent<UIBase>() : nullptr;
}

// Lets the pictures in flight arrive and the animations end.
void Settle(platform::HeadlessApp& app, double seconds) {
    // The pointer is taken once and used through the whole wait, so the canvas must stay alive
    // meanwhile.
    UIBase* shell = Shell(app);
    RunUntil(app, seconds, [shell] {
        return shell == nullptr || !shell->SPLoader || shell->SPLoader->Handled() >= shell->SPLoader->Count();
    });
    // The time counts twice: up to this long for the pictures, then the same again in full.
    // Settle(app, 1.2) therefore takes between 1.2 and 2.4 seconds of frame time.
    app.RunSeconds(seconds);
}

// The chooser's button for English, else the first one.
platform::Button* LanguageButton(LanguageController& languages) {
    platform::Button* first = nullptr;
    for (auto& weak : languages.Buttons) {
        platform::Element* button = weak.Get();
        if (button == nullptr) {
            continue;
        }
        auto* click = button->GetComponent<platform::Button>();
        auto* code = button->GetComponent<SimpleString>();
        if (first == nullptr) {
            first = click;
        }
        if (code != nullptr && code->Value == "en") {
            return click;
        }
    }
    return first;
}

} // namespace

std::vector<std::filesystem::path> RunHeadlessPreview(platform::HeadlessApp& app,
                                                      const std::string& startScene,
                                                      const std::filesystem::path& outDir) {
    std::vector<std::filesystem::path> shots;
    auto shoot = [&](const std::string& name) {
        auto path = outDir / (AppSettings::Instance().ProjectHomeDirectory + "_" + name + ".png");
        app.Screenshot(path);
        shots.push_back(path);
    };
    app.LoadScene(startScene);
    const bool reached = RunUntil(app, StartLimitSeconds, [&] {
        UIBase* shell = Shell(app);
        return app.Scenes().ActiveScene() == ProjectHomeScene && shell && shell->Loaded;
    });
    if (!reached) {
        platform::Log::Error("Headless preview: the guide did not open its project scene from \"" +
                             startScene + "\"");
        shoot("start");
        return shots;
    }
    // RunUntil returns true directly after the condition held, with no frame in between, so the
    // shell it saw is still there to dereference.
    UIBase& shell = *Shell(app);
    // Waits for the chooser's own animation as well as its opacity, so neither the picture nor the
    // click falls into the middle of it.
    auto chooserShown = [&] {
        return shell.LanguageController && FullyShown(shell.LanguageController->UILanguage.Get()) &&
               !shell.LanguageController->AnimInProgress;
    };
    // The home view, with neither the chooser nor the question over it.
    auto homeShown = [&] {
        platform::Element* chooser =
            shell.LanguageController ? shell.LanguageController->UILanguage.Get() : nullptr;
        return FullyShown(app.Find("Canvas/HomeView")) && !(chooser && chooser->ActiveInHierarchy()) &&
               !app.Find("Canvas/UIDialog");
    };
    // Either view may come first, as the chooser does not have to appear. On a timeout neither
    // block below runs and the later waits go on.
    RunUntil(app, StepLimitSeconds, [&] { return chooserShown() || homeShown(); });
    if (chooserShown()) {
        Settle(app, 0.3);
        shoot("language");
        if (platform::Button* button = LanguageButton(*shell.LanguageController)) {
            button->Click();
        }
    }
    auto dialogShown = [&] { return FullyShown(app.Find("Canvas/UIDialog/Box")); };
    // After the language click, homeShown cannot hold while the chooser is still active, so this
    // wait does not end too soon on the view beneath it.
    RunUntil(app, StepLimitSeconds, [&] { return dialogShown() || homeShown(); });
    if (dialogShown()) {
        Settle(app, 0.3);
        shoot("consent");
        if (auto* decline = app.Find("Canvas/UIDialog/Box/Buttons/Decline")) {
            decline->GetComponent<platform::Button>()->Click();
        }
    }
    // A dialog that is still in the scene but inactive counts as closed here, while homeShown asks
    // for no dialog at all.
    auto answered = [&] {
        platform::Element* dialog = app.Find("Canvas/UIDialog");
        return FullyShown(app.Find("Canvas/HomeView")) && !(dialog && dialog->ActiveInHierarchy());
    };
    RunUntil(app, StepLimitSeconds, answered);
    Settle(app, 1.2);
    shoot("home");
    return shots;
}

} // namespace guide
