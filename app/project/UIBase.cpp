/*
 * Builds and runs the shared shell of a project scene: canvas, header, side menu, QR reader,
 * toasts and language chooser. Awake finds the history and the canvas, then a chain of sequences
 * creates the template parts, loads the chosen project, themes it, binds its controls and
 * translates it; the Loaded flag at the end lets BasicSetupFinished open the content. The
 * selection and the ids of open visits travel between scenes through the preferences store,
 * written before a scene load and taken out again at the next start. Menu, reader and window
 * animations share the history lock, taken when they start and released in their completion.
 * Callbacks that may outlive the shell hold it weakly and do nothing once it is gone.
 */
#include "app/project/UIBase.h"

#include "app/media/QR.h"
#include "app/net/StatPusher.h"
#include "app/project/History.h"
#include "app/project/LanguageController.h"
#include "app/project/ShellPreferences.h"
#include "app/settings/AppSettings.h"
#include "app/widgets/AnimHelper.h"
#include "app/widgets/OpacityFader.h"
#include "app/widgets/Slider2.h"
#include "app/widgets/ThemeColors.h"
#include "app/widgets/Toaster.h"
#include "platform/anim/Tween.h"
#include "platform/core/Failure.h"
#include "platform/core/FailureText.h"
#include "platform/core/Log.h"
#include "platform/core/Platform.h"
#include "platform/core/TextHelpers.h"
#include "platform/media/Media.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/TemplateLibrary.h"
#include "platform/ui/Element.h"

#include <algorithm>

