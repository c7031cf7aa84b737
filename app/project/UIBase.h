#pragma once

#include "app/data/CategoryDataRow.h"
#include "app/data/ContentDatabase.h"
#include "app/data/Database.h"
#include "app/data/POIDataRow.h"
#include "app/media/SpriteLoader.h"
#include "app/media/SpriteLoaderCallback.h"
#include "app/settings/ProjectData.h"
#include "app/shell/Translations.h"
#include "platform/core/AppEvents.h"
#include "platform/core/CallbackList.h"
#include "platform/core/Color.h"
#include "platform/core/Sequence.h"
#include "platform/ui/Button.h"
#include "platform/ui/Component.h"
#include "platform/ui/Image.h"
#include "platform/ui/OpacityGroup.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/Text.h"
#include "platform/ui/Vec2.h"
#include "platform/ui/WeakRef.h"

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace guide {

class AnimHelper;
class History;
class LanguageController;
class ProjectAudioGuideController;
class ProjectNumbersViewController;
class QR;
class Slider2;
class Toaster;

// The shell of every scene that shows a project (the project scene and the game scenes): it
// builds the common interface from templates (background, header, menu, QR and number views,
// toast, the optional favourites and audio-guide windows), loads the project chosen on the brand
// screen, colours and translates the interface, runs the menu, carries the visitor's place across
// scene loads, and ends the statistics visits when the application is paused or quits.
//
// Child positions it relies on: header child 0 the bar (its image is the header background), bar
// child 0 the back button, 1 the menu button, 2 the number button, 3 the QR button; menu child 0
// the backdrop, child 1 the sliding panel (child 0 → child 0 the logo, children 1 to 5 the Home,
// List, Map, audio-guide and favourites entries, then one entry named after each custom action);
// QR view child 1 the camera picture, child 2 → child 0 the info line.
class UIBase : public platform::Component, public SpriteLoaderRoutines {
public:
    using Callback = std::function<void()>;

    UIBase();
    ~UIBase() override;

    // What the back key and the header back button do.
    virtual void StackActionHandler() = 0;
    virtual platform::Sequence QRAction(bool opened);
    virtual platform::Sequence OnTranslate();
    virtual platform::Sequence SpriteLoaded(SpriteLoaderCallback Result);
    // Whether this scene can show a module or feature ("LIST", "MAP", "NUMBERS", "QR",
    // "AUDIO_GUIDE", "FAVORITES"); the menu entries and header buttons of the ones it cannot show
    // stay hidden.
    virtual bool ModuleAvailable(const std::string& module) const;
    // The visitor answered the statistics question (the choice is stored already).
    virtual void StatConsentAnswered();

    // Set-up and content.
    platform::Sequence UITranslator(Callback callback);
    platform::Sequence BasicSetupFinished(std::function<void(ContentDatabase&)> callback);
    void LoadContent(Callback callback);

    // Navigation.
    void ToggleMenu(Callback callback);
    void LoadBrandView();
    void LoadProjectHomeView();
    void StartSceneAction(const std::string& action, bool stackHandlerCall);
    bool BasicStackActionHanling();
    void InitializeLanguageView();
    // Opens or closes the number pad; the project scene, which has one, overrides it.
    virtual void ToggleNumbersView();
    // Opens the QR reader, or closes it when ForceStop is set or its view is open.
    void QRReaderActions(bool ForceStop);
    // Opens the page of the active POI whose code is exactly QRCode; otherwise a toast and the
    // reader closes.
    void LoadPOIWithQRCodeSearch(const std::string& QRCode);
    // Starts the scene's POI page for a POI found by its code (numberUsed: typed on the number
    // pad, for the statistics visit); fails (platform::Failure) where the scene has no page.
    virtual void OpenPOIDetails(const POIDataRow& poi, bool numberUsed = false);
    void OpenFavoritesWindow();
    void OpenAudioGuideWindow();
    void OpenListView();
    void OpenMapView();

    void SaveProjectInformations();
    void ClearProjectInformations();
    void LoadProjectInformations();
    // The platform's own toast with the message (the in-app toast where there is none), logged.
    void ShowToast(const std::string& message, bool lengthLong);
    // Logs msg; with a failure, extended by where it arose and its message.
    static void Log(const std::string& msg, const std::exception* e, bool logAsError);

    // The statistics hook of pauses and focus changes: ends the open visits and uploads them, once
    // per run.
    void _sendStats();

    platform::Sequence SpriteLoaderRoutine(const std::string& method, SpriteLoaderCallback result) override;

    // The scene's parts and state.
    bool LoadProjectBackroundImage = true;
    std::vector<platform::WeakRef<Slider2>> AutoColorizeV2Sliders;
    platform::WeakRef<platform::Element> Header;
    platform::WeakRef<platform::OpacityGroup> HeaderCanvas;
    platform::WeakRef<platform::Image> HeaderBackgroundImage;
    platform::WeakRef<platform::Element> ProjectBackground;
    platform::WeakRef<platform::Element> QRView;
    platform::WeakRef<platform::Button> QRButton;
    platform::WeakRef<platform::Text> QRInfoText;
    platform::WeakRef<platform::RawImage> QRReaderCameraImage;
    platform::WeakRef<platform::Element> MenuView;
    platform::WeakRef<platform::Element> MenuPanel;
    std::map<platform::Text*, std::string> PlusMenusForTranslation;
    platform::WeakRef<platform::Button> BackButton;
    platform::WeakRef<platform::Button> MenuButton;
    platform::WeakRef<platform::Button> NumbersButton;
    platform::WeakRef<platform::Element> NumbersView;
    platform::WeakRef<platform::Element> FavoritesView;
    platform::WeakRef<platform::Element> AudioGuideView;
    bool AudioGuideViewIsOn = false;
    bool Loaded = false;
    platform::Color MainColor = platform::Color::White();
    platform::Color SecondaryColor = platform::Color::Black();
    Toaster* Toast = nullptr;
    AnimHelper* Anim = nullptr;
    std::unique_ptr<SpriteLoader> SPLoader;
    std::unique_ptr<Translations> Trans;
    std::unique_ptr<Database> DB;
    platform::WeakRef<QR> QRReader;
    bool MenuIsOn = false;
    std::string Lang = "hu";
    std::optional<ProjectData> SelectedProject;
    int SelectedCategory = 0;
    int SelectedPOI = 0;
    int OpenedCatStatId = 0;
    int OpenedPOIStatId = 0;
    platform::WeakRef<platform::Element> canvas;
    platform::Rect canvasRect;
    std::unique_ptr<guide::LanguageController> LanguageController;
    History* history = nullptr;
    std::unique_ptr<ContentDatabase> CDB;
    CategoryList Groups;
    CategoryList Categories;
    POIList POIs;
    bool MenuAnimInProgress = false;
    ProjectAudioGuideController* AudioGuideController = nullptr;
    ProjectNumbersViewController* NumbersController = nullptr;

    static constexpr double BackgroundFadeSeconds = 0.3;
    static constexpr double BackgroundFadeDelay = 0.6;
    static constexpr double MenuSeconds = 0.3;
    static constexpr float MenuLogoMinimum = 50;
    static constexpr float QRBackButtonAlpha = 0.9f;
    static constexpr float BackButtonDisabledAlpha = 0.2f;

protected:
    void Awake() override;
    void OnDestroy() override;

    // Builds a new Translations for Lang (the project's first language for the empty code).
    void MakeTranslations();
    // The canvas width in world units, for the menu panel's hidden position.
    float ScreenWidth() const;

private:
    platform::Sequence LoadBasicUIResources();
    platform::Sequence LoadProject();
    platform::Sequence SetupUI();
    platform::Sequence UITheming();
    platform::Sequence UIActions();
    void HandleSetupFail(const std::exception& e);
    void BindClick(platform::Button* button, Callback action);
    // Shows a window (closing the menu first when it is open); nothing when it was not made.
    void OpenWindow(platform::WeakRef<platform::Element> UIBase::*window);
    void BindMenuEntry(size_t child, const std::string& module, Callback action);
    void BindCustomAction(const std::string& key);
    void LoadScene(const std::string& scene);
    void OnAppEvent(platform::AppEvent event);
    void EndOpenVisits();
    void FadeIn(platform::Element* element, double delay);
    platform::Element* MenuPanelChild(size_t index) const;
    void OpenQRReader();
    void CloseQRReader();
    void QRReaderStopped();
    // Whether the back button belongs to the QR reader: the visitor is on the home view.
    bool HistoryOnHome() const;
    void SetBackButton(float alpha, bool usable);

    platform::CallbackSubscription appEvents_;
    std::map<platform::Button*, platform::CallbackSubscription> clicks_;
};

} // namespace guide
