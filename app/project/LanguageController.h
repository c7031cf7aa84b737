#pragma once

#include "app/settings/ProjectData.h"
#include "platform/core/CallbackList.h"
#include "platform/core/Color.h"
#include "platform/core/Sequence.h"
#include "platform/ui/OpacityGroup.h"
#include "platform/ui/WeakRef.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform {
class Element;
}

namespace guide {

class AnimHelper;
class Database;
class SpriteLoader;
class UIBase;

// The full-screen language chooser of a project's first opening, and the statistics-consent
// dialog that follows it. Both appear once per installation ("ShowLanguageChooser"); the chooser
// only when the project offers more than one language.
//
// Template parts: "UILanguage" child 0 holds the language buttons, child 1 is the logo, child 2 a
// part faded with the buttons; "UILanguageButton" child 0 is the marker shown on the chosen one.
class LanguageController {
public:
    using LanguageCallback = std::function<void(const std::optional<std::string>& code)>;

    std::vector<std::pair<std::string, std::string>> GetAvailableLanguages() const {
        return AvailableLanguages;
    }
    int GetLanguageCount() const { return static_cast<int>(AvailableLanguages.size()); }

    void SetHost(UIBase* host) { Host = host; }
    void SetCanvas(platform::Element* canvasTransform);
    void SetLogo(std::string logoPath) { LogoPath = std::move(logoPath); }
    void SetProject(const ProjectData& project) { SelectedProject = project; }
    void OnBeforeToggleUI(std::function<void()> beforeToggle) { BeforeToggleUI = std::move(beforeToggle); }
    void ForceReloadAfterLanguageSelect(bool value) { ForceReloadMode = value; }
    void OnLanguageSelect(LanguageCallback callback) { SelectedCallback = std::move(callback); }

    void InitializeModule(Database* db, SpriteLoader* loader, AnimHelper* anim);
    // The first-use flow: the chooser (when due), then the consent dialog on the very first use.
    platform::Sequence FirstTime(LanguageCallback callback);
    platform::Sequence ToggleSelectorUI(std::function<void()> CallbackAfterAnimation);
    void CollectElements();
    void ShowStatPermissionDialog(const std::optional<std::string>& lngCode);

    // The delay of a button's fade when the view shows (n buttons, i from 0) and when it hides.
    static double ShowDelay(int i, int n) { return (n - 1) * 0.2 - i * 0.1; }
    static double HideDelay(int i) { return i * 0.1; }
    static constexpr double ViewFadeSeconds = 0.3;
    static constexpr double ButtonSeconds = 0.16;
    static constexpr float ButtonDrop = 24;
    static constexpr double ElementsFadeSeconds = 0.2;
    static constexpr double MarkerDelay = 0.3;
    static constexpr double MarkerSeconds = 0.3;
    static constexpr double DisposeDelay = 0.5;
    static constexpr float ButtonGap = 10;
    // Height over width of the splash pictures (portrait phone pictures).
    static constexpr float SplashAspect = 16.f / 9.f;

    bool IsActive = false;
    bool Initialized = false;
    AnimHelper* Anim = nullptr;
    std::vector<platform::WeakRef<platform::Element>> Elements;
    bool AnimInProgress = false;
    platform::WeakRef<platform::Element> UILanguage;
    platform::WeakRef<platform::Element> CanvasTransform;
    platform::WeakRef<platform::OpacityGroup> UILanguageCanvas;
    Database* DB = nullptr;
    std::vector<std::pair<std::string, std::string>> AvailableLanguages; // code → display name
    std::vector<platform::WeakRef<platform::Element>> Buttons;
    bool IsFirstShow = true;
    SpriteLoader* SPLoader = nullptr;
    std::string LogoPath;
    LanguageCallback SelectedCallback;
    bool ForceReloadMode = false;
    ProjectData SelectedProject;
    float ViewWaitTime = 0.2f;
    UIBase* Host = nullptr;
    platform::WeakRef<platform::Element> ProjectBackground;
    std::function<void()> BeforeToggleUI;
    UIBase* BaseController = nullptr;

private:
    void TheView();
    void AnimateTheView();
    void AnimateTheElements();
    void LanguageSelected(platform::Element* button);
    platform::Sequence DisposeView(std::optional<std::string> lngCode, double delaySeconds);
    void Fade(platform::Element* element, float from, float to, double seconds, double delay,
              std::function<void()> done = {});

    // The template's parts, kept from before the background is put first.
    platform::WeakRef<platform::Element> buttonsPart_;
    platform::WeakRef<platform::Element> logoPart_;
    platform::WeakRef<platform::Element> secondPart_;
    std::vector<platform::CallbackSubscription> buttonClicks_;
};

} // namespace guide