namespace guide {

namespace {

platform::Preferences& Prefs() {
    return platform::Platform::Current().Prefs();
}

platform::Color HtmlColor(const std::string& text, platform::Color fallback) {
    return platform::Color::ParseHtml(text).value_or(fallback);
}

// The element a template part is addressed by: child positions from a root.
platform::Element* Part(platform::Element* root, std::initializer_list<size_t> positions) {
    // Walks one level per position, so {2, 0} means child 2 of the root and then child 0 of that.
    // A null root or a missing step on the way gives null instead of a crash, which lets callers
    // chain lookups on views that may not exist.
    for (size_t position : positions) {
        if (root == nullptr) {
            return nullptr;
        }
        root = root->Child(position);
    }
    return root;
}

// Turns a missing part into an exception whose text names it. While the basic interface is being
// built this ends in a quit request; around the menu logo it only costs the logo.
platform::Element& Required(platform::Element* element, const char* what) {
    if (element == nullptr) {
        throw platform::Failure(std::string("the interface template part is missing: ") + what);
    }
    return *element;
}

// Same contract as Required, for a component: the returned reference is valid or the call throws.
template <typename T> T& RequiredComponent(platform::Element& element, const char* what) {
    T* component = element.GetComponent<T>();
    if (component == nullptr) {
        throw platform::Failure(std::string("the interface template part lacks its component: ") + what);
    }
    return *component;
}

// Texts and icons (images tagged "Icon") on a main-colour surface take the readable colour.
void TintLabels(platform::Element* surface, platform::Color color) {
    if (surface == nullptr) {
        return;
    }
    // Inactive children are included because parts hidden at theming time, such as the closed menu
    // or a switched-off entry, can be shown later without being themed again.
    for (platform::Text* text :
         surface->GetComponentsInChildren<platform::Text>(platform::IncludeInactive::Yes)) {
        text->SetColor(color);
    }
    for (platform::Image* icon :
         surface->GetComponentsInChildren<platform::Image>(platform::IncludeInactive::Yes)) {
        if (icon->GetElement().Tag() == "Icon") {
            icon->SetColor(color);
        }
    }
}

// Changes the first text found under the element, active or not, and quietly skips a missing
// element or one without a text, so the translator need not check each part.
void SetFirstText(platform::Element* element, const std::string& text) {
    if (element == nullptr) {
        return;
    }
    if (auto* label = element->GetComponentInChildren<platform::Text>(platform::IncludeInactive::Yes)) {
        label->SetText(text);
    }
}

} // namespace

UIBase::UIBase() = default;
UIBase::~UIBase() = default;

// Default hook with nothing to do. It is started with true when the reader opens and with false
// once the reader has faded out.
platform::Sequence UIBase::QRAction(bool) {
    co_return;
}

// Default hook, awaited by UITranslator after the shell's own texts are set and before its
// callback runs.
platform::Sequence UIBase::OnTranslate() {
    co_return;
}

platform::Sequence UIBase::SpriteLoaded(SpriteLoaderCallback) {
    co_return;
}

// Maps the completion name given to the sprite loader onto a member function. The name must match
// the one passed to OnComplete in LoadBasicUIResources; an unknown name yields an empty sequence,
// so the result callback is dropped.
platform::Sequence UIBase::SpriteLoaderRoutine(const std::string& method, SpriteLoaderCallback result) {
    if (method == "SpriteLoaded") {
        return SpriteLoaded(std::move(result));
    }
    return {};
}

// Every module counts as available by default. Header buttons and menu entries ask here before
// they are shown, so an override returning false hides the matching control.
bool UIBase::ModuleAvailable(const std::string&) const {
    return true;
}

// Reads the content lists again, which also picks up the language now stored in the database.
void UIBase::StatConsentAnswered() {
    LoadContent({});
}

// Without a history nothing else can work, since the later steps use the pointer unchecked; the
// shell then asks to quit before creating anything.
void UIBase::Awake() {
    history = History::Instance();
    if (history == nullptr) {
        Log("UIBASE AWAKE HISTORY OBJECT ERROR, QUITTING: the process has no navigation history", nullptr,
            true);
        platform::Platform::Current().RequestQuit();
        return;
    }
    // The search for the tagged canvas starts at the scene's root when there is a scene manager,
    // otherwise at the root above this element. If no element carries the tag, the shell's own
    // element serves as canvas.
    platform::Element* root = GetElement().Root();
    if (auto* scenes = platform::SceneManager::Current()) {
        root = &scenes->SceneRoot();
    }
    platform::Element* tagged = root->FindWithTag("Canvas");
    canvas = (tagged ? tagged : &GetElement())->Weak();
    // Kept as a copy so that ScreenWidth still has an answer after the canvas element is gone.
    canvasRect = canvas->WorldRect();
    LanguageController = std::make_unique<guide::LanguageController>();
    // The subscription and the sequences can fire late, so the handler checks that the shell still
    // exists before using it.
    auto self = platform::Component::WeakOf(this);
    appEvents_ = platform::Platform::Current().Events().Subscribe([self](platform::AppEvent event) {
        if (UIBase* shell = self.Get()) {
            shell->OnAppEvent(event);
        }
    });
    StartSequence(LoadBasicUIResources());
}

// Ends the event subscription with the component, so later pause or quit events no longer reach
// this shell.
void UIBase::OnDestroy() {
    appEvents_.Reset();
}

// Creates the template parts under the canvas and keeps weak references to them, then goes on to
// load the project. Missing required parts are fatal: the saved selection is cleared, a quit is
// requested and the project is not loaded.
platform::Sequence UIBase::LoadBasicUIResources() {
    co_await platform::EndOfFrame();
    auto& settings = AppSettings::Instance();
    // Declared outside the try block because the wait for the toast below still needs it.
    platform::Element* toastElement = nullptr;
    std::exception_ptr failure;
    try {
        platform::Element& root = Required(canvas.Get(), "the element tagged \"Canvas\"");
        platform::Element* background = platform::Templates::Instantiate("UIProjectBackground", root);
        // Puts the background before whatever the canvas already holds; the brand background later
        // relies on it being at index 0.
        background->SetAsFirstSibling();
        RequiredComponent<platform::Image>(*background, "UIProjectBackground")
            .SetColor(settings.ProjectBackgroundColor);
        ProjectBackground = background->Weak();
        // When a setting is off the view is not created and its weak reference stays empty, which
        // OpenWindow treats as nothing to open.
        if (settings.FavoritesEnabled) {
            FavoritesView = platform::Templates::Instantiate("UIFavorites", root)->Weak();
        }
        if (settings.AudioGuideEnabled) {
            AudioGuideView = platform::Templates::Instantiate("UIAudioGuide", root)->Weak();
        }
        QRView = platform::Templates::Instantiate("UIQR", root)->Weak();
        platform::Element* numbers = platform::Templates::Instantiate("UINumbers", root);
        numbers->SetActive(false);
        NumbersView = numbers->Weak();
        platform::Element* header = platform::Templates::Instantiate("UIHeader", root);
        auto& headerGroup = RequiredComponent<platform::OpacityGroup>(*header, "UIHeader");
        // The header starts invisible but already takes input. UITheming fades it in, except on
        // the project home scene, where this class leaves its opacity alone.
        headerGroup.SetAlpha(0);
        headerGroup.SetInteractable(true);
        headerGroup.SetBlocksRaycasts(true);
        Header = header->Weak();
        HeaderCanvas = platform::Component::WeakOf(&headerGroup);
        MenuView = platform::Templates::Instantiate("UIMenu", root)->Weak();
        toastElement = platform::Templates::Instantiate("UIToast", root);

        platform::Element& bar = Required(header->Child(0), "UIHeader child 0 (the bar)");
        HeaderBackgroundImage =
            platform::Component::WeakOf(&RequiredComponent<platform::Image>(bar, "the header bar"));
        BackButton = platform::Component::WeakOf(&RequiredComponent<platform::Button>(
            Required(bar.Child(0), "the back button"), "the back button"));
        MenuButton = platform::Component::WeakOf(&RequiredComponent<platform::Button>(
            Required(bar.Child(1), "the menu button"), "the menu button"));
        auto& numbersButton = RequiredComponent<platform::Button>(Required(bar.Child(2), "the number button"),
                                                                  "the number button");
        NumbersButton = platform::Component::WeakOf(&numbersButton);
        // Both conditions must hold: the setting switches the button on for the app, and
        // ModuleAvailable lets the scene refuse it.
        numbersButton.GetElement().SetActive(settings.NumbersButtonEnabled && ModuleAvailable("NUMBERS"));
        auto& qrButton =
            RequiredComponent<platform::Button>(Required(bar.Child(3), "the QR button"), "the QR button");
        QRButton = platform::Component::WeakOf(&qrButton);
        qrButton.GetElement().SetActive(settings.QRButtonEnabled && ModuleAvailable("QR"));
        QRReaderCameraImage =
            platform::Component::WeakOf(Required(Part(QRView.Get(), {1}), "UIQR child 1 (the camera picture)")
                                            .GetComponent<platform::RawImage>());
        QRInfoText = platform::Component::WeakOf(&RequiredComponent<platform::Text>(
            Required(Part(QRView.Get(), {2, 0}), "UIQR child 2 → child 0 (the info line)"),
            "the QR info line"));
        MenuPanel = Required(Part(MenuView.Get(), {1}), "UIMenu child 1 (the panel)").Weak();

        // An existing toaster on the element is reused, so a scene may bring its own; otherwise
        // one is added.
        Toast = GetElement().GetComponent<Toaster>();
        if (Toast == nullptr) {
            Toast = GetElement().AddComponent<Toaster>();
        }
        Toast->ToastBTN = toastElement->Weak();
    } catch (const std::exception& e) {
        failure = std::current_exception();
    }
    if (failure) {
        // An exception_ptr cannot be read directly, so it is thrown once more just to reach the
        // message.
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& e) {
            Log(platform::FailureText("Basic UI resource load failed: ", e), &e, true);
        }
        ClearProjectInformations();
        platform::Platform::Current().RequestQuit();
        co_return;
    }

    // Holds the chain back until the weak reference to the toast resolves, since error messages
    // from here on may use it.
    auto toastMade = platform::WaitUntil([toast = toastElement->Weak()] { return toast.Get() != nullptr; });
    co_await toastMade;
    Anim = GetElement().GetComponent<AnimHelper>();
    if (Anim == nullptr) {
        Anim = GetElement().AddComponent<AnimHelper>();
    }
    // The loader calls back through SpriteLoaderRoutine under the name registered on the next
    // line, so the two strings have to stay equal.
    SPLoader = std::make_unique<SpriteLoader>(*this);
    SPLoader->OnComplete("SpriteLoaded");
    // The saved selection has to be read before LoadProject starts, because a failure there can
    // clear the store. Restore mode is likewise set first, so the history is already in it while
    // the project is being set up.
    LoadProjectInformations();
    history->setRestoreMode();
    StartSequence(LoadProject());
}

