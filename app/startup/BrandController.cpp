/*
 * Takes the start screen from the project database to an open project. Awake starts
 * LoadAllProject, which either builds the chooser for several projects or brands the screen for a
 * single one and goes on to LoadProjectHomeView. That offers an update where one applies, and
 * LoadContentDBAndStartApp then tests the content, records the project in the preferences and
 * loads the project scene. For the chooser, FixedUpdate drives StepAction with the time since
 * StartTime, and Step is the state shared by both halves of the class: "RESTORE_UI" in it stops an
 * opening under way. SelectedProject must be set before either loading method runs.
 */
#include "app/startup/BrandController.h"

#include "app/data/ContentDatabase.h"
#include "app/media/SpriteLoader.h"
#include "app/net/VersionUpdaterSimple.h"
#include "app/settings/AppSettings.h"
#include "app/settings/AppSettingsBase.h"
#include "app/widgets/AnimHelper.h"
#include "app/widgets/LoadingDots.h"
#include "app/widgets/Slider.h"
#include "app/widgets/ThemeColors.h"
#include "app/widgets/Toaster.h"
#include "app/widgets/WidgetTemplates.h"
#include "platform/core/Failure.h"
#include "platform/core/FailureText.h"
#include "platform/core/Log.h"
#include "platform/core/Platform.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/TemplateLibrary.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Element.h"
#include "platform/ui/Image.h"
#include "platform/ui/OpacityGroup.h"
#include "platform/ui/PropertyList.h"
#include "platform/ui/Text.h"

#include <filesystem>
#include <limits>

