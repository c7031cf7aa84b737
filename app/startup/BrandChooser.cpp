// The project chooser of editions with several projects: building it, the category change, the
// slide buttons, opening a project and the back key.

#include "app/data/InstalledVersion.h"
#include "app/media/SpriteLoader.h"
#include "app/net/StatPusher.h"
#include "app/settings/AppSettings.h"
#include "app/startup/BrandController.h"
#include "app/startup/BrandLook.h"
#include "app/widgets/AnimHelper.h"
#include "app/widgets/ExitApp.h"
#include "app/widgets/Slider.h"
#include "app/widgets/ThemeColors.h"
#include "app/widgets/Toaster.h"
#include "app/widgets/WidgetTemplates.h"
#include "platform/core/Failure.h"
#include "platform/core/FailureText.h"
#include "platform/core/Log.h"
#include "platform/core/Platform.h"
#include "platform/core/TextHelpers.h"
#include "platform/scene/TemplateLibrary.h"
#include "platform/ui/Button.h"
#include "platform/ui/Element.h"
#include "platform/ui/Image.h"

#include <algorithm>
#include <limits>

namespace guide {

using platform::Log;

namespace {

// Passed to GoTo as X where the project carousel is to move vertically and keep its horizontal
// place. No real position is infinite, so the value cannot be mistaken for a coordinate.
constexpr float KeepCoordinate = std::numeric_limits<float>::infinity();

// Passes a null parent on as null, so lookups can be nested: in Child(Child(page, 0), 0) a missing
// first child gives null instead of a crash.
platform::Element* Child(platform::Element* element, std::size_t index) {
    return element ? element->Child(index) : nullptr;
}

} // namespace

// AddProjectSlide refuses a slide for which this is false, before it uses the parts. ProgressImage
// and ProgressText are components, so they count as missing also when their element exists without
// the component.
bool BrandController::SlideParts::Complete() const {
    return ImageContainer && ImageOverlay && SecondImageOverlay && ProgressImage && ProgressText && Title &&
           SecondaryTitle && OpenButton && Question && CancelButton;
}

// Finds the parts by position, so this function and the order of children in the slide template
// have to change together. The overlays and the progress parts sit inside the picture container,
// the rest directly under the slide. A null slide gives an empty set, which lets callers pass a
// weak reference that has expired.
BrandController::SlideParts BrandController::Parts(platform::Element* slide) const {
    SlideParts parts;
    if (!slide) {
        return parts;
    }
    parts.ImageContainer = slide->Child(0);
    parts.ImageOverlay = Child(parts.ImageContainer, 1);
    parts.SecondImageOverlay = Child(parts.ImageContainer, 2);
    if (platform::Element* progress = Child(parts.ImageContainer, 3)) {
        parts.ProgressImage = progress->GetComponent<platform::Image>();
    }
    parts.ProgressText = TextIn(Child(parts.ImageContainer, 5));
    parts.Title = slide->Child(1);
    parts.SecondaryTitle = slide->Child(2);
    parts.OpenButton = slide->Child(4);
    parts.Question = slide->Child(5);
    parts.CancelButton = slide->Child(6);
    return parts;
}

// Without loaded translations the key itself is shown, so a label is not left blank.
std::string BrandController::Text(const std::string& key) const {
    return trans ? trans->Get(key) : key;
}

// The presence of the key counts, not its value: storing 0 under it would still mean viewed.
// LoadContentDBAndStartApp writes it once a project's content has proved usable.
bool BrandController::AlreadyViewed() const {
    return platform::Platform::Current().Prefs().HasKey("AlreadyViewed");
}

// Goes from the element to the id kept in slides_ and from there to the project. The returned
// pointer leads into the list held by projects_, so it must not be kept beyond that list. A slide
// that was not registered gives null.
const ProjectData* BrandController::ProjectOfSlide(const platform::Element* slide) const {
    for (const ProjectSlide& s : slides_) {
        if (s.Slide.Get() == slide && projects_) {
            for (const ProjectData& project : *projects_) {
                if (project.Id == s.ProjectId) {
                    return &project;
                }
            }
        }
    }
    return nullptr;
}

// The name in the screen's language. A missing one is logged as a failure of the build, and the
// item shows its first name rather than leaving the rest of the chooser unbuilt.
std::string BrandController::NameIn(const std::map<std::string, std::string>& names, const char* what,
                                    int id) const {
    if (!names.contains(displayLanguage_)) {
        Log::Error("Brand project load failed: the " + std::string(what) + " #" + std::to_string(id) +
                   " has no name in \"" + displayLanguage_ + "\"");
    }
    return NameOrFirst(names);
}

std::string BrandController::NameOrFirst(const std::map<std::string, std::string>& names) const {
    auto found = names.find(displayLanguage_);
    if (found != names.end()) {
        return found->second;
    }
    // The map is sorted by language code, so "first" is alphabetical: with names for "de" and "en"
    // and a screen in "fr", the "de" name is taken. An empty map gives an empty string.
    return names.empty() ? std::string() : names.begin()->second;
}

// The work is split into separate try blocks so that one failure does not take the rest with it.
// An exception while slides are added ends that block, but the slides added before it are still
// sorted out by ShowFirstTypesSlides.
platform::Sequence BrandController::BuildChooser(const ProjectList& projects) {
    // Start and FixedUpdate do their chooser work only while this flag is set, and
    // LoadContentDBAndStartApp uses it to decide how to report unusable content.
    chooser_ = true;
    projects_ = projects;
    // The chooser takes the place of the single project's logo, name and loading dots.
    for (platform::Element* part :
         {Logo ? &Logo->GetElement() : nullptr, Title ? &Title->GetElement() : nullptr, Loading.Get()}) {
        if (part) {
            part->SetActive(false);
        }
    }
    // Statistics are a side matter: if the upload cannot start, the chooser is built all the same
    // and the log keeps the reason.
    try {
        StatPusher().Run(Sequences());
    } catch (const std::exception& e) {
        Log::Info(platform::FailureText("BrandController: the statistics upload did not start: ", e));
    }
    try {
        Step = "APP_LOAD";
        if (platform::Image* background = Background.Get()) {
            // The background has a loader of its own, without the "SpriteLoaded" routine, so its
            // arrival is not counted among the slide pictures in LoadedAssets.
            backgroundLoader_ = std::make_unique<SpriteLoader>(*this);
            backgroundLoader_->SetColor(platform::Color::White());
            backgroundLoader_->OnElementLoadFinished(
                [](platform::Element* element, const platform::PicturePtr& picture) {
                    CoverParent(*element, *picture);
                });
            backgroundLoader_->Load(&background->GetElement(), "Projects/BrandBackground.jpg", 0, true);
        }
        if (platform::Element* logo = LoadingLogo.Get()) {
            logo->SetActive(true);
            loadingLogoGroup_ = WeakOf(logo->GetOrAddComponent<platform::OpacityGroup>());
            // The logo is switched on but starts fully transparent; the group is kept so that its
            // alpha can be changed later without another lookup.
            loadingLogoGroup_->SetAlpha(0);
            if (auto* image = logo->GetComponentInChildren<platform::Image>(platform::IncludeInactive::Yes);
                image && !projects->front().LogoImage.empty()) {
                image->SetPicture(platform::TemplateLibrary::Current().Picture(
                    AppSettings::Path(projects->front().LogoImage, nullptr)));
                image->SetPreserveAspect(true);
            }
        }
        DressChooser(projects->front());
        // The types have to be read before the project slides are added, because AddProjectSlide
        // looks up the project's type in this list and orders TypeList by it.
        PTypes = db->GetProjectTypes();
        for (const ProjectTypeData& type : *PTypes) {
            AddCategorySlide(type);
        }
        for (const ProjectData& project : *projects) {
            AddIntroSlide(project);
            AddProjectSlide(project);
        }
    } catch (const std::exception& e) {
        Log::Error(platform::FailureLine("Brand project load failed: ", e));
    }
    // Runs also after a failed build above, since project slides are created inactive and would
    // otherwise stay hidden.
    try {
        ShowFirstTypesSlides();
    } catch (const std::exception& e) {
        Log::Error(platform::FailureLine("Brand project cleanup 2 failed: ", e));
    }
    // The one suspension in this function, and what makes it a coroutine. The slides exist before
    // the caller, which awaits this sequence, gives up the frame.
    co_await platform::NextFrame();
}

void BrandController::AddCategorySlide(const ProjectTypeData& type) {
    Slider* slider = SecondViewCategorySlider.Get();
    if (!slider) {
        // The exception is caught in BuildChooser and ends the building of further slides. The
        // intro carousel is treated as optional instead: AddIntroSlide simply returns without it.
        throw platform::Failure("the scene has no category slider");
    }
    platform::Element* slide = InstantiateWidgetTemplate("BrandPlaceGroupType", slider->GetElement());
    slide->SetActive(true);
    if (platform::Text* text = TextIn(slide->Child(0))) {
        // This label is also the key for the category change: CategoryChanged reads it back and
        // ChangeCategorySlidesTo compares it with the names in TypeList. Both come from
        // NameOrFirst in the end, so they match; changing the text here, for instance to capitals,
        // would leave every category empty.
        text->SetText(NameIn(type.Name, "project type", type.Id));
    }
}

void BrandController::DressChooser(const ProjectData& first) {
    // Until the background picture arrives, a ground of its colour.
    if (platform::Image* background = Background.Get()) {
        background->SetColor(ChooserGround);
    }
    if (platform::Button* changer = FirstViewChangerButton.Get()) {
        // The secondary colour is preferred, then the main colour, then Paper. With a secondary
        // colour that does not parse and a main colour of "#336699", the button becomes #336699
        // and its label takes the text colour that suits it.
        const platform::Color accent = platform::Color::ParseHtml(first.SecondaryColor)
                                           .value_or(platform::Color::ParseHtml(first.Color).value_or(Paper));
        if (auto* face = changer->GetElement().GetComponent<platform::Image>()) {
            face->SetColor(accent);
        }
        if (platform::Text* label = TextIn(&changer->GetElement())) {
            label->SetText(Text("welcome_start_button"));
            label->SetColor(TextColorOn(accent));
        }
    }
}

// A page of the first view's carousel: the project's picture, name and place.
void BrandController::AddIntroSlide(const ProjectData& project) {
    Slider* slider = FirstViewSlider.Get();
    if (!slider) {
        return;
    }
    platform::Element* page = InstantiateWidgetTemplate("BrandIntroSlide", slider->GetElement());
    platform::Element* picture = Child(Child(page, 0), 0);
    if (picture && !project.BrandImage.empty()) {
        // The picture is only queued here. LoadSlideImages walks the queue later, and its length
        // decides when the start screen counts as loaded.
        MediaAssets.emplace_back(picture->Weak(), project.BrandImage);
    }
    if (platform::Text* name = TextIn(page->Child(1))) {
        name->SetText(NameOrFirst(project.Name));
    }
    if (platform::Text* place = TextIn(page->Child(2))) {
        place->SetText(platform::UpperLetters(project.Place));
    }
}

// Creates the slide, fills and colours it, connects its buttons and files it under its project
// type. The slide is left inactive; ShowFirstTypesSlides and ChangeCategorySlidesTo decide which
// slides are visible.
void BrandController::AddProjectSlide(const ProjectData& project) {
    Slider* slider = SecondViewProjectSlider.Get();
    if (!slider) {
        throw platform::Failure("the scene has no project slider");
    }
    platform::Element* slide = InstantiateWidgetTemplate("BrandPlaceChooserSlide", slider->GetElement());
    SlideParts parts = Parts(slide);
    platform::Element* brandImage = Child(Child(parts.ImageContainer, 0), 0);
    // Checked before the first use, because the lines below go through these parts without testing
    // them again.
    if (!parts.Complete() || !brandImage) {
        throw platform::Failure("the UI template \"BrandPlaceChooserSlide\" lacks parts of a project slide");
    }
    if (!project.BrandImage.empty()) {
        // A second queue entry for the same picture when the intro carousel exists too: three
        // projects with pictures then give six entries, and the last of six arrivals ends the
        // loading.
        MediaAssets.emplace_back(brandImage->Weak(), project.BrandImage);
    }
    TextIn(parts.Title)->SetText(platform::UpperLetters(NameIn(project.Name, "project", project.Id)));
    TextIn(parts.SecondaryTitle)->SetText(platform::UpperLetters(project.Place));
    parts.ProgressText->SetText("");
    ColorSlide(*slide, project);

    ProjectSlide entry;
    entry.Slide = slide->Weak();
    entry.ProjectId = project.Id;
    // The click handler runs long after this call, so it takes a weak reference and a copied id. A
    // reference to the project parameter or to the local entry, which is moved away below, would
    // not last.
    platform::WeakRef<platform::Element> weakSlide = slide->Weak();
    const int id = project.Id;
    if (auto* open = parts.OpenButton->GetComponent<platform::Button>()) {
        entry.OpenClick =
            open->AddClickHandler([this, weakSlide, id] { SlideButtonAction(weakSlide.Get(), id); });
    }
    // The cancel button starts transparent, at the local origin of its parent.
    parts.CancelButton->SetLocalPosition({0, 0});
    SetAlpha(parts.CancelButton, 0);
    if (auto* cancel = parts.CancelButton->GetComponent<platform::Button>()) {
        entry.CancelClick = cancel->AddClickHandler([this] { CancelAction(); });
    }
    // Keeps what AddClickHandler returned together with the slide and its project id, which is
    // also the table ProjectOfSlide searches.
    slides_.push_back(std::move(entry));

    auto type = std::find_if(PTypes->begin(), PTypes->end(),
                             [&](const ProjectTypeData& t) { return t.Id == project.Type; });
    // A project whose type is not in PTypes gets a slide but no place in TypeList or
    // SlidesWithTypes, so the category code does not switch it on.
    if (type != PTypes->end()) {
        if (std::none_of(TypeList.begin(), TypeList.end(),
                         [&](const auto& t) { return t.first == type->Id; })) {
            // In the order of the types, so that the first category slide shows the first type's slides.
            auto at = std::find_if(TypeList.begin(), TypeList.end(), [&](const auto& t) {
                // Finds the first listed type that comes later in PTypes than the new one. With
                // PTypes in the order 7, 3, 9 and TypeList holding 7 and 9, type 3 stops at 9 and
                // is inserted before it, giving 7, 3, 9. When none comes later, the search ends at
                // the end and the type is appended.
                return std::find_if(PTypes->begin(), PTypes->end(),
                                    [&](const ProjectTypeData& other) { return other.Id == t.first; }) > type;
            });
            TypeList.insert(at, {type->Id, NameOrFirst(type->Name)});
        }
        // This list grows in the order in which projects arrive. The display order comes from
        // TypeList alone, so both readers walk TypeList and look up the slides here.
        auto list = std::find_if(SlidesWithTypes.begin(), SlidesWithTypes.end(),
                                 [&](const auto& entry) { return entry.first == type->Id; });
        if (list == SlidesWithTypes.end()) {
            SlidesWithTypes.push_back({type->Id, {}});
            list = std::prev(SlidesWithTypes.end());
        }
        list->second.push_back(slide->Weak());
    }
    slide->SetActive(false);
}

// Shows the slides of the first type that has some and hides those of the others. The count of
// such types then decides the rest: none means the empty note, one means there is no category to
// change to.
void BrandController::ShowFirstTypesSlides() {
    int walked = 0;
    for (const auto& [typeId, name] : TypeList) {
        auto list = std::find_if(SlidesWithTypes.begin(), SlidesWithTypes.end(),
                                 [&](const auto& entry) { return entry.first == typeId; });
        // Skipping without counting lets the next type with slides become the first one shown.
        if (list == SlidesWithTypes.end() || list->second.empty()) {
            continue;
        }
        for (const auto& slide : list->second) {
            if (slide) {
                // The counter is still 0 for the first type with slides, so its slides go on; for
                // later types it is 1 or more and theirs go off.
                slide->SetActive(walked == 0);
            }
        }
        ++walked;
    }
    if (walked == 0) {
        if (SecondView) {
            // With no slides at all the second view is made transparent, and a toast tells the
            // visitor why.
            SecondView->GetOrAddComponent<platform::OpacityGroup>()->SetAlpha(0);
        }
        if (Toaster* toast = Toast.Get()) {
            toast->Show(Text("ov_no_data"), false);
        }
    } else if (walked == 1) {
        if (Slider* categories = SecondViewCategorySlider.Get()) {
            // With a single category the buttons for moving between categories would lead nowhere.
            categories->ForceDisableButtons();
        }
    }
    ShowNoProjectsNote(walked == 0);
}

// Called from Start once the chooser is built. It connects the button and the category carousel,
// collects the opacity groups the steps work with, and places the two views according to whether a
// project has been opened before.
void BrandController::StartChooser() {
    if (platform::Button* changer = FirstViewChangerButton.Get()) {
        changerClick_ = changer->AddClickHandler([this] {
            Step = "SHOW_SECOND_VIEW";
            LoadStepData();
        });
    }
    if (platform::Element* view = SecondView.Get()) {
        secondViewGroup_ = WeakOf(view->GetOrAddComponent<platform::OpacityGroup>());
    }
    if (Slider* projects = SecondViewProjectSlider.Get()) {
        projectSliderGroup_ = WeakOf(projects->GetElement().GetOrAddComponent<platform::OpacityGroup>());
        // The resting height is taken once, before a category change can move the carousel.
        // CategoryChanged and ChangeCategorySlidesTo compute their targets from it: at 300 they
        // ask for 280 and 320. Reading the current height each time instead would let the carousel
        // drift.
        SecondViewProjectSliderYPos = projects->GetElement().WorldPosition().Y;
    }
    for (const auto& element : UpdateStartAnimElements) {
        if (element) {
            updateStartAnimGroups_.push_back(WeakOf(element->GetOrAddComponent<platform::OpacityGroup>()));
        }
    }
    for (const auto& element : ProjectChooserButtons) {
        if (element) {
            chooserButtonGroups_.push_back(WeakOf(element->GetOrAddComponent<platform::OpacityGroup>()));
        }
    }
    if (Slider* categories = SecondViewCategorySlider.Get()) {
        categoryChange_ = categories->After([this](int index, platform::Element* slide,
                                                   const Slider::Pages&) { CategoryChanged(index, slide); });
    }
    const bool viewed = AlreadyViewed();
    // A visitor who has opened a project before starts with the project choice, a new one with the
    // introduction. The view starts transparent.
    platform::Element* initial = viewed ? SecondView.Get() : FirstView.Get();
    if (initial) {
        initialViewGroup_ = WeakOf(initial->GetOrAddComponent<platform::OpacityGroup>());
        initialViewGroup_->SetAlpha(0);
        initial->SetActive(true);
    }
    const float width = ScreenWidth();
    if (viewed) {
        if (platform::Element* first = FirstView.Get()) {
            // Two screen widths to the left, so the skipped introduction is well outside the
            // picture.
            first->SetWorldPosition({-2 * width, 0});
        }
        if (platform::Element* second = SecondView.Get()) {
            second->SetActive(false);
        }
    } else if (platform::Element* second = SecondView.Get()) {
        // For a new visitor the second view waits one screen width to the right at its own height,
        // at X 1080 on a screen 1080 wide.
        second->SetWorldPosition({width, second->WorldPosition().Y});
    }
    // FixedUpdate passes the time since this moment to StepAction, so the first step is measured
    // from here and not from the start of the program.
    StartTime = Now();
}

void BrandController::LoadSlideImages() {
    if (MediaAssets.empty()) {
        // Nothing to wait for: go on as when the last picture has arrived.
        StartSequence(SpriteLoaded(SpriteLoaderCallback{}));
        return;
    }
    // The routine is named before the first Load, so that a picture which arrives at once is
    // counted too. SpriteLoaderRoutine turns the name into the call.
    loader_ = std::make_unique<SpriteLoader>(*this);
    loader_->OnComplete("SpriteLoaded");
    for (const auto& [image, path] : MediaAssets) {
        if (platform::Element* element = image.Get()) {
            loader_->Load(element, path, 130, true);
        } else {
            // An element that has gone away is reported as an empty result. Otherwise LoadedAssets
            // could not reach the size of the queue and the loading step would not end.
            StartSequence(SpriteLoaded(SpriteLoaderCallback{}));
        }
    }
}

// The loader knows its routine by name only. A name other than "SpriteLoaded" gives an empty
// sequence.
platform::Sequence BrandController::SpriteLoaderRoutine(const std::string& method,
                                                        SpriteLoaderCallback result) {
    if (method == "SpriteLoaded") {
        return SpriteLoaded(std::move(result));
    }
    return {};
}

// Runs once for each queued picture and takes the result by value, because a coroutine can outlive
// the caller's object. A result without a picture skips the dressing but is still counted, so one
// bad file does not hold up the start screen.
platform::Sequence BrandController::SpriteLoaded(SpriteLoaderCallback Result) {
    if (platform::Element* element = Result.Object.Get(); element && Result.Texture) {
        CoverParent(*element, *Result.Texture);
        // The slides' picture elements stay clear until their picture has arrived.
        if (auto* image = element->GetComponent<platform::Image>()) {
            image->SetColor(platform::Color::White());
        }
    }
    ++LoadedAssets;
    // With six queued pictures, calls one to five stop here and the sixth goes on. With an empty
    // queue LoadSlideImages makes a single call; the lower bound of 1 lets that one through.
    if (LoadedAssets < std::max<int>(1, static_cast<int>(MediaAssets.size()))) {
        co_return;
    }
    co_await platform::WaitSeconds(1);
    // Step and StartTime change together, so that StepAction sees the new step with its time
    // starting near zero.
    Step = "APP_LOADED";
    StartTime = Now();
}

// Sets both carousels to a given state, whatever they were in. ToggleChooserSliders instead flips
// each one, so the two must not be exchanged.
void BrandController::SetChooserSlidersAvailable(bool available) {
    for (Slider* slider : {SecondViewCategorySlider.Get(), SecondViewProjectSlider.Get()}) {
        if (!slider) {
            continue;
        }
        if (!available) {
            // Switching a carousel off settles it; it is to stay on the page it shows.
            slider->SetForceSliderToThisIndex(slider->GetSlideIndex());
        }
        slider->SetAvailabilityTo(available, false);
    }
}

void BrandController::ToggleChooserSliders() {
    for (Slider* slider : {SecondViewCategorySlider.Get(), SecondViewProjectSlider.Get()}) {
        if (!slider) {
            continue;
        }
        // Only a carousel that is about to be switched off is pinned to its current page; one that
        // is being switched on has nothing to hold. Two calls in a row bring back the starting
        // state.
        if (slider->IsEnabled()) {
            slider->SetForceSliderToThisIndex(slider->GetSlideIndex());
        }
        slider->ToggleAvailability();
    }
}

// The text is set on hiding as well, so the note is ready in the right language when it is next
// shown.
void BrandController::ShowNoProjectsNote(bool show) {
    if (platform::Element* note = NoProjects.Get()) {
        note->SetActive(show);
        if (platform::Text* text = TextIn(note)) {
            text->SetText(Text("ov_no_data"));
        }
    }
}

// First half of a category change: remember the chosen label, lock the carousels and fade out the
// old slides. ChangeCategorySlidesTo is the second half and unlocks them.
void BrandController::CategoryChanged(int index, platform::Element* slide) {
    CategoryIndex = index;
    if (platform::Text* text = TextIn(slide)) {
        SelectedCategoryName = text->GetText();
    }
    // Both carousels stay off during the swap, so that a drag cannot start another change while
    // the slides are being exchanged.
    SetChooserSlidersAvailable(false);
    AnimHelper* anim = Anim.Get();
    Slider* projects = SecondViewProjectSlider.Get();
    // Without an animator or a project carousel there is nothing to fade, so the swap is done at
    // once.
    if (!anim || !projects) {
        ChangeCategorySlidesTo();
        return;
    }
    for (const auto& button : ProjectChooserButtons) {
        if (button) {
            anim->Get(button.Get()).Alpha(0, false).Run(0);
        }
    }
    anim->Get(&projects->GetElement())
        .GoTo(KeepCoordinate, SecondViewProjectSliderYPos - 20, 0, false)
        .Alpha(0, false)
        .After([this](platform::Element*) { ChangeCategorySlidesTo(); })
        .Run(0);
}

// Switches slides on by comparing the type's name with the chosen label, restarts the carousel on
// the new set and brings it back into view.
void BrandController::ChangeCategorySlidesTo() {
    bool shown = false;
    for (const auto& [typeId, name] : TypeList) {
        auto list = std::find_if(SlidesWithTypes.begin(), SlidesWithTypes.end(),
                                 [&, id = typeId](const auto& entry) { return entry.first == id; });
        if (list == SlidesWithTypes.end()) {
            continue;
        }
        for (const auto& slide : list->second) {
            if (slide) {
                // The comparison is by name and not by id, so two types with the same displayed
                // name would show their slides together under either category.
                slide->SetActive(name == SelectedCategoryName);
                // Becomes true only when a slide that still exists is switched on; a category with
                // no living slides counts as empty.
                shown = shown || name == SelectedCategoryName;
            }
        }
    }
    Slider* projects = SecondViewProjectSlider.Get();
    if (projects) {
        // Has to come after the slides have been switched on and off, so that the carousel is set
        // up with the new selection.
        projects->Initialize(true, false);
        // The first drag after a new set of slides counts (an initialization alone would send it to
        // the first slide).
        projects->SetForceSliderToThisIndex(-1);
        if (!shown && projects->CircleContainer) {
            // No slides: the dots of the type shown before go too.
            projects->CircleContainer->DestroyChildren();
        }
    }
    ShowNoProjectsNote(!shown);
    AnimHelper* anim = Anim.Get();
    for (const auto& button : ProjectChooserButtons) {
        // CategoryChanged faded out all the chooser buttons, but here only the page numbers come
        // back, and only when there are slides to number.
        if (anim && button && button->Name() == "PlaceChooserNumbers" && shown) {
            anim->Get(button.Get()).Alpha(1, false).Run(0);
        }
    }
    // The end of the change, reached through the animation or directly. It must run on both paths,
    // as it switches on the carousels that CategoryChanged locked.
    auto done = [this](platform::Element*) {
        SetChooserSlidersAvailable(true);
        // An X above 0 means the second view still stands to the right of its place, so a
        // returning visitor has it brought in now.
        if (AlreadyViewed() && SecondView && SecondView->WorldPosition().X > 0) {
            Step = "SHOW_SECOND_VIEW";
            LoadStepData();
        }
    };
    if (!anim || !projects) {
        // No animation will call this back, so it is called here.
        done(nullptr);
        return;
    }
    anim->Get(&projects->GetElement())
        .GoTo(KeepCoordinate, SecondViewProjectSliderYPos + 20, 0, false)
        .Alpha(1, false)
        .After(done)
        .Run(0);
}

// The same button has two meanings. With no update running it opens the project. During one it
// confirms the download, but only after UpdaterResultHandler has put the question and set
// UpdateStartAllowed; earlier presses do nothing.
void BrandController::SlideButtonAction(platform::Element* slide, int projectId) {
    if (!UpdateInProgress) {
        // Stored before OpenProject, since the update question is later written into the selected
        // slide.
        SelectedSlide = slide ? slide->Weak() : platform::WeakRef<platform::Element>();
        OpenProject(projectId);
    } else if (UpdateStartAllowed && Step != "RESTORE_UI") {
        Step = "DOWNLOAD_PROGRESS";
        LoadStepData();
    }
}

// Moves to the restoring step. While Step keeps that value, UpdaterResultHandler drops answers
// that still come in, so a late result does not undo the cancel.
void BrandController::CancelAction() {
    if (UpdateInProgress) {
        Step = "RESTORE_UI";
        LoadStepData();
    }
}

// Locks the carousels, resets the update flags, prepares the views and asks the updater for the
// version. The answers arrive later in UpdaterResultHandler.
void BrandController::OpenProject(int id) {
    if (UpdateInProgress) {
        if (Toaster* toast = Toast.Get()) {
            toast->Show(Text("ov_download_in_progress"), false);
        }
        return;
    }
    ToggleChooserSliders();
    // Cleared before the new check, because a flag left over from an earlier cancel would make
    // UpdaterResultHandler ignore the answers to this one.
    UpdateProcessCancelled = false;
    UpdateInProgress = true;
    UpdateStartAllowed = false;
    Step = "PREPARE_VIEWS_FOR_LATER_ACTION";
    LoadStepData();
    SelectedProject = db->GetProject(id);
    if (SelectedProject) {
        // The name is the one Awake registered, and it has to be given before the check starts so
        // that the answer finds its handler.
        updater->Setup(*SelectedProject, "UpdaterResultHandler");
        updater->VersionCheck();
    }
    // From here the back key cancels the update instead of leaving the app.
    StackStep = 2;
}

// Turns the updater's answers into steps. The first entry of the result is the code; later entries
// carry details such as the name and size, the version or the error. It can run several times for
// one project, for example first with the question and then with "OK".
platform::Sequence BrandController::UpdaterResultHandler(Result Res) {
    // An answer that arrives after a cancel is dropped, as it would otherwise replace the
    // restoring step.
    if (Step == "RESTORE_UI" || UpdateProcessCancelled) {
        co_return;
    }
    const std::string code = Res.empty() ? std::string() : Res[0];
    auto restoreWith = [this](const char* key) {
        // A null key restores the screen without a message, as for an unknown code.
        if (Toaster* toast = Toast.Get(); toast && key) {
            toast->Show(Text(key), true);
        }
        Step = "RESTORE_UI";
        LoadStepData();
    };
    if (code == "UPDATE_NEEDED") {
        Step = "SHOW_LOADING";
        LoadStepData();
    } else if (code == "REQUEST_MANUAL_DOWNLOAD_START") {
        Step = "REQUEST_MANUAL_DOWNLOAD_START";
        LoadStepData();
        std::string question = Text("ov_download_info");
        auto replace = [&question](const std::string& from, const std::string& to) {
            // Replaces the first occurrence only and leaves a text without the placeholder as it
            // is. "{NAME}: {SIZE}" with "Rome" and "12 MB" becomes "Rome: 12 MB" and is then shown
            // in capitals.
            if (auto at = question.find(from); at != std::string::npos) {
                question.replace(at, from.size(), to);
            }
        };
        replace("{NAME}", Res.size() > 1 ? Res[1] : "");
        replace("{SIZE}", Res.size() > 2 ? Res[2] : "");
        if (platform::Text* text = TextIn(Parts(SelectedSlide.Get()).Question)) {
            text->SetText(platform::UpperLetters(question));
        }
        // Set after the question is in place, so that a press on the slide's button from now on
        // means consent to the download.
        UpdateStartAllowed = true;
    } else if (code == "OK") {
        int version = 0;
        try {
            // A missing, non-numeric or too large version becomes 0 and is then not stored, which
            // leaves the installed version recorded earlier unchanged.
            version = Res.size() > 1 ? std::stoi(Res[1]) : 0;
        } catch (const std::exception&) {
            version = 0;
        }
        if (version > 0 && SelectedProject) {
            auto& prefs = platform::Platform::Current().Prefs();
            prefs.SetInt(InstalledVersionKey(*SelectedProject), version);
            prefs.Save();
        }
        co_await platform::WaitSeconds(0.5);
        // A cancel during the wait wins over the result.
        if (Step == "RESTORE_UI" || UpdateProcessCancelled) {
            co_return;
        }
        // The time is restarted with the step, so the half second waited above is not counted in
        // it.
        Step = "OK";
        StartTime = Now();
    } else if (code == "NO_INTERNET") {
        restoreWith("ov_download_no_internet");
    } else if (code == "NOT_ENOUGH_SPACE" ||
               (code == "INTERNAL_ERROR" && Res.size() > 1 && Res[1] == VersionUpdater::NotEnoughSpace)) {
        restoreWith("ov_download_not_enough_space");
    } else if (code == "INTERNAL_ERROR") {
        restoreWith("ov_download_internal_error");
    } else {
        restoreWith(nullptr);
    }
}

// StackStep tells how deep the visitor is. At 2 a running update is cancelled, and without one the
// key does nothing. At 1 a new visitor goes back to the introduction, while a returning one leaves
// the app, as does anyone at 0.
void BrandController::OnBackKey() {
    if (StackStep == 2) {
        if (UpdateInProgress) {
            updater->StopRequest();
            // Set beside the step because UpdaterResultHandler checks both: the flag still blocks
            // late answers after Step has moved on, until OpenProject clears it.
            UpdateProcessCancelled = true;
            Step = "RESTORE_UI";
            LoadStepData();
        }
    } else if (StackStep == 1 && !AlreadyViewed()) {
        Step = "SHOW_FIRST_VIEW";
        LoadStepData();
    } else if (StackStep == 1 || StackStep == 0) {
        ExitApp::Run();
    }
}

} // namespace guide