// Opens the project whose id is in the preferences. Id 0 means none was chosen: after one second
// the brand scene is loaded instead. Other failures, such as an id the database does not know, go
// to HandleSetupFail.
platform::Sequence UIBase::LoadProject() {
    const int id = Prefs().GetInt(ShellPreferences::Project, 0);
    if (id == 0) {
        co_await platform::WaitSeconds(1);
        LoadBrandView();
        co_return;
    }
    std::exception_ptr failure;
    try {
        DB = std::make_unique<Database>("chronalis.db");
        // Replaces the language read from the preferences; from here on the database's choice
        // counts.
        Lang = DB->GetLanguage();
        SelectedProject = DB->GetProject(id);
        if (!SelectedProject) {
            throw platform::Failure("The selected project is null a.k.a. can't get it with this id: " +
                                    std::to_string(id));
        }
        // Last step inside the try block, since it needs both Lang and SelectedProject. If an
        // earlier step throws, Trans stays unset, which is why error paths check it and fall back
        // to the bare text key.
        MakeTranslations();
    } catch (const std::exception&) {
        failure = std::current_exception();
    }
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& e) {
            HandleSetupFail(e);
        }
        co_return;
    }
    StartSequence(SetupUI());
}

// With a project, the text language is worked out from both the chosen language and the project,
// so it can differ from Lang; without one, Lang is used as it is. Lang itself is not changed.
void UIBase::MakeTranslations() {
    Trans = std::make_unique<Translations>(
        SelectedProject ? Translations::TextLanguage(Lang, *SelectedProject) : Lang);
}

// The order matters. Theming sets the colours and the language controller, UIActions fills
// PlusMenusForTranslation while binding the project's own entries, and UITranslator then reads
// that map. Loaded is set last because BasicSetupFinished waits for it and uses the project and
// translations straight away.
platform::Sequence UIBase::SetupUI() {
    co_await UITheming();
    co_await UIActions();
    co_await UITranslator({});
    Loaded = true;
    history->unlockIt();
}

// Needs SelectedProject to be set, as it is dereferenced without a check; LoadProject guarantees
// this by starting SetupUI only after the project was found.
platform::Sequence UIBase::UITheming() {
    auto& settings = AppSettings::Instance();
    // A colour text that cannot be parsed leaves the present value in place. The label colour is
    // computed after this, so it matches the colour actually used.
    MainColor = HtmlColor(SelectedProject->Color, MainColor);
    SecondaryColor = HtmlColor(SelectedProject->SecondaryColor, SecondaryColor);
    const platform::Color onMain = TextColorOn(MainColor);

    if (auto* toastElement = Toast ? Toast->ToastBTN.Get() : nullptr) {
        if (auto* image = toastElement->GetComponent<platform::Image>()) {
            image->SetColor(MainColor);
        }
        if (auto* label =
                toastElement->GetComponentInChildren<platform::Text>(platform::IncludeInactive::Yes)) {
            label->SetColor(onMain);
        }
    }
    if (auto* image = HeaderBackgroundImage.Get()) {
        image->SetColor(MainColor);
    }
    // Covers the labels and tagged icons of the whole header, while the menu panel gets the same
    // treatment below with one exception for its name.
    TintLabels(Header.Get(), onMain);
    if (auto* infoBand = Part(QRView.Get(), {2})) {
        if (auto* image = infoBand->GetComponent<platform::Image>()) {
            image->SetColor(MainColor);
        }
        if (auto* text = QRInfoText.Get()) {
            text->SetColor(onMain);
        }
    }
    if (auto* panel = MenuPanel.Get()) {
        if (auto* image = panel->GetComponent<platform::Image>()) {
            image->SetColor(MainColor);
        }
        TintLabels(panel, onMain);
        // The logo band stays white, so its name keeps the ink colour.
        if (auto* name = Part(panel, {0, 1}); name && name->GetComponent<platform::Text>()) {
            name->GetComponent<platform::Text>()->SetColor(Ink);
        }
    }

    // The brand background is decoration: if its template cannot be created, the failure is logged
    // and setup goes on. Index 1 places it directly after the project background.
    if (SelectedProject->HasBrandBackground) {
        try {
            platform::Templates::Instantiate("UIBackground", *canvas)->SetSiblingIndex(1);
        } catch (const std::exception& e) {
            Log("UIBase background set failed", &e, false);
        }
    }

    // Parks the closed panel one canvas width to the left. ToggleMenu starts its slide from
    // wherever the panel stands, so without this the first opening would have no way to travel.
    if (auto* panel = MenuPanel.Get()) {
        panel->SetLocalPosition({-ScreenWidth(), panel->LocalPosition().Y});
    }

    try {
        platform::Element* logo = &Required(Part(MenuPanel.Get(), {0, 0}), "the menu logo");
        // Requests the logo at the height of its element, but no smaller than MenuLogoMinimum,
        // which matters when the layout has not given the element a useful height yet.
        SPLoader->Load(logo, AppSettings::Path(SelectedProject->LogoImage, nullptr),
                       std::max(MenuLogoMinimum, logo->Height()), true);
    } catch (const std::exception& e) {
        Log("Menu logo set failed", &e, false);
    }

    // Sliders are held weakly, so those already destroyed are passed over. They receive the
    // project's colour text and not the parsed MainColor.
    for (auto& slider : AutoColorizeV2Sliders) {
        if (Slider2* s = slider.Get()) {
            s->Colorize(SelectedProject->Color);
        }
    }

    FadeIn(ProjectBackground.Get(), BackgroundFadeDelay);
    auto* scenes = platform::SceneManager::Current();
    // Without a scene manager, or on the project home scene, the header is not faded in here.
    if (scenes && scenes->ActiveScene() != ProjectHomeScene) {
        FadeIn(Header.Get(), BackgroundFadeDelay);
    }

    // Comes after the sprite loader, the animation helper and the database exist, because the
    // controller is handed pointers to them.
    InitializeLanguageView();
    co_await platform::NextFrame();
}

// Fades from transparent to opaque after the delay; a missing element is ignored.
void UIBase::FadeIn(platform::Element* element, double delay) {
    if (element != nullptr) {
        OpacityFader::Fade(*element, 0, 1, BackgroundFadeSeconds, delay);
    }
}

