#pragma once

#include "app/data/Database.h"
#include "app/media/SpriteLoaderCallback.h"
#include "app/net/StepCaller.h"
#include "app/net/VersionUpdater.h"
#include "app/settings/ProjectData.h"
#include "app/shell/Translations.h"
#include "platform/core/CallbackList.h"
#include "platform/core/Sequence.h"
#include "platform/ui/Button.h"
#include "platform/ui/Component.h"
#include "platform/ui/Image.h"
#include "platform/ui/OpacityGroup.h"
#include "platform/ui/Text.h"
#include "platform/ui/WeakRef.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace guide {

class AnimHelper;
class Slider;
class SpriteLoader;
class Toaster;

// The first scene, "01_brand": opens the local database, settles the language, lists the
// edition's projects (installing packaged content), and opens a project: with one project at once
// (an offline one straight from its content database, an online one through the update window),
// with several through the animated project chooser, which checks for and downloads new content
// inside the chosen project's slide. Then it switches to the project scene. An unusable content
// database keeps a single-project edition here with a full-screen message.
//
// The chooser is a string-named step machine: Step is the current step, LoadStepData runs the entry
// action of a step just set, and every fixed step eases the screen's elements towards the step's
// targets (BrandSteps.cpp). Building the chooser and its actions are in BrandChooser.cpp.
class BrandController : public platform::Component, public StepCaller, public SpriteLoaderRoutines {
public:
    static constexpr const char* ProjectScene = "02_project_home";

    // What scene files may set (see platform::PropertyList): the screen's own elements.
    static void DeclareProperties(platform::PropertyList<BrandController>& list);
    // The single-project screen, coloured after the edition.
    platform::WeakRef<platform::Image> Background;
    platform::WeakRef<platform::Image> Logo;
    platform::WeakRef<platform::Text> Title;
    platform::WeakRef<platform::Element> Loading;
    // The chooser of editions with several projects.
    platform::WeakRef<platform::Element> FirstView;
    platform::WeakRef<Slider> FirstViewSlider;
    platform::WeakRef<platform::Button> FirstViewChangerButton;
    platform::WeakRef<platform::Element> SecondView;
    platform::WeakRef<Slider> SecondViewCategorySlider;
    platform::WeakRef<Slider> SecondViewProjectSlider;
    std::vector<platform::WeakRef<platform::Element>> UpdateStartAnimElements;
    std::vector<platform::WeakRef<platform::Element>> ProjectChooserButtons;
    platform::WeakRef<platform::Element> LoadingLogo;
    // Shown in place of the project slides while the chosen type has none.
    platform::WeakRef<platform::Element> NoProjects;

    std::string Step = "APP_INIT";
    double StartTime = 0;
    float TimeStep = 0;
    int StackStep = 0;
    platform::WeakRef<platform::Element> SelectedSlide;
    bool UpdateInProgress = false;
    bool UpdateStartAllowed = false;
    bool UpdateProcessCancelled = false;
    int CategoryIndex = 0;
    std::string SelectedCategoryName;
    // Type Id and name of the types that have projects, in the order of the type list.
    std::vector<std::pair<int, std::string>> TypeList;
    std::vector<std::pair<int, std::vector<platform::WeakRef<platform::Element>>>> SlidesWithTypes;
    std::vector<std::pair<platform::WeakRef<platform::Element>, std::string>> MediaAssets;
    int LoadedAssets = 0;
    ProjectTypeList PTypes;
    float SecondViewProjectSliderYPos = 0;
    float SelectedSlideImageContainerYPos = 0;
    float SelectedSlideButtonXPos = 0;
    float SelectedSlideCancelButtonXPos = 0;

    std::unique_ptr<Database> db;
    std::shared_ptr<const Translations> trans;
    std::unique_ptr<VersionUpdater> updater;
    std::optional<ProjectData> SelectedProject;
    platform::WeakRef<platform::Element> UpdaterWindow;
    platform::WeakRef<Toaster> Toast;
    platform::WeakRef<AnimHelper> Anim;

    BrandController();
    ~BrandController() override;

    platform::SequenceHost& Steps() override { return Sequences(); }

