/*
 * Drives the project scene: hands the views their links, brings up the home view, rebuilds a
 * remembered state and carries out each step back. Start waits for the base setup, then SceneStart
 * sets the views up before RestoreUI touches them. A step back runs from Update through
 * StackActionHandler to StackActionsForHide and StackActionsForShow, and StackViewShown closes it.
 * The shared state is the history: its lock keeps steps from overlapping, and its entries decide
 * the Back button's label and whether it can be pressed. Views are looked up by module name and
 * may be absent, so nearly every use checks for null.
 */
#include "app/views/ProjectBaseController.h"

#include "app/net/StatPusher.h"
#include "app/project/History.h"
#include "app/project/LanguageController.h"
#include "app/project/ShellPreferences.h"
#include "app/settings/AppSettings.h"
#include "app/views/ProjectAudioGuideController.h"
#include "app/views/ProjectCategoryViewController.h"
#include "app/views/ProjectDetailsViewController.h"
#include "app/views/ProjectHomeViewController.h"
#include "app/views/ProjectListViewController.h"
#include "app/views/ProjectNumbersViewController.h"
#include "app/widgets/OpacityFader.h"
#include "app/widgets/Slider2.h"
#include "platform/core/Log.h"
#include "platform/core/Platform.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Element.h"

namespace guide {

double ProjectBaseController::Now() const {
    return platform::Platform::Current().Loop().Time();
}

void ProjectBaseController::Awake() {
    UIBase::Awake();
    // The views start inactive, so they cannot announce themselves; the scene's ones are found here.
    const platform::Element& root = GetElement();
    // The search includes inactive elements, since a plain one would miss views that have not been
    // switched on yet. Either pointer may stay null when the scene lacks that view.
    CategoryViewController =
        root.GetComponentInChildren<ProjectCategoryViewController>(platform::IncludeInactive::Yes);
    ListViewController =
        root.GetComponentInChildren<ProjectListViewController>(platform::IncludeInactive::Yes);
    if (CategoryViewController != nullptr) {
        CategoryViewController->BaseController = this;
    }
    if (ListViewController != nullptr) {
        ListViewController->BaseController = this;
    }
}

void ProjectBaseController::Start() {
    // The views read the project's groups, categories and POIs, so scene setup hangs on the end of
    // the base setup instead of running directly here.
    StartSequence(BasicSetupFinished([this](ContentDatabase&) { SceneStart(); }));
}

void ProjectBaseController::Update() {
    auto* c = GetElement().GetCanvas();
    // Loaded is tested first, so a back press during loading is ignored and never reaches a
    // half-built history.
    if (Loaded && c != nullptr && c->GetInput().BackPressed()) {
        StackActionHandler();
    }
}

// Tells whether the scene can show a module. The number pad and the audio guide need their
// component on the element, not just the element; the other views count once ViewOf finds them.
// Map is therefore available whenever the list view exists, and an unknown name gives false.
bool ProjectBaseController::ModuleAvailable(const std::string& module) const {
    if (module == Modules::Numbers) {
        return NumbersView.Get() && NumbersView->GetComponent<ProjectNumbersViewController>() != nullptr;
    }
    if (module == "AUDIO_GUIDE") {
        return AudioGuideView.Get() && AudioGuideView->GetComponent<ProjectAudioGuideController>() != nullptr;
    }
    if (module == "QR") {
        return true;
    }
    return ViewOf(module) != nullptr;
}

// Links the audio window and the POI page in both directions. Each step is skipped once its target
// is set, so calling this again does not replace an existing link.
void ProjectBaseController::FindPopups() {
    if (AudioGuideController == nullptr && AudioGuideView.Get()) {
        AudioGuideController = AudioGuideView->GetComponent<ProjectAudioGuideController>();
        if (AudioGuideController != nullptr) {
            AudioGuideController->BaseController = this;
        }
    }
    // The POI page's audio buttons play through the window.
    auto* page = dynamic_cast<ProjectDetailsViewController*>(DetailsViewController);
    if (page != nullptr && AudioGuideController != nullptr && !page->AudioGuidePlayer) {
        // The page keeps this callback, so it holds the window weakly: if the window is gone by
        // the time a button is tapped, the caller gets a sequence that ends at once and can still
        // await it.
        page->AudioGuidePlayer =
            [window = platform::Component::WeakOf(AudioGuideController)](const POIDataRow* poi) {
                ProjectAudioGuideController* player = window.Get();
                return player ? player->Player(poi) : []() -> platform::Sequence { co_return; }();
            };
    }
}

void ProjectBaseController::ToggleNumbersView() {
    platform::Element* view = NumbersView.Get();
    if (view == nullptr) {
        Log("UIBase.LoadNumbersView: the view is null!!!", nullptr, true);
        return;
    }
    auto* pad = view->GetComponent<ProjectNumbersViewController>();
    if (pad == nullptr) {
        Log("UIBase.LoadNumbersView: the view is null!!!", nullptr, true);
        return;
    }
    // As long as no NumbersController is set, the pad is given the loader, the project and its
    // button before it is toggled.
    if (NumbersController == nullptr && SelectedProject) {
        pad->Initialize(SPLoader.get(), *SelectedProject, NumbersButton.Get());
    }
    // The POIs go along here, while the close from StackActionsForHide passes null because a
    // closing pad needs none.
    StartSequence(pad->ToggleVisibility(POIs, {}));
}

// Finds the controller from any element of the scene: up to the root, then down to the element
// tagged Canvas. Returns null when there is no root, no such tag or no controller on it, so
// callers must check.
ProjectBaseController* ProjectBaseController::InSceneOf(const platform::Element& element) {
    platform::Element* root = const_cast<platform::Element&>(element).Root();
    platform::Element* canvas = root ? root->FindWithTag("Canvas") : nullptr;
    return canvas ? canvas->GetComponent<ProjectBaseController>() : nullptr;
}

// True when the home view takes the place of the category chooser, which needs at least two of
// both: 2 groups with 2 categories give true, 3 groups with 1 category give false. Back steps and
// restores then turn Category into Home.
bool ProjectBaseController::CategoryChooserIsHome() const {
    return Groups.size() >= 2 && Categories.size() >= 2;
}

// List and Map share one view, so hiding or showing either reaches the same object, which tells
// them apart by the module name passed along. Null means an unknown module, one without a stack
// view such as Numbers, or a view absent from the scene.
StackView* ProjectBaseController::ViewOf(const std::string& module) const {
    if (module == Modules::Home) {
        return HomeViewController;
    }
    if (module == Modules::Category) {
        return CategoryViewController;
    }
    if (module == Modules::List || module == Modules::Map) {
        return ListViewController;
    }
    if (module == Modules::Details) {
        return DetailsViewController;
    }
    return nullptr;
}

void ProjectBaseController::SceneStart() {
    auto& settings = AppSettings::Instance();
    POIViewTemplate = settings.POIViewTemplate;
    POIMarkerTemplate = settings.POIMarkerTemplate;
    // The order matters: the popups are linked first, then RunUISetup initializes the views, and
    // only then may RestoreUI load lists into them.
    FindPopups();
    RunUISetup();
    StartSequence(RestoreUI());
}

void ProjectBaseController::RunUISetup() {
    HeaderImage = HeaderBackgroundImage;
    // SelectedProject is dereferenced here without a check of its own, so it must be set whenever
    // a loader exists.
    if (auto* logo = LogoImage.Get(); logo && SPLoader) {
        SPLoader->Load(&logo->GetElement(), AppSettings::Path(SelectedProject->LogoImage, nullptr),
                       logo->GetElement().Height(), true);
    }
    const platform::Color background = AppSettings::Instance().ProjectBackgroundColor;
    if (HomeViewController != nullptr) {
        HomeViewController->ApplyColors(MainColor, background);
        HomeViewController->RegisterEvents();
    }
    if (auto* details = dynamic_cast<ProjectDetailsViewController*>(DetailsViewController)) {
        details->InitializeView();
    }
    if (CategoryViewController != nullptr) {
        // The category and list views get their links to other views before InitializeView, so
        // they can already use them there.
        CategoryViewController->HomeViewController = HomeViewController;
        CategoryViewController->ListViewController = ListViewController;
        CategoryViewController->InitializeView();
        CategoryViewController->RegisterEvents();
    }
    if (ListViewController != nullptr) {
        ListViewController->CategoryViewController = CategoryViewController;
        ListViewController->InitializeView();
        ListViewController->RegisterEvents();
    }
    FixBackButton();
    StartSequence(ShowHomeView());
    try {
        StatPusher().Run(Sequences());
    } catch (const std::exception&) {
        // The upload is retried at the next opening; nothing here depends on it.
    }
}

// Prepares the home view and shows it once the language is settled. The history stays locked from
// the first line until the callback, so Back does nothing in the meantime.
platform::Sequence ProjectBaseController::ShowHomeView() {
    history->lockIt(false);
    if (auto* header = HeaderCanvas.Get()) {
        header->SetAlpha(0);
    }
    // With nothing stored the preference counts as 1, so a first opening starts with the button
    // disabled; StatConsentAnswered enables it again.
    if (HomeViewController != nullptr &&
        platform::Platform::Current().Prefs().GetInt(ShellPreferences::ShowLanguageChooser, 1) == 1) {
        // The guide opens only once the statistics question is answered.
        HomeViewController->SetStartEnabled(false);
    }
    InitializeLanguageView();
    // The pointer is tested on every check because the language controller may not exist yet when
    // the wait begins.
    auto initialized =
        platform::WaitUntil([this] { return LanguageController && LanguageController->Initialized; });
    co_await initialized;
    // Named first: g++ 12 mishandles capturing lambdas written inside a co_await expression.
    guide::LanguageController::LanguageCallback languageSettled =
        [this](const std::optional<std::string>& code) {
            // An empty code means no language was delivered, so the current texts stay. Otherwise
            // the tables are rebuilt for the new language before UITranslator hands them to the
            // views.
            if (code) {
                Lang = *code;
                MakeTranslations();
                StartSequence(UITranslator({}));
            }
            // Runs with or without a code; were it inside the branch above, Back would stay locked
            // whenever no language is delivered.
            history->unlockIt();
            if (HomeViewController != nullptr) {
                HomeViewController->AnimatedShowOfThisView();
            }
        };
    co_await LanguageController->FirstTime(languageSettled);
}

void ProjectBaseController::StatConsentAnswered() {
    UIBase::StatConsentAnswered();
    if (HomeViewController != nullptr) {
        HomeViewController->SetStartEnabled(true);
        HomeViewController->RegisterEvents();
    }
}

// Rebuilds the remembered view in steps: pick the selection, fill the list if needed, hide every
// view without animation, then show the target. Outside restore mode it does nothing.
platform::Sequence ProjectBaseController::RestoreUI() {
    if (!history->isInRestoreMode()) {
        co_return;
    }
    // A copy, because the sequence pauses twice below and the history may change before the entry
    // is used for the last time.
    const HistoryInfo restorePoint = history->getRestorePoint();
    SelectedCategory = restorePoint.categoryId;
    SelectedPOI = restorePoint.id;
    std::string restore = restorePoint.name;
    if (restore == Modules::Category && CategoryChooserIsHome()) {
        restore = Modules::Home;
    }
    // Details counts too, so the list the page was opened from is loaded as well.
    if (restore == Modules::List || restore == Modules::Map || restore == Modules::Details) {
        RestoreListAndMap();
    }
    // The frame's end lets the freshly activated and filled views settle before they are hidden,
    // and the second wait separates hiding from showing.
    co_await platform::EndOfFrame();
    for (const char* module :
         {Modules::Home, Modules::Category, Modules::List, Modules::Map, Modules::Details}) {
        StackActionsForHide(module, restore, false);
    }
    co_await platform::EndOfFrame();
    StackActionsForShow(restore, restorePoint);
}

// Settles the category, then fills the category and list views for it. With one group and one
// category the restored id is overridden by that single category; an id of 0 becomes the first
// category; any other id, say 7 among five categories, is kept.
void ProjectBaseController::RestoreListAndMap() {
    if (Groups.size() == 1 && Categories.size() == 1) {
        SelectedCategory = Categories.front()->Id;
    } else if (SelectedCategory == 0 && !Categories.empty()) {
        // The menu's List and Map entries carry no category: the first one is shown.
        SelectedCategory = Categories.front()->Id;
    }
    if (CategoryViewController != nullptr) {
        for (const auto& category : Categories) {
            if (category->Id == SelectedCategory) {
                // The category view loads by group, so the group is looked up through the selected
                // category. If no category has that id, nothing is loaded.
                CategoryViewController->LoadSubCategoriesOf(category->Group, true);
            }
        }
    }
    if (ListViewController != nullptr) {
        // Activated before loading, since the view starts inactive.
        ListViewController->GetElement().SetActive(true);
        ListViewController->LoadMaps();
        ListViewController->LoadPOIs();
        ListViewController->POIPositionsFixer();
        ListViewController->mapViewIsSelected = history->getRestorePoint().name == Modules::Map;
    }
    if (auto* c = canvas.Get()) {
        c->MarkLayoutDirty();
    }
}

void ProjectBaseController::StackActionHandler() {
    // The base handler goes first and may consume the press even while the history is locked. The
    // time guard is inclusive: after a step at time t, a press at exactly t +
    // BackPressGuardSeconds is still ignored.
    if (BasicStackActionHanling() || history->isLocked() || Now() <= stackLockedUntil) {
        FixBackButton();
        return;
    }
    stackLockedUntil = Now() + BackPressGuardSeconds;
    history->lockIt(false);
    // Entry 1 is the one on screen, and an empty history stands for the home view. Both names are
    // read before anything is hidden, because hiding can remove entries.
    const std::string current = history->count() > 0 ? history->get(1).name : Modules::Home;
    const HistoryInfo prevInfo = history->getPrev();
    std::string prev = prevInfo.name;
    if (prev == Modules::Category && CategoryChooserIsHome()) {
        prev = Modules::Home;
    }
    history->debug("Back");
    StackActionsForHide(current, prev, true);
    if (current == Modules::Numbers) {
        // The pad closes over the view below it, which stays shown, and pops its own entry;
        // showing that view again would pop a second entry.
        return;
    }
    StackActionsForShow(prev, prevInfo);
}

void ProjectBaseController::StackActionsForHide(const std::string& _current, const std::string& _prev,
                                                bool _animateIt) {
    if (_current == Modules::Numbers) {
        if (NumbersController != nullptr && NumbersController->IsOpen()) {
            // Closing runs as its own sequence, so this call returns while the pad may still be
            // moving.
            StartSequence(NumbersController->ToggleVisibility(nullptr, {}));
        } else {
            // An entry left without its open pad: dropped, so back goes on working.
            history->removeActive();
            history->unlockIt();
            FixBackButton();
        }
        return;
    }
    if (_current == Modules::SceneAction) {
        return;
    }
    if (StackView* view = ViewOf(_current)) {
        view->StackActionsHide(_current, _prev, _animateIt);
    }
    if (_animateIt) {
        // Only an animated step asks for a new layout here; the restore path marks the canvas
        // itself in RestoreListAndMap.
        if (auto* c = canvas.Get()) {
            c->MarkLayoutDirty();
        }
    }
}

void ProjectBaseController::StackActionsForShow(const std::string& _prev, const HistoryInfo& _prevInfo) {
    if (_prev == Modules::Numbers || _prev == Modules::SceneAction) {
        return;
    }
    StackView* view = ViewOf(_prev);
    if (view == nullptr) {
        // A module this scene has no view for (yet): the home view serves, so the visitor is never
        // left on an empty, locked screen.
        platform::Log::Warning("ProjectBaseController: no view shows " + _prev + "; showing the home view");
        view = HomeViewController;
    }
    if (view != nullptr) {
        view->StackActionsShow(_prev, _prevInfo);
    } else {
        // Without even a home view nobody would finish the step, so the lock and restore mode are
        // released here and Back keeps responding.
        history->unlockIt();
        history->unsetRestoreMode();
        FixBackButton();
    }
}

// Finishes a step back. The left entry must go before the button is refreshed, since the label
// comes from what remains: leaving Details in Home, List, Details leaves List on top, and the
// button then names Home.
void ProjectBaseController::StackViewShown() {
    history->removeActive();
    history->unlockIt();
    history->unsetRestoreMode();
    FixBackButton();
}

// Picks the label in order: the module's own navigation text, for Category the name of the shown
// group, then the general map or home text. A group of 0 or one not found ends at the home text.
// Trans must be set; FixBackButton checks it.
std::string ProjectBaseController::BackLabel(const std::string& module) const {
    const std::string key = "navigation_" + module;
    if (const std::string* text = Trans->texts.Find(key)) {
        return *text;
    }
    // The tables name only some modules; a raw key must never show on the button. The category
    // view is named by the group it shows.
    if (module == Modules::Category) {
        const int group = CategoryViewController != nullptr ? CategoryViewController->ShownGroup() : 0;
        for (const auto& row : Groups) {
            if (row->Id == group) {
                return row->Name;
            }
        }
    }
    return Trans->Get(module == Modules::Map ? "map" : "home");
}

void ProjectBaseController::FixBackButton() {
    platform::Button* button = BackButton.Get();
    if (button == nullptr) {
        return;
    }
    platform::Element& element = button->GetElement();
    auto& group = OpacityFader::GroupOf(element);
    // This return also protects the code below, which reads entry 1 and needs a history that is
    // not empty.
    if (history->count() == 0) {
        OpacityFader::FadeTo(element, BackButtonDimmed, BackButtonFadeSeconds);
        group.SetInteractable(false);
        // Touches pass through the dimmed button to whatever lies beneath it.
        group.SetBlocksRaycasts(false);
        return;
    }
    // Before the translations arrive the label keeps its old text, but the button still becomes
    // usable.
    if (Trans) {
        if (auto* label = element.GetComponentInChildren<platform::Text>(platform::IncludeInactive::Yes)) {
            // Over the number pad the button closes the pad.
            label->SetText(history->get(1).name == Modules::Numbers ? Trans->Get("numbers_cancel")
                                                                     : BackLabel(history->getPrev().name));
        }
    }
    OpacityFader::FadeTo(element, 1, BackButtonFadeSeconds);
    group.SetInteractable(true);
    group.SetBlocksRaycasts(true);
}

platform::Sequence ProjectBaseController::QRAction(bool opened) {
    // The reader covers the views: their sliders take no drags while it is open.
    auto usable = [](Slider2* slider, bool on) {
        if (slider != nullptr) {
            auto& group = OpacityFader::GroupOf(slider->GetElement());
            group.SetInteractable(on);
            group.SetBlocksRaycasts(on);
        }
    };
    Slider2* home = HomeViewController ? HomeViewController->HomeViewSlider.Get() : nullptr;
    if (opened) {
        usable(home, false);
        if (auto* header = HeaderImage.Get()) {
            platform::Color color = header->GetColor();
            color.A = 1;
            header->SetColor(color);
        }
    } else {
        // The home slider wakes up only if home is the current view; after a reader opened over
        // the list, for example, it stays off. An empty history counts as home.
        usable(home, history->count() == 0 || history->get(1).name == Modules::Home);
        // Set again, so the header follows the page's scroll position.
        auto* details = dynamic_cast<ProjectDetailsViewController*>(DetailsViewController);
        if (platform::ScrollRect* scroll = details ? details->DetailsViewScrollAreaRect.Get() : nullptr) {
            scroll->SetVerticalNormalizedPosition(scroll->VerticalNormalizedPosition());
        }
    }
    co_return;
}

void ProjectBaseController::OpenPOIDetails(const POIDataRow& poi, bool numberUsed) {
    auto* details = dynamic_cast<ProjectDetailsViewController*>(DetailsViewController);
    // A details view of another type, or none, is left to the base class.
    if (details == nullptr) {
        UIBase::OpenPOIDetails(poi, numberUsed);
        return;
    }
    platform::Log::Info("Opening the page of POI " + std::to_string(poi.Id) + " (" + poi.Codename + ")" +
                        (numberUsed ? " by its number" : ""));
    StartSequence(details->LoadPOIDetails(poi, 0, false, numberUsed, false, {}));
}

// Hands the new texts to the views that exist. It awaits nothing, so it is finished as soon as it
// has run, and without translations it changes nothing.
platform::Sequence ProjectBaseController::OnTranslate() {
    if (Trans) {
        if (HomeViewController != nullptr) {
            HomeViewController->OnTranslate(*Trans);
        }
        if (ListViewController != nullptr) {
            ListViewController->OnTranslate(*Trans);
        }
    }
    if (auto* details = dynamic_cast<ProjectDetailsViewController*>(DetailsViewController);
        details && Trans) {
        details->OnTranslate(*Trans);
    }
    co_return;
}

void ProjectBaseController::DeclareProperties(platform::PropertyList<ProjectBaseController>& list) {
    // This member is inherited from UIBase but registered under this class, so it can be set
    // alongside the class's own properties.
    list.Property("AutoColorizeV2Sliders", &UIBase::AutoColorizeV2Sliders);
    list.Property("LogoImage", &ProjectBaseController::LogoImage);
}

} // namespace guide