// Uses the live canvas width so that a changed size is respected, and falls back to the rectangle
// stored in Awake.
float UIBase::ScreenWidth() const {
    if (auto* c = canvas.Get()) {
        return c->WorldRect().Width;
    }
    return canvasRect.Width;
}

// Child 0 of the panel is the logo band; entries start at 1 with home, list, map, audio guide and
// favourites. Binding and translation both use these positions, so a change of the template's
// order must be made in both.
platform::Element* UIBase::MenuPanelChild(size_t index) const {
    return Part(MenuPanel.Get(), {index});
}

void UIBase::BindClick(platform::Button* button, Callback action) {
    if (button != nullptr) {
        // A new binding of a control replaces its old one.
        clicks_[button] = button->AddClickHandler(std::move(action));
    }
}

// Shows and binds an entry, or hides it when it has no button or its module is not available. An
// empty module name skips the availability question, as for the home entry.
void UIBase::BindMenuEntry(size_t child, const std::string& module, Callback action) {
    platform::Element* entry = MenuPanelChild(child);
    if (entry == nullptr) {
        return;
    }
    auto* button = entry->GetComponent<platform::Button>();
    if (button == nullptr || (!module.empty() && !ModuleAvailable(module))) {
        entry->SetActive(false);
        return;
    }
    entry->SetActive(true);
    BindClick(button, std::move(action));
}

// The key does triple duty: it names the menu child, the scene to load and the text to translate.
// An entry without a matching child or button is reported in the log and skipped, so one bad key
// does not stop the others.
void UIBase::BindCustomAction(const std::string& key) {
    try {
        platform::Element* entry = MenuPanel.Get() ? MenuPanel->FindChild(key) : nullptr;
        if (entry == nullptr) {
            throw platform::Failure("there is no menu entry named " + key);
        }
        auto* scenes = platform::SceneManager::Current();
        if (scenes && !scenes->SceneExists(key)) {
            // A game this build does not carry stays out of the menu rather than failing on a tap.
            entry->SetActive(false);
            return;
        }
        auto* button = entry->GetComponent<platform::Button>();
        if (button == nullptr) {
            throw platform::Failure("the menu entry " + key + " has no button");
        }
        entry->SetActive(true);
        auto self = platform::Component::WeakOf(this);
        // Captures the key by value because the handler runs long after this call. Exceptions are
        // caught inside the handler, since the outer try block has ended by the time of a tap.
        BindClick(button, [self, key] {
            UIBase* shell = self.Get();
            if (shell == nullptr) {
                return;
            }
            try {
                shell->SaveProjectInformations();
                shell->StartSceneAction(key, false);
            } catch (const std::exception& e) {
                platform::Log::Error(
                    platform::FailureText("UIBase custom action in menu click handler fail: ", e));
            }
        });
        if (auto* text = entry->GetComponentInChildren<platform::Text>(platform::IncludeInactive::Yes)) {
            // Remembers the text under its key so that UITranslator can fill it, now and after a
            // later change of language.
            PlusMenusForTranslation[text] = key;
        }
    } catch (const std::exception& e) {
        platform::Log::Warning(platform::FailureText("UIBase custom actions in menu handler fail: ", e));
        platform::Log::Warning(" -- Maybe the \"" + key + "\" UIMenu item is missing, please check it!");
    }
}

platform::Sequence UIBase::UIActions() {
    auto& settings = AppSettings::Instance();
    auto self = platform::Component::WeakOf(this);
    // Wraps a member function into a click handler that first checks whether the shell still
    // exists, so each plain action below gets the same protection.
    auto call = [self](void (UIBase::*method)()) {
        return [self, method] {
            if (UIBase* shell = self.Get()) {
                (shell->*method)();
            }
        };
    };
    // The area behind the panel acts as a close button: while the menu is open, a tap on it
    // toggles the menu shut.
    if (auto* backdrop = Part(MenuView.Get(), {0}); backdrop && backdrop->GetComponent<platform::Button>()) {
        auto* button = backdrop->GetComponent<platform::Button>();
        BindClick(button, [self] {
            if (UIBase* shell = self.Get()) {
                shell->ToggleMenu({});
            }
        });
    }
    auto bind = [this](platform::Button* button, Callback action) { BindClick(button, std::move(action)); };
    bind(BackButton.Get(), call(&UIBase::StackActionHandler));
    bind(MenuButton.Get(), [self] {
        if (UIBase* shell = self.Get()) {
            shell->ToggleMenu({});
        }
    });
    bind(NumbersButton.Get(), call(&UIBase::ToggleNumbersView));
    bind(QRButton.Get(), [self] {
        if (UIBase* shell = self.Get()) {
            shell->QRReaderActions(false);
        }
    });
    BindMenuEntry(1, "", call(&UIBase::LoadBrandView));
    BindMenuEntry(2, Modules::List, call(&UIBase::OpenListView));
    BindMenuEntry(3, Modules::Map, call(&UIBase::OpenMapView));
    // The entry is part of the menu template whatever the settings say, so a disabled feature has
    // to hide it explicitly.
    if (settings.AudioGuideEnabled) {
        BindMenuEntry(4, "AUDIO_GUIDE", call(&UIBase::OpenAudioGuideWindow));
    } else if (auto* entry = MenuPanelChild(4)) {
        entry->SetActive(false);
    }
    if (settings.FavoritesEnabled) {
        BindMenuEntry(5, "FAVORITES", call(&UIBase::OpenFavoritesWindow));
    } else if (auto* entry = MenuPanelChild(5)) {
        entry->SetActive(false);
    }
    for (const std::string& key : SelectedProject->CustomActionsInMenu) {
        BindCustomAction(key);
    }
    co_await platform::NextFrame();
}