    // Runs the entry action of the step just set and restarts its timing.
    void LoadStepData();
    // Shows the project slides of the selected category (the end of a category change).
    void ChangeCategorySlidesTo();
    // The updater's results, by the handler name "UpdaterResultHandler".
    platform::Sequence UpdaterResultHandler(Result Res);
    // The slide images' loader results, by the routine name "SpriteLoaded".
    platform::Sequence SpriteLoaded(SpriteLoaderCallback Result);
    platform::Sequence SpriteLoaderRoutine(const std::string& method, SpriteLoaderCallback result) override;

    // Whether the chooser was built (the edition has several projects).
    bool ChooserShown() const { return chooser_; }

    // The screen's background: the edition's project background, washed with the project colour
    // when light.
    static platform::Color Ground(const ProjectData& project);

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;

private:
    // The parts of a project slide, by child position.
    struct SlideParts {
        platform::Element* ImageContainer = nullptr;
        platform::Element* ImageOverlay = nullptr;
        platform::Element* SecondImageOverlay = nullptr;
        platform::Image* ProgressImage = nullptr;
        platform::Text* ProgressText = nullptr;
        platform::Element* Title = nullptr;
        platform::Element* SecondaryTitle = nullptr;
        platform::Element* OpenButton = nullptr;
        platform::Element* Question = nullptr;
        platform::Element* CancelButton = nullptr;
        bool Complete() const;
    };
    // What the chooser knows of each project slide.
    struct ProjectSlide {
        platform::WeakRef<platform::Element> Slide;
        int ProjectId = 0;
        platform::CallbackSubscription OpenClick;
        platform::CallbackSubscription CancelClick;
    };

    platform::Sequence LoadAllProject();
    platform::Sequence LoadProjectHomeView(bool checkForUpdates);
    void LoadContentDBAndStartApp();
    // The full-screen message ("ToastFullScreen") that stays: nothing else can be done here.
    void ShowFullScreenMessage(const std::string& text);
    // Colours, logo and name of the project on the screen's elements.
    void ShowBrand(const ProjectData& project);
    platform::Element* CanvasElement() const;
    void Quit(const std::string& why);

    // The chooser (BrandChooser.cpp).
    platform::Sequence BuildChooser(const ProjectList& projects);
    void AddCategorySlide(const ProjectTypeData& type);
    void AddIntroSlide(const ProjectData& project);
    // The chooser's own colours and texts, from the edition's first project.
    void DressChooser(const ProjectData& first);
    void AddProjectSlide(const ProjectData& project);
    void ShowFirstTypesSlides();
    void StartChooser();
    void LoadSlideImages();
    void CategoryChanged(int index, platform::Element* slide);
    void SlideButtonAction(platform::Element* slide, int projectId);
    void CancelAction();
    void OpenProject(int id);
    void OnBackKey();
    // Both chooser sliders on or off; switched off where they stand.
    void SetChooserSlidersAvailable(bool available);
    void ToggleChooserSliders();
    // The project slides of the selected type, shown or, when it has none, the note instead.
    void ShowNoProjectsNote(bool show);
    std::string NameIn(const std::map<std::string, std::string>& names, const char* what, int id) const;
    std::string NameOrFirst(const std::map<std::string, std::string>& names) const;
    std::string Text(const std::string& key) const;
    bool AlreadyViewed() const;
    const ProjectData* ProjectOfSlide(const platform::Element* slide) const;

    // The step machine (BrandSteps.cpp).
    void StepAction(double elapsed);
    void EaseSlideSteps(const std::string& step, float t, double elapsed);
    void FinishRestore();
    SlideParts Parts(platform::Element* slide) const;
    double Now() const;
    float ScreenWidth() const;

    bool chooser_ = false;
    std::string displayLanguage_;
    ProjectList projects_;
    std::vector<ProjectSlide> slides_;
    std::unique_ptr<SpriteLoader> loader_;
    std::unique_ptr<SpriteLoader> backgroundLoader_;
    platform::WeakRef<platform::OpacityGroup> secondViewGroup_;
    platform::WeakRef<platform::OpacityGroup> projectSliderGroup_;
    platform::WeakRef<platform::OpacityGroup> initialViewGroup_;
    platform::WeakRef<platform::OpacityGroup> loadingLogoGroup_;
    std::vector<platform::WeakRef<platform::OpacityGroup>> updateStartAnimGroups_;
    std::vector<platform::WeakRef<platform::OpacityGroup>> chooserButtonGroups_;
    platform::CallbackSubscription changerClick_;
    platform::CallbackSubscription categoryChange_;
};

} // namespace guide