namespace guide {

namespace fs = std::filesystem;
using platform::Log;

// The quoted names are independent of the members: a member can be renamed freely, but a changed
// string no longer matches scene data written with the old one.
void BrandController::DeclareProperties(platform::PropertyList<BrandController>& list) {
    list.Property("Background", &BrandController::Background);
    list.Property("Logo", &BrandController::Logo);
    list.Property("Title", &BrandController::Title);
    list.Property("Loading", &BrandController::Loading);
    list.Property("FirstView", &BrandController::FirstView);
    list.Property("FirstViewSlider", &BrandController::FirstViewSlider);
    list.Property("FirstViewChangerButton", &BrandController::FirstViewChangerButton);
    list.Property("SecondView", &BrandController::SecondView);
    list.Property("SecondViewCategorySlider", &BrandController::SecondViewCategorySlider);
    list.Property("SecondViewProjectSlider", &BrandController::SecondViewProjectSlider);
    list.Property("UpdateStartAnimElements", &BrandController::UpdateStartAnimElements);
    list.Property("ProjectChooserButtons", &BrandController::ProjectChooserButtons);
    list.Property("LoadingLogo", &BrandController::LoadingLogo);
    list.Property("NoProjects", &BrandController::NoProjects);
}

// Defined here, where SpriteLoader, VersionUpdater and Database are complete types, because
// destroying a unique_ptr needs the full type.
BrandController::BrandController() = default;
BrandController::~BrandController() = default;

// Falls back to the controller's own element when no canvas is tagged, so callers can use the
// result as a parent without a null test.
platform::Element* BrandController::CanvasElement() const {
    platform::Element* root = GetElement().Root();
    platform::Element* canvas = root ? root->FindWithTag("Canvas") : nullptr;
    return canvas ? canvas : &GetElement();
}

// Only requests the end of the app and then returns, so callers have to stop their own work
// afterwards, as LoadAllProject does with co_return.
void BrandController::Quit(const std::string& why) {
    Log::Error(why);
    platform::Platform::Current().RequestQuit();
}

void BrandController::Awake() {
    auto& prefs = platform::Platform::Current().Prefs();
    // No project counts as chosen until LoadContentDBAndStartApp writes an id, so a choice from an
    // earlier run does not linger if this one stops halfway.
    prefs.SetInt("Project", 0);
    prefs.Save();
    if (platform::Element* root = GetElement().Root()) {
        Anim = WeakOf(root->GetComponentInChildren<AnimHelper>(platform::IncludeInactive::Yes));
        Toast = WeakOf(root->GetComponentInChildren<Toaster>(platform::IncludeInactive::Yes));
    }
    // Registered before the loading starts, since the updater reports by this name. The result
    // goes to a coroutine because some answers wait before they act.
    SetResultHandler("UpdaterResultHandler",
                     [this](const Result& result) { StartSequence(UpdaterResultHandler(result)); });
    StartSequence(LoadAllProject());
}

void BrandController::Start() {
    // With a single project there are no chooser views to prepare, and LoadAllProject does the
    // rest.
    if (chooser_) {
        StartChooser();
    }
}

void BrandController::Update() {
    platform::Canvas* canvas = GetElement().GetCanvas();
    if (canvas && canvas->GetInput().BackPressed()) {
        OnBackKey();
    }
}

void BrandController::FixedUpdate() {
    if (chooser_) {
        // StepAction gets the seconds since StartTime, so code that enters a timed step resets
        // StartTime along with Step.
        StepAction(Now() - StartTime);
    }
}

platform::Sequence BrandController::LoadAllProject() {
    auto& prefs = platform::Platform::Current().Prefs();
    prefs.SetInt("StatsSendedInThisRun", 0);
    prefs.Save();
    // Created before the projects are known, so that it exists by the time a slide can be pressed:
    // OpenProject uses it without a test.
    updater = std::make_unique<VersionUpdater>(*this);

    ProjectList projects;
    try {
        db = std::make_unique<Database>("chronalis.db");
        const std::string lng = db->GetLanguage();
        projects = db->GetProjects();
        // The text language is worked out from the database language and the first project; with
        // no projects the database language is used as it is. Names and translations both follow
        // this one value.
        displayLanguage_ =
            projects && !projects->empty() ? Translations::TextLanguage(lng, projects->front()) : lng;
        trans = std::make_shared<const Translations>(displayLanguage_);
    } catch (const std::exception& e) {
        // Without the database there is nothing to show or choose, so this failure ends the app.
        // Later failures leave a message on the screen or in the log instead.
        Quit(platform::FailureLine("Brand project load failed: ", e));
        co_return;
    }

    if (!projects || projects->empty()) {
        Quit("BrandController.LoadAllProject failed: there is no project");
        co_return;
    }
    // One project is opened directly; from two on the visitor chooses, and this sequence ends once
    // the chooser is built.
    if (projects->size() > 1) {
        co_await BuildChooser(projects);
        co_return;
    }
    try {
        SelectedProject = projects->front();
        ShowBrand(*SelectedProject);
        StartSequence(LoadProjectHomeView(true));
    } catch (const std::exception& e) {
        Log::Error(platform::FailureText("BrandController.LoadAllProject project count 1 load failed: ", e));
    }
}

platform::Color BrandController::Ground(const ProjectData& project) {
    const platform::Color base = AppSettings::Instance().ProjectBackgroundColor;
    // A light ground takes a wash of the project colour, as the edition's splash picture has; a dark
    // one stays as the edition sets it.
    return TextColorOn(base) == Ink ? platform::Mix(base, HtmlColor(project.Color), 0.16f) : base;
}

void BrandController::ShowBrand(const ProjectData& project) {
    const platform::Color ground = Ground(project);
    const platform::Color accent = HtmlColor(project.Color);
    if (auto* background = Background.Get()) {
        background->SetColor(ground);
    }
    if (auto* title = Title.Get()) {
        std::string name = Database::GetProjectName(project, displayLanguage_);
        // A project without a name in the display language shows the first one it has, in the
        // order of language codes.
        if (name.empty() && !project.Name.empty()) {
            name = project.Name.begin()->second;
        }
        title->SetText(name);
        title->SetColor(TextColorOn(ground).WithAlpha(0.8f));
    }
    if (auto* loading = Loading.Get()) {
        if (auto* dots = loading->GetComponent<LoadingDots>()) {
            dots->SetColor(accent);
        }
    }
    // The toast banner stands out from the ground: dark on a light one, light on a dark one.
    if (platform::Element* toast = GetElement().Root()->FindWithTag("Toast")) {
        // The ground's text colour becomes the banner's fill, and the label then takes the text
        // colour that suits that fill. On a light ground this gives a dark banner with light
        // writing.
        const platform::Color ink = TextColorOn(ground);
        if (auto* banner = toast->GetComponent<platform::Image>()) {
            banner->SetColor(ink.WithAlpha(0.94f));
        }
        if (auto* label = toast->GetComponentInChildren<platform::Text>(platform::IncludeInactive::Yes)) {
            label->SetColor(TextColorOn(ink));
        }
    }
    if (auto* logo = Logo.Get()) {
        try {
            logo->SetPicture(
                platform::TemplateLibrary::Current().Picture(AppSettings::Path(project.LogoImage, nullptr)));
            logo->SetPreserveAspect(true);
        } catch (const std::exception& e) {
            Log::Error(platform::FailureLine("BrandController: the logo of project #" +
                                                 std::to_string(project.Id) + " did not load: ",
                                             e));
            // A logo that fails to load is hidden, and the project still opens under its name.
            logo->GetElement().SetActive(false);
        }
    }
}

// Decides whether the visitor is offered an update first. Whichever way it goes, the path leads to
// LoadContentDBAndStartApp, directly or through the window's callback.
platform::Sequence BrandController::LoadProjectHomeView(bool checkForUpdates) {
    // A cancel may have come between the order to open and the running of this sequence; going on
    // would open a project the visitor has just left.
    if (Step == "RESTORE_UI") {
        Log::Info("BrandController project loader stopped: the RESTORE_UI event in progress");
        co_return;
    }
    // The chooser has asked the server inside the project's slide already.
    if (SelectedProject->IsOffline() || !checkForUpdates) {
        LoadContentDBAndStartApp();
        co_return;
    }
    VersionUpdaterSimple* window = nullptr;
    try {
        platform::Element* element = InstantiateWidgetTemplate("UIUpdaterWindow", *CanvasElement());
        UpdaterWindow = element->Weak();
        window = element->GetComponent<VersionUpdaterSimple>();
        // Thrown so that a template without the component is handled like one that cannot be
        // created.
        if (!window) {
            throw platform::Failure("the UI template \"UIUpdaterWindow\" has no VersionUpdaterSimple");
        }
    } catch (const std::exception& e) {
        // Without the window the project still opens, on the content it has.
        Log::Error(platform::FailureLine("BrandController.LoadProjectHomeView: no update window: ", e));
        LoadContentDBAndStartApp();
        co_return;
    }
    if (auto* loading = Loading.Get()) {
        loading->SetActive(false);
    }
    // The window needs its project, translations and toast before StartUpdater, so the fields and
    // the callback are set first.
    window->TranslationHandler = trans;
    window->SelectedProject = SelectedProject;
    window->Toast = Toast;
    // The window may call back after this controller is gone; the weak reference then gives null
    // and the call does nothing.
    auto self = WeakOf(this);
    window->Callback([self] {
        if (BrandController* brand = self.Get()) {
            brand->LoadContentDBAndStartApp();
        }
    });
    window->StartUpdater();
}

// Opens the content once as a trial before the scene changes, so that a damaged or empty database
// is reported here, where another project can still be chosen.
void BrandController::LoadContentDBAndStartApp() {
    const ProjectData& project = *SelectedProject;
    bool usable = false;
    const std::string path = ContentDatabase::GetPath(project);
    std::error_code ec;
    // The form with an error code does not throw: a path that cannot be examined counts as no file
    // and takes the same branch as a missing one.
    if (path.empty() || !fs::is_regular_file(path, ec)) {
        // Checked here because the content database asks to quit when its file is missing, and the
        // visitor is to see why nothing opens.
        Log::Error("BrandController.LoadContentDBAndStartApp: project #" + std::to_string(project.Id) +
                   " has no content database at " + path);
    } else {
        try {
            ContentDatabase content(project, [&usable](bool loaded, ContentDatabase& database) {
                // Loading without an error is not enough, as the database must also hold valid
                // data. If the callback is not run, the flag keeps its initial false.
                usable = loaded && database.HasAnyValidData();
            });
            content.Close();
        } catch (const std::exception& e) {
            Log::Error(platform::FailureLine("BrandController.LoadContentDBAndStartApp failed: ", e));
            // The callback may have set the flag before the exception came, so it is taken back.
            usable = false;
        }
    }
    if (!usable) {
        if (chooser_) {
            // Another project can still be chosen: the message is a toast and the slide comes back.
            if (Toaster* toast = Toast.Get()) {
                toast->Show(Text("invalid_project_database"), true);
            }
            Step = "RESTORE_UI";
            LoadStepData();
            return;
        }
        ShowFullScreenMessage(trans ? trans->Get("invalid_project_database") : "invalid_project_database");
        return;
    }
    auto& prefs = platform::Platform::Current().Prefs();
    // Written only after the trial has succeeded. The project scene can then rely on the id, and a
    // failed opening does not mark the visitor as a returning one. Saved before the scene load
    // starts.
    prefs.SetInt("Project", project.Id);
    prefs.SetInt("AlreadyViewed", 1);
    prefs.Save();
    platform::SceneManager* scenes = platform::SceneManager::Current();
    if (!scenes) {
        Log::Error("BrandController: no scene manager runs to open the project scene");
        ShowFullScreenMessage(trans ? trans->Get("err_restart_app") : "err_restart_app");
        return;
    }
    auto self = WeakOf(this);
    scenes->LoadScene(ProjectScene, [self](const platform::SceneLoad& load) {
        BrandController* brand = self.Get();
        // A load that was replaced by another is not a failure and gives no message. The weak
        // reference covers the success case, where this controller may be gone with its scene.
        if (brand && !load.Succeeded() && !load.Replaced()) {
            brand->ShowFullScreenMessage(brand->trans ? brand->trans->Get("err_restart_app")
                                                      : "err_restart_app");
        }
    });
}

// Shows a message that stays, for cases where this screen cannot go on. If the message template
// cannot be created, the text goes into the title, so the visitor still learns the reason.
void BrandController::ShowFullScreenMessage(const std::string& text) {
    if (auto* loading = Loading.Get()) {
        loading->SetActive(false);
    }
    platform::Element* message = nullptr;
    try {
        message = InstantiateWidgetTemplate("ToastFullScreen", *CanvasElement());
    } catch (const std::exception& e) {
        Log::Error(platform::FailureLine("BrandController: the full-screen message cannot be shown: ", e));
        if (auto* title = Title.Get()) {
            title->SetText(text);
        }
        return;
    }
    const platform::Color ground = Background ? Background->GetColor() : platform::Color::White();
    if (auto* backdrop = message->GetComponent<platform::Image>()) {
        // Takes the colour of the screen but keeps the template's own opacity.
        backdrop->SetColor(ground.WithAlpha(backdrop->GetColor().A));
    }
    auto* label = message->GetComponentInChildren<platform::Text>(platform::IncludeInactive::Yes);
    if (label) {
        label->SetText(text);
        label->SetColor(TextColorOn(ground));
    }
    if (Toaster* toast = Toast.Get()) {
        toast->Show(text, true, message);
        // The message stays: there is nothing else to do on this screen but leave it.
        toast->TimeToShow = std::numeric_limits<float>::infinity();
    } else if (auto* group = message->GetComponent<platform::OpacityGroup>()) {
        // Without a toaster to bring the message in, its opacity is raised directly.
        group->SetAlpha(1);
    }
}

} // namespace guide