// Writes the shell's texts in the current language and may be run again after a language change.
// Without translations the texts stay as they are, but the hook and the callback still run, so a
// waiting caller is not left hanging.
platform::Sequence UIBase::UITranslator(Callback callback) {
    auto& settings = AppSettings::Instance();
    if (Trans) {
        if (auto* text = QRInfoText.Get()) {
            text->SetText(Trans->Get("qr_info_line"));
        }
        // The project's name comes from the project data, not from the translation table.
        SetFirstText(Part(MenuPanel.Get(), {0, 1}), Database::GetProjectName(*SelectedProject, ""));
        SetFirstText(MenuPanelChild(1), Trans->Get("home"));
        SetFirstText(MenuPanelChild(2), Trans->Get("list"));
        SetFirstText(MenuPanelChild(3), Trans->Get("map"));
        if (auto* back = BackButton.Get()) {
            SetFirstText(&back->GetElement(), Trans->Get("navigation_HOME"));
        }
        if (settings.AudioGuideEnabled) {
            SetFirstText(MenuPanelChild(4), Trans->Get("audio_guide"));
        }
        if (settings.FavoritesEnabled) {
            SetFirstText(MenuPanelChild(5), Trans->Get("favorites"));
        }
        for (auto& [text, key] : PlusMenusForTranslation) {
            text->SetText(Trans->Get(key));
        }
    }
    co_await OnTranslate();
    if (callback) {
        callback();
    }
    // Translated texts can differ in length, so the layout is marked for recalculation after the
    // hook and the callback have made their changes too.
    if (auto* c = canvas.Get()) {
        c->MarkLayoutDirty();
    }
}

// Waits for SetupUI to finish, opens the project's content database and passes it to the callback
// once the lists are loaded. Each failure shows a toast with its own number: 1000 for a failed
// opening, 1002 for an empty database, 1003 from LoadContent. In those cases the callback is not
// called.
platform::Sequence UIBase::BasicSetupFinished(std::function<void(ContentDatabase&)> callback) {
    auto loaded = platform::WaitUntil([this] { return Loaded; });
    co_await loaded;
    bool opened = false;
    // The new database stays local until it has passed both checks, so a failed opening does not
    // replace the one in CDB.
    auto content = std::make_unique<ContentDatabase>(
        *SelectedProject, [&opened](bool loaded, ContentDatabase&) { opened = loaded; });
    const std::string restart = Trans ? Trans->Get("err_restart_app") : "err_restart_app";
    if (!opened) {
        Log("UIBase.BasicSetupFinished's content database open failed...", nullptr, true);
        ShowToast("1000: " + restart, true);
        co_return;
    }
    if (!content->HasAnyValidData()) {
        Log("UIBase.BasicSetupFinished's content database is empty!", nullptr, true);
        ShowToast("1002: " + restart, true);
        co_return;
    }
    CDB = std::move(content);
    // The callback runs inside LoadContent after the three lists are filled, so it can rely on
    // POIs, Groups and Categories being in the current language.
    LoadContent([this, callback] {
        history->unlockIt();
        if (callback) {
            callback(*CDB);
        }
    });
}

// Needs an open CDB; otherwise it shows the error and returns without calling back. The language
// is read afresh from the database, so calling this after a language change is enough to replace
// the lists.
void UIBase::LoadContent(Callback callback) {
    if (!CDB || !CDB->IsOpen()) {
        Log("UIBase.LoadContent failed: no active content database connection", nullptr, true);
        ShowToast("1003: " + (Trans ? Trans->Get("err_restart_app") : std::string("err_restart_app")), true);
        return;
    }
    Lang = DB ? DB->GetLanguage() : Lang;
    POIs = CDB->GetPOIs(Lang);
    Groups = CDB->GetGroups(Lang);
    Categories = CDB->GetCategories(Lang);
    if (callback) {
        callback();
    }
}

// Slides the panel in or out and fades the area behind it, calling back when the slide ends. A
// call during a running slide, or without the menu parts, returns at once and its callback is
// dropped.
void UIBase::ToggleMenu(Callback callback) {
    platform::Element* menu = MenuView.Get();
    platform::Element* panel = MenuPanel.Get();
    platform::Element* backdrop = Part(menu, {0});
    if (MenuAnimInProgress || menu == nullptr || panel == nullptr || backdrop == nullptr) {
        return;
    }
    history->lockIt(false);
    MenuAnimInProgress = true;
    const bool closing = MenuIsOn;
    // MenuIsOn becomes true at the start of opening but false only at the end of closing, so the
    // menu counts as open during both slides.
    if (!closing) {
        MenuIsOn = true;
        menu->SetActive(true);
        // Moves the menu after its siblings at every opening, since views may have been added or
        // reordered since the last one.
        menu->SetAsLastSibling();
    }
    auto self = platform::Component::WeakOf(this);
    OpacityFader::Fade(*backdrop, closing ? 1.f : 0.f, closing ? 0.f : 1.f, MenuSeconds);
    // The panel's local x is its left edge from the canvas's left edge: 0 open, one screen out of
    // sight to the left when closed.
    const platform::Vec2 from = panel->LocalPosition();
    // With a canvas 400 wide, opening moves x from -400 to 0 and closing moves it from 0 to -400.
    // Y keeps its present value.
    const platform::Vec2 to{closing ? -ScreenWidth() : 0.f, from.Y};
    auto weakPanel = panel->Weak();
    platform::Tween<platform::Vec2>(from, to, MenuSeconds)
        .OnUpdate([weakPanel](const platform::Vec2& p) {
            if (auto* e = weakPanel.Get()) {
                e->SetLocalPosition(p);
            }
        })
        .OnComplete([self, callback, closing] {
            UIBase* shell = self.Get();
            if (shell == nullptr) {
                return;
            }
            // Lock and flag are released before the callback, because the callback may itself
            // start an action that needs them free.
            shell->history->unlockIt();
            shell->MenuAnimInProgress = false;
            if (closing) {
                shell->MenuIsOn = false;
                if (auto* m = shell->MenuView.Get()) {
                    m->SetActive(false);
                }
            }
            if (callback) {
                callback();
            }
        })
        .AliveWhile(panel->AliveToken())
        .Start();
}

// Takes a pointer to the member holding the window, so the reference is looked up again when the
// window is really shown, possibly a whole menu slide later. With the menu open, the window
// appears only after the menu has closed.
void UIBase::OpenWindow(platform::WeakRef<platform::Element> UIBase::*window) {
    if (!(this->*window).Get()) {
        return;
    }
    auto show = [self = platform::Component::WeakOf(this), window] {
        UIBase* shell = self.Get();
        platform::Element* w = shell ? (shell->*window).Get() : nullptr;
        if (w == nullptr) {
            return;
        }
        // The element has to be active before its fade starts.
        w->SetActive(true);
        shell->Anim->Get(w).Alpha(1, false).Run(0);
    };
    if (MenuIsOn) {
        ToggleMenu(show);
    } else {
        show();
    }
}

void UIBase::OpenFavoritesWindow() {
    OpenWindow(&UIBase::FavoritesView);
}

// The flag is what BasicStackActionHanling looks at to close this window; it is set only if the
// view was created.
void UIBase::OpenAudioGuideWindow() {
    if (AudioGuideView.Get()) {
        AudioGuideViewIsOn = true;
    }
    OpenWindow(&UIBase::AudioGuideView);
}

void UIBase::ToggleNumbersView() {
    if (!NumbersView.Get()) {
        Log("UIBase.LoadNumbersView: the view is null!!!", nullptr, true);
        return;
    }
    // The number pad's controller comes with its view; until a scene provides one the header
    // button stays hidden (ModuleAvailable), so this has nothing to open.
    Log("UIBase.ToggleNumbersView: this scene has no number pad", nullptr, false);
}

// Without ForceStop this is a toggle based on whether the view is active. With ForceStop it always
// takes the closing path, which does nothing when no reader exists.
void UIBase::QRReaderActions(bool ForceStop) {
    platform::Element* view = QRView.Get();
    if (view == nullptr) {
        return;
    }
    if (!ForceStop && !view->ActiveSelf()) {
        OpenQRReader();
    } else {
        CloseQRReader();
    }
}

// An empty history counts as home. The count is tested first, so the entry is not asked for when
// there is none.
bool UIBase::HistoryOnHome() const {
    return history->count() == 0 || history->get(1).name == Modules::Home;
}

// Sets opacity and usability together. A fade still running on the button is stopped first, as it
// would go on to overwrite the opacity set here.
void UIBase::SetBackButton(float alpha, bool usable) {
    platform::Button* button = BackButton.Get();
    if (button == nullptr) {
        return;
    }
    auto& group = OpacityFader::GroupOf(button->GetElement());
    OpacityFader::Stop(button->GetElement());
    group.SetAlpha(alpha);
    group.SetInteractable(usable);
    group.SetBlocksRaycasts(usable);
}

// The caller must have checked that QRView exists. The history is locked from the start of the
// fade-in until the fade ends or a code is read, whichever comes first.
void UIBase::OpenQRReader() {
    platform::Element* view = QRView.Get();
    if (auto* numbers = NumbersView.Get()) {
        numbers->SetActive(false);
    }
    view->SetActive(true);
    history->lockIt(false);
    StartSequence(QRAction(true));

    // A new reader component is added for each opening and destroyed in QRReaderStopped, so a live
    // QRReader reference means the reader is open or closing.
    QR* reader = GetElement().AddComponent<QR>();
    QRReader = platform::Component::WeakOf(reader);
    reader->CameraImage = QRReaderCameraImage;
    auto self = platform::Component::WeakOf(this);
    reader->OnStartScanner([self](const std::string& text) {
        if (UIBase* shell = self.Get()) {
            // A code can be read while the view is still fading in and the lock is held, so it is
            // released before the search leads on to a page.
            shell->history->unlockIt();
            shell->LoadPOIWithQRCodeSearch(text);
        }
    });
    reader->OnStopScanner([self] {
        if (UIBase* shell = self.Get()) {
            shell->QRReaderStopped();
        }
    });
    // Both handlers are attached before scanning begins, so an immediate result or stop is not
    // missed.
    reader->StartScanning();

    Anim->Get(view)
        .Alpha(1, false)
        .After([self](platform::Element*) {
            UIBase* shell = self.Get();
            QR* opened = shell ? shell->QRReader.Get() : nullptr;
            if (opened == nullptr || opened->Stopping()) {
                return; // closed while fading in: the closing holds the lock and sets the button
            }
            shell->history->unlockIt();
            if (shell->HistoryOnHome()) {
                // On the home view the back button has nothing else to do: it closes the reader.
                shell->SetBackButton(QRBackButtonAlpha, true);
            }
        })
        .Run(0);
}

// Only asks the reader to stop; the view is hidden later, when the reader reports back through
// QRReaderStopped. A reader that is already stopping is left alone, so a double tap does not close
// twice.
void UIBase::CloseQRReader() {
    if (auto* numbers = NumbersView.Get()) {
        numbers->SetActive(false);
    }
    QR* reader = QRReader.Get();
    if (reader == nullptr || reader->Stopping()) {
        return;
    }
    history->lockIt(false);
    // Takes back the special role the back button was given on home while the reader was open.
    if (HistoryOnHome()) {
        SetBackButton(BackButtonDisabledAlpha, false);
    }
    reader->StopScanning();
}

// Second half of closing: fades the view out, then hides it, runs the hook, unlocks the history
// and removes the reader. Without a view or animation helper the same clean-up runs at once, so
// the lock is released either way.
void UIBase::QRReaderStopped() {
    history->lockIt(false);
    platform::Element* view = QRView.Get();
    auto self = platform::Component::WeakOf(this);
    auto closed = [self](platform::Element* element) {
        UIBase* shell = self.Get();
        if (shell == nullptr) {
            return;
        }
        if (element != nullptr) {
            element->SetActive(false);
        }
        shell->StartSequence(shell->QRAction(false));
        shell->history->unlockIt();
        if (QR* reader = shell->QRReader.Get()) {
            reader->Destroy();
        }
        shell->QRReader = {};
    };
    if (view == nullptr || Anim == nullptr) {
        closed(view);
        return;
    }
    Anim->Get(view).Alpha(0, false).After(closed).Run(0);
}

// The base shell has no such page, so a scene that wants scanned codes to open one must override
// this. The exception is caught in LoadPOIWithQRCodeSearch and ends in the usual message.
void UIBase::OpenPOIDetails(const POIDataRow&, bool) {
    throw platform::Failure("this scene has no POI page");
}

// Looks the scanned text up in the loaded POIs and opens the match. Whatever goes wrong, from no
// project to no match to a page that cannot open, takes one path: a log line, a toast and the
// forced closing of the reader.
void UIBase::LoadPOIWithQRCodeSearch(const std::string& QRCode) {
    try {
        if (!SelectedProject || SelectedProject->Id == 0) {
            throw platform::Failure(
                "(UIBase) can not find the selected project (it is null or the id is zero)");
        }
        if (!POIs || POIs->empty()) {
            throw platform::Failure("(UIBase) there is no active POI");
        }
        std::shared_ptr<POIDataRow> poi = ContentDatabase::searchPOI(QRCode, POIs);
        if (!poi) {
            // The code is shown as read, as data: a printable, bounded copy.
            throw platform::Failure("(UIBase) Can not found any active POI with this QRCode: " +
                                    platform::LogExcerpt(QRCode));
        }
        // Category and POI are stored before the page opens, so they are already set when
        // OpenPOIDetails saves or reads the selection.
        SelectedCategory = poi->Category;
        SelectedPOI = poi->Id;
        platform::Media::Current().Vibration().Vibrate();
        OpenPOIDetails(*poi);
    } catch (const std::exception& e) {
        platform::Log::Error(platform::FailureLine("LoadPOIWithQRCodeSearch error: ", e));
        if (Toast != nullptr) {
            Toast->Show(Trans ? Trans->Get("qr_no_poi_found") : "qr_no_poi_found", false);
        }
        QRReaderActions(true);
    }
}

// Closes the topmost extra view and returns true if there was one, checking the menu first, then
// the audio guide, then the reader. One call deals with a single view: with the menu open over the
// audio guide, the first call closes just the menu. False means nothing was open here.
bool UIBase::BasicStackActionHanling() {
    if (MenuIsOn) {
        ToggleMenu({});
        return true;
    }
    if (AudioGuideViewIsOn) {
        platform::Element* window = AudioGuideView.Get();
        if (window != nullptr && Anim != nullptr) {
            // The history stays locked during the fade-out, and the flag is cleared only at its
            // end.
            history->lockIt(false);
            auto self = platform::Component::WeakOf(this);
            Anim->Get(window)
                .Alpha(0, false)
                .After([self](platform::Element* w) {
                    if (UIBase* shell = self.Get()) {
                        shell->history->unlockIt();
                        shell->AudioGuideViewIsOn = false;
                    }
                    if (w) {
                        w->SetActive(false);
                    }
                })
                .Run(0);
        } else {
            AudioGuideViewIsOn = false;
        }
        return true;
    }
    if (QRReader.Get()) {
        // Goes through the button so that a tap and a back step close the reader in the same way;
        // without the button it is closed directly.
        if (QRButton.Get()) {
            QRButton->Click();
        } else {
            QRReaderActions(true);
        }
        return true;
    }
    return false;
}

// Lists are shown by the project home scene, so the target is written into the history first and
// the scene is then loaded to act on it. Saving comes before loading because the next shell reads
// the selection from the preferences.
void UIBase::OpenListView() {
    history->unlockIt();
    history->unsetRestoreMode();
    history->set(Modules::List);
    history->forceRestore();
    SaveProjectInformations();
    LoadProjectHomeView();
}

// Same steps as OpenListView with the map as target; the two should be changed together.
void UIBase::OpenMapView() {
    history->unlockIt();
    history->unsetRestoreMode();
    history->set(Modules::Map);
    history->forceRestore();
    SaveProjectInformations();
    LoadProjectHomeView();
}

void UIBase::LoadScene(const std::string& scene) {
    auto* scenes = platform::SceneManager::Current();
    if (scenes == nullptr) {
        return;
    }
    // Locked until the new scene has loaded, so no navigation is recorded in between.
    history->lockIt(false);
    // History outlives the scene, so the completion holds it rather than this shell.
    History* h = history;
    scenes->LoadScene(scene, [h](const platform::SceneLoad&) {
        // Unlocks only if the captured history is still the current instance; the pointer is
        // compared and not used otherwise.
        if (History::Instance() == h) {
            h->unlockIt();
        }
    });
}

void UIBase::LoadProjectHomeView() {
    LoadScene(ProjectHomeScene);
}

// Clears the saved selection first, so the next project does not start with the category and POI
// of this one.
void UIBase::LoadBrandView() {
    ClearProjectInformations();
    LoadScene("01_brand");
}

// Checks that the scene exists before touching history or preferences, so a failed start leaves
// both as they were. With stackHandlerCall set, no history entry is made.
void UIBase::StartSceneAction(const std::string& action, bool stackHandlerCall) {
    auto* scenes = platform::SceneManager::Current();
    if (scenes == nullptr || !scenes->SceneExists(action)) {
        Log("StartSceneAction failed when tryed to load " + action, nullptr, true);
        if (Toast != nullptr) {
            Toast->Show(Trans ? Trans->Get("scene_action_load_failed") : "scene_action_load_failed", false);
        }
        return;
    }
    if (!stackHandlerCall) {
        history->set(Modules::SceneAction, action);
    }
    SaveProjectInformations();
    LoadScene(action);
}

// Writes what the next scene's shell needs to carry on. The project id is written only when a
// project is loaded, so an earlier id is not overwritten with nothing.
void UIBase::SaveProjectInformations() {
    auto& prefs = Prefs();
    prefs.SetString(ShellPreferences::Lang, Lang);
    prefs.SetInt(ShellPreferences::SelectedCategory, SelectedCategory);
    prefs.SetInt(ShellPreferences::SelectedPOI, SelectedPOI);
    prefs.SetInt(ShellPreferences::OpenedCatStatId, OpenedCatStatId);
    prefs.SetInt(ShellPreferences::OpenedPOIStatId, OpenedPOIStatId);
    if (SelectedProject) {
        prefs.SetInt(ShellPreferences::Project, SelectedProject->Id);
    }
    prefs.Save();
}

// Project and language are deliberately not among the deleted keys: they outlast a cleared
// selection and are read again at the next start.
void UIBase::ClearProjectInformations() {
    auto& prefs = Prefs();
    prefs.DeleteKey(ShellPreferences::SelectedCategory);
    prefs.DeleteKey(ShellPreferences::SelectedPOI);
    prefs.DeleteKey(ShellPreferences::OpenedCatStatId);
    prefs.DeleteKey(ShellPreferences::OpenedPOIStatId);
    prefs.Save();
}

// Takes the saved state out of the store: the values are read into members and then deleted, so
// they serve one start. If the app ends without saving again, the next run begins with no
// selection, but with project and language still known. A missing id becomes 0, which stands for
// none.
void UIBase::LoadProjectInformations() {
    auto& prefs = Prefs();
    Lang = prefs.GetString(ShellPreferences::Lang, "hu");
    SelectedCategory = prefs.GetInt(ShellPreferences::SelectedCategory, 0);
    SelectedPOI = prefs.GetInt(ShellPreferences::SelectedPOI, 0);
    OpenedCatStatId = prefs.GetInt(ShellPreferences::OpenedCatStatId, 0);
    OpenedPOIStatId = prefs.GetInt(ShellPreferences::OpenedPOIStatId, 0);
    ClearProjectInformations();
}

// Decides between quitting and starting over. With two or more projects the brand scene is loaded,
// where another can be chosen; with fewer, going back would lead to the same broken project, so
// the app quits.
void UIBase::HandleSetupFail(const std::exception& e) {
    int projects = 0;
    try {
        // The failure may have come from opening the database itself, so DB can be null and a
        // temporary one is tried. If that throws too, the count is 0 and the app quits.
        projects = DB ? DB->GetProjectCount() : Database("chronalis.db").GetProjectCount();
    } catch (const std::exception&) {
        projects = 0;
    }
    if (projects < 2) {
        Log(platform::FailureText("RECEIVED ERROR: ", e), &e, true);
        Log("INNER ERROR: ProjectHome module crashed: only one project is available and it is invalid... "
            "exiting...",
            nullptr, true);
        ClearProjectInformations();
        platform::Platform::Current().RequestQuit();
        return;
    }
    // Uses the device language because translations may not exist yet when setup fails.
    const bool hungarian =
        platform::Platform::Current().Device().SystemLanguage == platform::SystemLanguage::Hungarian;
    ShowToast(hungarian ? "Hiba történt!\nAz alkalmazás újraindul!"
                        : "Application error occurred!\nRestarting... please wait!",
              true);
    platform::Log::Error(platform::FailureLine("ProjectHome module crashed: ", e));
    LoadBrandView();
}

// Does nothing when the controller is already initialized or no project is loaded, so it may be
// called more than once. Host, canvas, logo and project are set before InitializeModule, which
// starts from them.
void UIBase::InitializeLanguageView() {
    if (!LanguageController || LanguageController->Initialized || !SelectedProject) {
        return;
    }
    auto self = platform::Component::WeakOf(this);
    LanguageController->SetHost(this);
    LanguageController->SetCanvas(canvas.Get());
    LanguageController->SetLogo(AppSettings::Path(SelectedProject->LogoImage, nullptr));
    LanguageController->SetProject(*SelectedProject);
    LanguageController->OnBeforeToggleUI([self] {
        UIBase* shell = self.Get();
        // Closes an open QR reader before the chooser is toggled. The check for an active view is
        // essential, as the same click would open the reader if it were closed.
        if (shell != nullptr && shell->QRView.Get() && shell->QRView->ActiveSelf() && shell->QRButton.Get()) {
            shell->QRButton->Click();
        }
    });
    LanguageController->ForceReloadAfterLanguageSelect(false);
    // The controller stores plain pointers to objects this shell owns, so DB and SPLoader must not
    // be replaced while it is in use.
    LanguageController->InitializeModule(DB.get(), SPLoader.get(), Anim);
}

// The message is logged even when there is no toaster, so early errors still leave a trace.
void UIBase::ShowToast(const std::string& message, bool lengthLong) {
    platform::Log::Info("[OVToast] " + message);
    if (Toast == nullptr) {
        return;
    }
    Toast->UsePlatformSpecificToastMethod = true;
    Toast->Show(message, lengthLong);
}

void UIBase::Log(const std::string& msg, const std::exception* e, bool logAsError) {
    platform::LogWithPlace(msg, e, logAsError);
}

void UIBase::OnAppEvent(platform::AppEvent event) {
    switch (event) {
    // Losing and regaining focus count as well as pausing; _sendStats itself sees to it that
    // repeated events do nothing more.
    case platform::AppEvent::Pause:
    case platform::AppEvent::FocusLost:
    case platform::AppEvent::FocusGained:
        _sendStats();
        break;
    case platform::AppEvent::Quit: {
        // The visits still open end with the run, so their viewing times are not lost.
        try {
            EndOpenVisits();
        } catch (const std::exception& e) {
            Log("UIBase open visits could not be ended at quit", &e, false);
        }
        auto& prefs = Prefs();
        // Resets the marker, so the next run finds the update check not yet done.
        prefs.SetInt(ShellPreferences::UpdateChecked, 0);
        prefs.Save();
        break;
    }
    case platform::AppEvent::Resume:
        break;
    }
}

// Ids start at 1, so the default 0 means that no visit is open. Without a database connection
// there is nowhere to record the end, and the call returns.
void UIBase::EndOpenVisits() {
    if (!DB || !DB->IsConnected()) {
        return;
    }
    if (OpenedCatStatId >= 1) {
        DB->EndStat(OpenedCatStatId, this);
    }
    if (OpenedPOIStatId >= 1) {
        DB->EndStat(OpenedPOIStatId, this);
    }
}

// Ends the open visits and starts the upload of the statistics once; the stored flag makes further
// calls return at once.
void UIBase::_sendStats() {
    auto& prefs = Prefs();
    if (prefs.GetInt(ShellPreferences::StatsSendedInThisRun, 0) == 1) {
        return;
    }
    prefs.SetInt(ShellPreferences::UpdateChecked, 0);
    prefs.Save();
    try {
        if (DB && DB->IsConnected()) {
            // Must come before the upload starts, so that the visits are closed when the
            // statistics are collected.
            EndOpenVisits();
            StatPusher().Run(Sequences());
        }
        ClearProjectInformations();
    } catch (const std::exception& e) {
        Log("StatPusher failed in OnApplicationQuit", &e, false);
    }
    // Set after a failure too, so an upload that throws is not repeated at each change of focus.
    prefs.SetInt(ShellPreferences::StatsSendedInThisRun, 1);
    prefs.Save();
}

} // namespace guide
