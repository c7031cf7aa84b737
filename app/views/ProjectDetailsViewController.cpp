#include "app/views/ProjectDetailsViewController.h"

#include "app/data/ContentDatabase.h"
#include "app/media/DescriptionLayout.h"
#include "app/media/ParseHTML.h"
#include "app/media/ProjectPicturePath.h"
#include "app/media/SpriteLoader.h"
#include "app/project/History.h"
#include "app/settings/AppSettings.h"
#include "app/views/ProjectBaseController.h"
#include "app/views/ProjectDetailsTexts.h"
#include "app/views/ProjectHomeViewController.h"
#include "app/widgets/AnimHelper.h"
#include "app/widgets/OpacityFader.h"
#include "app/widgets/Slider2.h"
#include "app/widgets/ThemeColors.h"
#include "platform/core/FailureText.h"
#include "platform/core/Log.h"
#include "platform/core/Platform.h"
#include "platform/core/TextHelpers.h"
#include "platform/scene/TemplateLibrary.h"
#include "platform/ui/LayoutElement.h"
#include "platform/ui/LayoutRebuilder.h"
#include "platform/ui/OpacityGroup.h"
#include "platform/ui/Text.h"

#include <algorithm>
#include <cmath>

namespace guide {

namespace {

constexpr const char* PoiModule = "POI";

enum HeaderPart : size_t {
    PictureFrame = 0,
    HeaderBand = 1,
    NameText = 2,
    NumberText = 3,
    HeaderFavorite = 4,
    HeaderVisited = 5,
    HeaderAudioText = 6,
    HeaderAudioIcon = 7
};
enum FooterBarPart : size_t {
    PositionText = 0,
    FooterFavorite = 1,
    FooterVisited = 2,
    FooterAudioText = 3,
    FooterAudioIcon = 4,
    FooterBand = 5
};

// Header geometry below the picture (layout units from the header's top).
constexpr float PictureHeight = 264;
constexpr float NoPictureHeight = 120;
constexpr float TitleGap = 18;
constexpr float NameLeft = 76;
constexpr float SideMargin = 16;
constexpr float RowGap = 6;
constexpr float RowHeight = 44;
constexpr float HeaderBottomGap = 8;
constexpr float LastChildMinHeight = 50;
constexpr float SpacerTextSize = 6;
constexpr double LayoutWaitLimitSeconds = 30;

platform::Button* ButtonOf(platform::Element* element) {
    return element ? element->GetComponent<platform::Button>() : nullptr;
}

platform::Text* TextOf(platform::Element* element) {
    return element ? element->GetComponentInChildren<platform::Text>(platform::IncludeInactive::Yes) : nullptr;
}

void Paint(platform::Element* element, platform::Color color) {
    if (element == nullptr) {
        return;
    }
    if (auto* image = element->GetComponent<platform::Image>()) {
        // The template's own opacity stays: a band painted over a picture keeps its fade.
        image->SetColor(color.WithAlpha(image->GetColor().A));
    } else if (auto* text = element->GetComponent<platform::Text>()) {
        text->SetColor(color);
    }
}

void SetShown(platform::Element* element, bool shown, float alpha = 1) {
    if (element == nullptr) {
        return;
    }
    element->SetActive(shown);
    auto& group = OpacityFader::GroupOf(*element);
    group.SetAlpha(shown ? alpha : 0);
    group.SetInteractable(shown);
    group.SetBlocksRaycasts(shown);
}

void LayOutNow(platform::Element* element) {
    if (element != nullptr) {
        platform::LayoutRebuilder::ForceRebuildLayoutImmediate(*element);
    }
}

bool HasVideo(const POIDataRow& poi) {
    return !platform::IsBlank(poi.Video);
}

// The gallery's pictures that lie in the project's folder, each with its caption; the others are
// left out and logged with the row id.
struct Gallery {
    std::vector<std::string> Files;
    std::vector<std::string> Texts;
};

Gallery GalleryOf(const POIDataRow& poi, const ProjectData* project) {
    Gallery gallery;
    if (poi.MediaFiles.empty() || (poi.MediaFiles.size() == 1 && poi.MediaFiles[0].empty())) {
        return gallery;
    }
    for (size_t i = 0; i < poi.MediaFiles.size(); ++i) {
        const std::string& file = poi.MediaFiles[i];
        try {
            ProjectPicturePath(file, project);
        } catch (const std::exception& e) {
            platform::Log::Warning("POI gallery picture left out (POI Id: " + std::to_string(poi.Id) +
                                   "): " + e.what());
            continue;
        }
        gallery.Files.push_back(file);
        gallery.Texts.push_back(i < poi.MediaFilesTexts.size() ? poi.MediaFilesTexts[i] : std::string());
    }
    return gallery;
}

// The description with, in a single project, the children's names as headings and their texts.
std::string PageText(const POIDataRow& poi, bool singleProject) {
    std::string text = poi.Description;
    if (!text.empty()) {
        text += "\n";
    }
    if (singleProject && poi.HasChildren()) {
        for (const auto& child : *poi.Childrens) {
            if (child) {
                text += "<h1 title='" + child->Name + "'>" + child->Description + "\n";
            }
        }
    }
    return text;
}

} // namespace

ProjectDetailsViewController::ProjectDetailsViewController() = default;
ProjectDetailsViewController::~ProjectDetailsViewController() = default;

void ProjectDetailsViewController::DeclareProperties(platform::PropertyList<ProjectDetailsViewController>& list) {
    list.Property("DetailsView", &ProjectDetailsViewController::DetailsView);
    list.Property("DetailsViewScrollAreaRect", &ProjectDetailsViewController::DetailsViewScrollAreaRect);
    list.Property("DetailsViewHeader", &ProjectDetailsViewController::DetailsViewHeader);
    list.Property("DetailsViewBody", &ProjectDetailsViewController::DetailsViewBody);
    list.Property("DetailsViewFooter", &ProjectDetailsViewController::DetailsViewFooter);
    list.Property("DetailsLoader", &ProjectDetailsViewController::DetailsLoader);
}

void ProjectDetailsViewController::Awake() {
    platform::Element* parent = GetElement().Parent();
    BaseController = parent ? parent->GetComponent<ProjectBaseController>() : nullptr;
    if (BaseController != nullptr) {
        BaseController->DetailsViewController = this;
    }
    pictureLoader_ = std::make_unique<SpriteLoader>(*this);
}

void ProjectDetailsViewController::Start() {
    GetElement().SetActive(false);
}

// Header, body and footer parts by their child positions.
platform::Element* ProjectDetailsViewController::HeaderChild(size_t index) const {
    return DetailsViewHeader.Get() ? DetailsViewHeader->Child(index) : nullptr;
}

platform::Element* ProjectDetailsViewController::FooterBarChild(size_t index) const {
    platform::Element* bar = DetailsViewFooter.Get() ? DetailsViewFooter->Child(0) : nullptr;
    return bar ? bar->Child(index) : nullptr;
}

platform::Element* ProjectDetailsViewController::MapButton() const {
    return DetailsViewFooter.Get() ? DetailsViewFooter->Child(1) : nullptr;
}

platform::Element* ProjectDetailsViewController::Container() const {
    return DetailsViewBody.Get() ? DetailsViewBody->Child(0) : nullptr;
}

platform::Element* ProjectDetailsViewController::HeaderPicture() const {
    platform::Element* frame = HeaderChild(PictureFrame);
    return frame ? frame->Child(0) : nullptr;
}

platform::Element* ProjectDetailsViewController::PageContent() const {
    return DetailsView.Get() ? DetailsView->Child(0) : nullptr;
}

void ProjectDetailsViewController::Update() {
    platform::Image* spinner = DetailsLoader.Get();
    if (spinner == nullptr || !spinner->GetElement().ActiveInHierarchy()) {
        return;
    }
    const float step = static_cast<float>(platform::Platform::Current().Loop().DeltaTime());
    float amount = spinner->FillAmount() + (spinnerGrowing_ ? step : -step);
    if (amount >= 1) {
        amount = 1;
        spinnerGrowing_ = false;
    } else if (amount <= 0) {
        amount = 0;
        spinnerGrowing_ = true;
    }
    spinner->SetFillAmount(amount);
}

void ProjectDetailsViewController::OnTranslate(const Translations& Trans) {
    if (platform::Text* label = TextOf(MapButton())) {
        label->SetText(platform::UpperLetters(Trans.Get("map")));
    }
}

void ProjectDetailsViewController::InitializeView() {
    DetailsViewSizeFixer(nullptr);
}

void ProjectDetailsViewController::DetailsViewSizeFixer(platform::Element* viewport) {
    platform::Element* header = DetailsViewHeader.Get();
    if (viewport == nullptr && header != nullptr && header->Parent() != nullptr) {
        viewport = header->Parent()->Parent();
    }
    if (viewport == nullptr) {
        return;
    }
    const float W = viewport->Width();
    for (platform::Element* part : {header, DetailsViewBody.Get(), DetailsViewFooter.Get()}) {
        if (auto* layout = part ? part->GetComponent<platform::LayoutElement>() : nullptr) {
            layout->SetMinWidth(W);
            layout->SetPreferredWidth(W);
        }
    }
    for (platform::Element* part : {header ? header->Parent() : nullptr, header, HeaderChild(PictureFrame),
                                    HeaderPicture(), DetailsViewBody.Get(), Container(), DetailsViewFooter.Get()}) {
        if (part != nullptr) {
            part->SetWidth(W);
        }
    }
    if (platform::Element* band = HeaderChild(HeaderBand)) {
        const platform::Element* frame = HeaderChild(PictureFrame);
        band->SetSize({W, frame ? frame->Height() : band->Height()});
    }
}

platform::Sequence ProjectDetailsViewController::LoadPOIDetails(const POIDataRow& POI, int Index, bool QRUsed,
                                                                 bool NumberUsed, bool BeaconUsed,
                                                                 Callback callback) {
    // The row is copied here: the sequence may run after the caller's row is gone.
    return RunOnShell(BuildPage(POI, Index, StatFlags{QRUsed, NumberUsed, BeaconUsed}, std::move(callback), false));
}

platform::Sequence ProjectDetailsViewController::RunOnShell(platform::Sequence build) {
    // The build runs on the navigation controller, which lives as long as the scene: a caller
    // that closes itself once the page is asked for (the keypad, the QR reader) would otherwise
    // stop the build halfway and leave the history locked. The caller's sequence only waits.
    ProjectBaseController* base = BaseController;
    if (base == nullptr) {
        platform::Log::Error("ProjectDetailsViewController.LoadPOIDetails: the page has no navigation controller");
        co_return;
    }
    const platform::SequenceHandle handle = base->StartSequence(std::move(build));
    const auto shell = platform::Component::WeakOf(base);
    auto built = platform::WaitUntil([shell, handle] {
        const ProjectBaseController* b = shell.Get();
        return b == nullptr || !b->IsSequenceRunning(handle);
    });
    co_await built;
}

platform::Sequence ProjectDetailsViewController::BuildPage(POIDataRow POI, int Index, StatFlags flags,
                                                           Callback callback, bool lockHeld) {
    ProjectBaseController* base = BaseController;
    platform::Element* view = DetailsView.Get();
    if (base == nullptr || base->history == nullptr || view == nullptr) {
        platform::Log::Error("ProjectDetailsViewController.LoadPOIDetails: the page or its shell is missing");
        co_return;
    }
    History& history = *base->history;
    if (!lockHeld && history.isLocked()) {
        co_return;
    }
    history.lockIt(false);
    const auto self = platform::Component::WeakOf(this);
    const int generation = ++generation_;
    layoutFinished_ = false;
    shownPOI_ = POI;

    // The page fades in over whatever shows, with the spinner, while it is built.
    view->SetActive(true);
    if (Index < 1) {
        Index = 1;
    }
    if (platform::Element* content = PageContent()) {
        auto& group = OpacityFader::GroupOf(*content);
        group.SetAlpha(0);
        group.SetInteractable(false);
        group.SetBlocksRaycasts(false);
    }
    if (platform::Image* spinner = DetailsLoader.Get()) {
        spinner->GetElement().SetActive(true);
        OpacityFader::GroupOf(spinner->GetElement()).SetAlpha(1);
    }
    if (auto* background = view->GetComponent<platform::Image>()) {
        background->SetColor(AppSettings::Instance().ProjectBackgroundColor);
    }
    OpacityFader::Fade(*view, 0, 1, FadeSeconds);

    if (platform::Image* headerImage = base->HeaderBackgroundImage.Get(); headerImage && base->Anim) {
        base->Anim->Get(&headerImage->GetElement()).Alpha(0, true).Run(0);
    }
    if (platform::Element* frame = HeaderChild(PictureFrame)) {
        if (auto* image = frame->GetComponent<platform::Image>()) {
            image->SetPicture(nullptr);
        }
    }
    if (platform::ScrollRect* scroll = DetailsViewScrollAreaRect.Get()) {
        scroll->StopMovement();
        scroll->SetVerticalNormalizedPosition(1);
    }
    auto endOfFrame = platform::EndOfFrame();
    co_await endOfFrame;
    if (!self || generation != generation_) {
        co_return;
    }

    favorited_ = false;
    watched_ = false;
    if (base->DB) {
        try {
            favorited_ = base->DB->VisitorFavoritedThis(PoiModule, POI.Id);
            watched_ = base->DB->VisitorSawThis(PoiModule, POI.Id);
        } catch (const std::exception& e) {
            UIBase::Log("ProjectDetailsViewController: the marks could not be read", &e, true);
        }
    }
    FillHeader(POI);
    DetailsViewSizeFixer(DetailsViewHeader.Get() && DetailsViewHeader->Parent()
                             ? DetailsViewHeader->Parent()->Parent()
                             : nullptr);
    ArrangeHeader(!POI.Image.empty());

    // The body is emptied; destroyed elements go at the end of the frame.
    if (ParseHtmlInstance) {
        ParseHtmlInstance->stop();
        ParseHtmlInstance.reset();
    }
    platform::Element* container = Container();
    if (container == nullptr) {
        platform::Log::Error("ProjectDetailsViewController.LoadPOIDetails: the body has no container");
        history.unlockIt();
        co_return;
    }
    container->DestroyChildren();
    const double clearUntil = platform::Platform::Current().Loop().Time() + ContainerClearLimitSeconds;
    auto cleared = platform::WaitUntil([self, clearUntil] {
        auto* page = self.Get();
        platform::Element* c = page ? page->Container() : nullptr;
        return c == nullptr || c->ChildCount() == 0 ||
               platform::Platform::Current().Loop().Time() >= clearUntil;
    });
    co_await cleared;
    if (!self || generation != generation_ || Container() == nullptr) {
        co_return;
    }
    container = Container();
    const platform::Element* bodyParent = DetailsViewBody->Parent();
    const float pictureWidth = (bodyParent ? bodyParent->Width() : container->Width()) - 30;
    const ProjectData* project = base->SelectedProject ? &*base->SelectedProject : nullptr;
    const Gallery gallery = GalleryOf(POI, project);
    const bool singleProject = base->Groups.size() == 1 && base->Categories.size() == 1;

    try {
        DescriptionLayoutOptions options;
        options.BottomSpaceNeeded = !HasVideo(POI) && gallery.Files.empty();
        options.RuleColor = base->SecondaryColor;
        options.MaxImageWidth = pictureWidth;
        if (project != nullptr) {
            options.Project = *project;
        }
        options.RowId = POI.Id;
        options.OnFinish = [self, generation](platform::Element*) {
            if (auto* page = self.Get(); page && page->generation_ == generation) {
                page->layoutFinished_ = true;
            }
        };
        ParseHtmlInstance = LayOutDescription(*this, *container, PageText(POI, singleProject), std::move(options));
    } catch (const std::exception& e) {
        UIBase::Log("ProjectHomeController details content load failed", &e, true);
    }
    if (!ParseHtmlInstance) {
        layoutFinished_ = true; // nothing to wait for: the page goes on without its text
    }

    FillFooter(POI, Index);

    if (base->QRView.Get() && base->QRView->ActiveInHierarchy()) {
        if (platform::Button* qr = base->QRButton.Get()) {
            qr->Click(); // a page opened over the reader closes it
        }
    }

    if (!POI.Image.empty()) {
        std::string path = POI.Image;
        if (const size_t at = path.find("_thumbnail"); at != std::string::npos) {
            path.erase(at, std::string("_thumbnail").size());
        }
        try {
            const std::string file = ProjectPicturePath(path, project);
            pictureLoader_->OnElementLoadFinished([self, generation](platform::Element*, const platform::PicturePtr&) {
                if (auto* page = self.Get(); page && page->generation_ == generation) {
                    page->FitHeaderPicture();
                }
            });
            pictureLoader_->Load(HeaderPicture(), file, 0, false);
        } catch (const std::exception& e) {
            platform::Log::Error("LoadPOIDetails image load error: " + std::string(e.what()) + " (POI Id: " +
                                 std::to_string(POI.Id) + ", " + platform::StackTrace(e) + ")");
        }
    }

    base->SelectedPOI = POI.Id;
    if (base->DB && project != nullptr) {
        try {
            if (base->OpenedPOIStatId > 0) {
                // A page opened over another (from the audio window or the keypad): the visit of
                // the one it replaces ends here rather than staying open for ever.
                base->DB->EndStat(base->OpenedPOIStatId, this);
                base->OpenedPOIStatId = 0;
            }
            base->OpenedPOIStatId = base->DB->StartStat(PoiModule, POI.Id, project->Id, project->VersionCode,
                                                        flags.QR, flags.Number, flags.Beacon);
        } catch (const std::exception& e) {
            UIBase::Log("ProjectDetailsViewController: the visit could not be recorded", &e, true);
        }
    }
    LayOutNow(view);

    // The layout reports when its last picture is in place; one that never reports (its text
    // element could not be copied) must not keep the history locked.
    const double layoutUntil = platform::Platform::Current().Loop().Time() + LayoutWaitLimitSeconds;
    auto laidOut = platform::WaitUntil([self, layoutUntil] {
        auto* page = self.Get();
        return page == nullptr || page->layoutFinished_ ||
               platform::Platform::Current().Loop().Time() >= layoutUntil;
    });
    co_await laidOut;
    if (!self || generation != generation_) {
        co_return;
    }
    if (!layoutFinished_) {
        platform::Log::Error("ProjectDetailsViewController: the description of POI " + std::to_string(POI.Id) +
                             " did not finish its layout; the page is shown without the rest");
    }
    co_await DetailsViewFinalizer(POI, Container(), Index, std::move(callback));
}

void ProjectDetailsViewController::FillHeader(const POIDataRow& POI) {
    ProjectBaseController& base = *BaseController;
    const platform::Color ink = TextColorOn(AppSettings::Instance().ProjectBackgroundColor);
    if (platform::Text* name = TextOf(HeaderChild(NameText))) {
        name->SetText(POI.Name);
        name->SetColor(ink);
    }
    if (platform::Text* number = TextOf(HeaderChild(NumberText))) {
        number->SetText(DetailsNumberText(POI.Codename));
        number->SetColor(base.SecondaryColor);
    }
    Paint(HeaderChild(HeaderBand), base.MainColor);
    if (auto* frame = HeaderChild(PictureFrame) ? HeaderChild(PictureFrame)->GetComponent<platform::Image>() : nullptr) {
        const platform::Color background = AppSettings::Instance().ProjectBackgroundColor;
        frame->SetColor(platform::Mix(background, TextColorOn(background), 0.08f));
    }

    const bool audio = !POI.AudioGuideFile.empty();
    platform::Element* icon = HeaderChild(HeaderAudioIcon);
    platform::Element* text = HeaderChild(HeaderAudioText);
    SetShown(icon, audio);
    SetShown(text, audio);
    headerAudioIcon_.Reset();
    headerAudioText_.Reset();
    if (audio) {
        Paint(icon, base.SecondaryColor);
        if (platform::Text* label = TextOf(text)) {
            label->SetText(platform::UpperLetters(base.Trans ? base.Trans->Get("audio_guide") : "audio_guide"));
            label->SetColor(base.SecondaryColor);
        }
        if (platform::Button* button = ButtonOf(icon)) {
            headerAudioIcon_ = button->AddClickHandler([this] { AudioAction(); });
        }
        if (platform::Button* button = ButtonOf(text)) {
            headerAudioText_ = button->AddClickHandler([this] { AudioAction(); });
        }
    }

    platform::Element* favorite = HeaderChild(HeaderFavorite);
    headerFavorite_.Reset();
    if (AppSettings::Instance().FavoritesEnabled) {
        SetShown(favorite, true, favorited_ ? 1 : MarkDimmed);
        Paint(favorite, base.SecondaryColor);
        if (platform::Button* button = ButtonOf(favorite)) {
            headerFavorite_ = button->AddClickHandler([this] { ToggleFavorite(); });
        }
    } else if (favorite != nullptr) {
        favorite->SetActive(false);
    }
    platform::Element* visited = HeaderChild(HeaderVisited);
    SetShown(visited, true, watched_ ? 1 : MarkDimmed);
    Paint(visited, base.SecondaryColor);
    headerVisited_.Reset();
    if (platform::Button* button = ButtonOf(visited)) {
        headerVisited_ = button->AddClickHandler([this] { ToggleWatched(); });
    }
}

void ProjectDetailsViewController::ArrangeHeader(bool hasPicture) {
    platform::Element* header = DetailsViewHeader.Get();
    platform::Element* frame = HeaderChild(PictureFrame);
    if (header == nullptr || frame == nullptr) {
        return;
    }
    const float W = header->Width();
    const float frameHeight = hasPicture ? PictureHeight : NoPictureHeight;
    frame->SetHeight(frameHeight);
    if (platform::Element* picture = HeaderPicture()) {
        picture->SetActive(hasPicture);
        picture->SetSize({W, frameHeight});
        if (!hasPicture) {
            if (auto* image = picture->GetComponent<platform::Image>()) {
                image->SetPicture(nullptr); // no picture of an earlier POI on this one's page
            }
        }
    }
    if (platform::Element* band = HeaderChild(HeaderBand)) {
        band->SetSize({W, frameHeight});
    }
    const float titleTop = frameHeight + TitleGap;
    float textBottom = titleTop;
    if (platform::Element* name = HeaderChild(NameText)) {
        name->SetAnchoredPosition({NameLeft, -titleTop - 4});
        name->SetWidth(W - NameLeft - SideMargin);
        const platform::Text* text = TextOf(name);
        const float height = std::max(text ? text->PreferredHeight() : 0.f, 24.f);
        name->SetHeight(height);
        textBottom = std::max(textBottom, titleTop + 4 + height);
    }
    if (platform::Element* number = HeaderChild(NumberText)) {
        number->SetAnchoredPosition({SideMargin, -titleTop});
        const platform::Text* text = TextOf(number);
        const float height = text ? text->PreferredHeight() : number->Height();
        number->SetHeight(height);
        textBottom = std::max(textBottom, titleTop + height);
    }
    const float rowTop = textBottom + RowGap;
    for (size_t part : {HeaderFavorite, HeaderVisited, HeaderAudioText, HeaderAudioIcon}) {
        if (platform::Element* element = HeaderChild(part)) {
            element->SetAnchoredPosition({element->AnchoredPosition().X, -rowTop});
        }
    }
    const float height = rowTop + RowHeight + HeaderBottomGap;
    header->SetHeight(height);
    if (auto* layout = header->GetComponent<platform::LayoutElement>()) {
        layout->SetPreferredHeight(height);
    }
}

void ProjectDetailsViewController::FillFooter(const POIDataRow& POI, int Index) {
    ProjectBaseController& base = *BaseController;
    const platform::Color background = AppSettings::Instance().ProjectBackgroundColor;
    if (platform::Element* bar = DetailsViewFooter.Get() ? DetailsViewFooter->Child(0) : nullptr) {
        if (auto* image = bar->GetComponent<platform::Image>()) {
            image->SetColor(platform::Mix(background, TextColorOn(background), 0.07f));
        }
    }
    if (platform::Text* position = TextOf(FooterBarChild(PositionText))) {
        position->SetText(DetailsPositionText(Index));
        position->SetColor(base.SecondaryColor);
    }
    platform::Element* favorite = FooterBarChild(FooterFavorite);
    footerFavorite_.Reset();
    if (AppSettings::Instance().FavoritesEnabled) {
        SetShown(favorite, true, favorited_ ? 1 : MarkDimmed);
        Paint(favorite, base.MainColor);
        if (platform::Button* button = ButtonOf(favorite)) {
            footerFavorite_ = button->AddClickHandler([this] { PressHeader(HeaderFavorite); });
        }
    } else if (favorite != nullptr) {
        favorite->SetActive(false);
    }
    platform::Element* visited = FooterBarChild(FooterVisited);
    SetShown(visited, true, watched_ ? 1 : MarkDimmed);
    Paint(visited, base.MainColor);
    footerVisited_.Reset();
    if (platform::Button* button = ButtonOf(visited)) {
        footerVisited_ = button->AddClickHandler([this] { PressHeader(HeaderVisited); });
    }

    const bool audio = !POI.AudioGuideFile.empty();
    platform::Element* text = FooterBarChild(FooterAudioText);
    platform::Element* icon = FooterBarChild(FooterAudioIcon);
    footerAudioText_.Reset();
    footerAudioIcon_.Reset();
    for (platform::Element* part : {text, icon}) {
        if (part != nullptr) {
            part->SetActive(audio);
        }
    }
    if (audio) {
        if (platform::Text* label = TextOf(text)) {
            label->SetText(platform::UpperLetters(base.Trans ? base.Trans->Get("audio_guide") : "audio_guide"));
            label->SetColor(base.SecondaryColor);
        }
        Paint(icon, base.SecondaryColor);
        if (platform::Button* button = ButtonOf(text)) {
            footerAudioText_ = button->AddClickHandler([this] { PressHeader(HeaderAudioIcon); });
        }
        if (platform::Button* button = ButtonOf(icon)) {
            footerAudioIcon_ = button->AddClickHandler([this] { PressHeader(HeaderAudioIcon); });
        }
    }
    Paint(FooterBarChild(FooterBand), base.SecondaryColor);

    platform::Element* map = MapButton();
    mapClick_.Reset();
    if (map != nullptr) {
        Paint(map, base.MainColor);
        if (platform::Text* label = TextOf(map)) {
            label->SetText(platform::UpperLetters(base.Trans ? base.Trans->Get("map") : "map"));
            label->SetColor(TextColorOn(base.MainColor));
        }
        for (auto* image : map->GetComponentsInChildren<platform::Image>(platform::IncludeInactive::Yes)) {
            if (&image->GetElement() != map) {
                image->SetColor(TextColorOn(base.MainColor));
            }
        }
        if (platform::Button* button = ButtonOf(map)) {
            mapClick_ = button->AddClickHandler([this] {
                if (List.ShowMap) {
                    List.ShowMap(favorited_, watched_);
                } else {
                    platform::Log::Warning("ProjectDetailsViewController: no map view to go back to");
                }
            });
        }
    }
}

void ProjectDetailsViewController::PressHeader(size_t part) {
    if (platform::Button* button = ButtonOf(HeaderChild(part))) {
        button->Click();
    }
}

void ProjectDetailsViewController::AudioAction() {
    if (AudioguideAnimationInProgress || !shownPOI_) {
        return;
    }
    AudioGuideButtonAnimation(HeaderChild(HeaderAudioIcon), HeaderChild(HeaderAudioText));
    if (AudioGuidePlayer) {
        StartSequence(AudioGuidePlayer(&*shownPOI_));
    } else if (BaseController != nullptr) {
        BaseController->OpenAudioGuideWindow();
    }
}

void ProjectDetailsViewController::AudioGuideButtonAnimation(platform::Element* icon, platform::Element* text) {
    AudioguideAnimationInProgress = true;
    const auto self = platform::Component::WeakOf(this);
    if (icon != nullptr) {
        platform::Element* target = icon;
        OpacityFader::FadeTo(*target, MarkDimmed, PressFadeSeconds, 0,
                             [target] { OpacityFader::FadeTo(*target, 1, PressFadeSeconds, PressHoldSeconds); });
    }
    auto done = [self] {
        if (auto* page = self.Get()) {
            page->AudioguideAnimationInProgress = false;
        }
    };
    if (text == nullptr) {
        done();
        return;
    }
    platform::Element* target = text;
    OpacityFader::FadeTo(*target, MarkDimmed, PressFadeSeconds, 0, [target, done] {
        OpacityFader::FadeTo(*target, 1, PressFadeSeconds, PressHoldSeconds, done);
    });
}

void ProjectDetailsViewController::ToggleFavorite() {
    if (!shownPOI_ || BaseController == nullptr || !BaseController->DB) {
        return;
    }
    const auto self = platform::Component::WeakOf(this);
    try {
        BaseController->DB->FavoriteHandler(PoiModule, shownPOI_->Id, shownPOI_->Name, [self](bool favorited) {
            if (auto* page = self.Get()) {
                page->favorited_ = favorited;
                page->FadeMarks(HeaderFavorite, FooterFavorite, favorited);
            }
        });
    } catch (const std::exception& e) {
        UIBase::Log("ProjectDetailsViewController: the favourite mark could not be changed", &e, true);
    }
}

void ProjectDetailsViewController::ToggleWatched() {
    if (!shownPOI_ || BaseController == nullptr || !BaseController->DB) {
        return;
    }
    const auto self = platform::Component::WeakOf(this);
    try {
        BaseController->DB->WatchedHandler(PoiModule, shownPOI_->Id, shownPOI_->Name, [self](bool watched) {
            if (auto* page = self.Get()) {
                page->watched_ = watched;
                page->FadeMarks(HeaderVisited, FooterVisited, watched);
            }
        });
    } catch (const std::exception& e) {
        UIBase::Log("ProjectDetailsViewController: the visited mark could not be changed", &e, true);
    }
}

void ProjectDetailsViewController::FadeMarks(size_t headerPart, size_t footerPart, bool set) {
    AnimHelper* anim = BaseController ? BaseController->Anim : nullptr;
    for (platform::Element* mark : {HeaderChild(headerPart), FooterBarChild(footerPart)}) {
        if (mark == nullptr) {
            continue;
        }
        OpacityFader::GroupOf(*mark); // the helper fades the mark's own group
        if (anim != nullptr) {
            anim->Get(mark).Alpha(set ? 1 : MarkDimmed, false).Run(0);
        } else {
            OpacityFader::GroupOf(*mark).SetAlpha(set ? 1 : MarkDimmed);
        }
    }
}

void ProjectDetailsViewController::AddVideoSlot(const POIDataRow& POI, platform::Element& container) {
    StopSequence(videoPlayerSequence);
    if (platform::Templates::Exists("UIVideoPlayer")) {
        try {
            platform::Templates::Instantiate("UIVideoPlayer", container);
        } catch (const std::exception& e) {
            platform::Log::Error("POI video load failed: " + std::string(e.what()));
        }
        return;
    }
    // Until the player comes, the slot says what is there and takes no taps.
    platform::Element* slot = platform::Templates::Instantiate("DetailsViewRichText", container);
    slot->SetName("DetailsViewRichTextVideo");
    if (platform::Text* text = slot->GetComponent<platform::Text>()) {
        const std::string label = BaseController && BaseController->Trans ? BaseController->Trans->Get("videolink")
                                                                           : "videolink";
        text->SetText(label + " (" + platform::Trim(POI.Video) + ")");
        text->SetAlignment(platform::TextAlignH::Center, platform::TextAlignV::Middle);
        slot->SetSize({container.Width() - 30, text->PreferredHeight() + 16});
    }
    auto& group = OpacityFader::GroupOf(*slot);
    group.SetAlpha(0.45f);
    group.SetInteractable(false);
    group.SetBlocksRaycasts(false);
}

platform::Sequence ProjectDetailsViewController::DetailsViewFinalizer(POIDataRow POI, platform::Element* parent,
                                                                      int Index, Callback callback) {
    ProjectBaseController* base = BaseController;
    platform::Element* view = DetailsView.Get();
    if (base == nullptr || view == nullptr || parent == nullptr) {
        if (base != nullptr && base->history != nullptr) {
            base->history->unlockIt();
        }
        co_return;
    }
    const auto self = platform::Component::WeakOf(this);
    const int generation = generation_;
    auto stillCurrent = [self, generation] {
        auto* page = self.Get();
        return page != nullptr && page->generation_ == generation && page->Container() != nullptr;
    };
    const float w = parent->Width();
    float e = 0;
    const ProjectData* project = base->SelectedProject ? &*base->SelectedProject : nullptr;
    const std::string basePath = AppSettings::Path("", project);
    view->SetActive(true);

    const platform::Color ink = TextColorOn(AppSettings::Instance().ProjectBackgroundColor);
    for (auto* text : parent->GetComponentsInChildren<platform::Text>(platform::IncludeInactive::Yes)) {
        text->SetColor(ink);
    }

    if (HasVideo(POI)) {
        AddVideoSlot(POI, *parent);
        auto videoFrame = platform::EndOfFrame();
        co_await videoFrame;
        if (!stillCurrent()) {
            co_return;
        }
    }

    const Gallery gallery = GalleryOf(POI, project);
    if (!gallery.Files.empty()) {
        try {
            platform::Element* sliderElement = platform::Templates::Instantiate("Slider2ForDetails", *parent);
            sliderElement->SetActive(true);
            sliderElement->SetSize({w - 30, GalleryHeight});
            if (auto* layout = sliderElement->GetComponent<platform::LayoutElement>()) {
                layout->SetPreferredWidth(w - 30);
                layout->SetPreferredHeight(GalleryHeight);
            }
            if (auto* slider = sliderElement->GetComponent<Slider2>()) {
                slider->ShowCircles = true;
                if (project != nullptr && !project->Color.empty()) {
                    slider->Colorize(project->Color);
                }
                // Runs on the slider, so a slider taken away with the page ends its loading too.
                slider->StartSequence(slider->AddMultipleImages(gallery.Files, gallery.Texts, basePath, 0));
            }
        } catch (const std::exception& ex) {
            UIBase::Log("ProjectDetailsViewController: the gallery could not be made", &ex, true);
        }
        e += 30;
        platform::Element* spacer = platform::Templates::Instantiate("DetailsViewRichText", *parent);
        if (platform::Text* text = spacer->GetComponent<platform::Text>()) {
            text->SetText("\n");
            text->SetFontSize(SpacerTextSize);
            spacer->SetSize({w - 30, text->PreferredHeight()});
        }
        auto galleryFrame = platform::EndOfFrame();
        co_await galleryFrame;
        if (!stillCurrent()) {
            co_return;
        }
    }

    actionClick_.Reset();
    if (!POI.Action.empty()) {
        try {
            platform::Element* button = platform::Templates::Instantiate("POIActionButton", *parent);
            button->SetWidth(w - 30);
            if (platform::Element* frame = button->Child(0)) {
                frame->SetWidth(w - 30);
                Paint(frame, base->MainColor);
                if (platform::Text* label = TextOf(frame->Child(1))) {
                    label->SetText(base->Trans ? base->Trans->Get("action_start_game") : "action_start_game");
                    label->SetColor(TextColorOn(base->MainColor));
                }
                if (auto* icon = frame->Child(0) ? frame->Child(0)->GetComponent<platform::Image>() : nullptr) {
                    icon->SetColor(TextColorOn(base->MainColor));
                }
            }
            if (platform::Button* first = button->GetComponentInChildren<platform::Button>()) {
                const std::string action = POI.Action;
                actionClick_ = first->AddClickHandler([this, action] {
                    if (BaseController != nullptr) {
                        BaseController->StartSceneAction(action, false);
                    }
                });
            }
        } catch (const std::exception& ex) {
            UIBase::Log("ProjectDetailsViewController: the action button could not be made", &ex, true);
        }
        e = 40;
    } else if (parent->ChildCount() > 0) {
        // Room after the last piece; its width stays that of the text column.
        platform::Element* last = parent->Child(parent->ChildCount() - 1);
        if (last->Height() < LastChildMinHeight) {
            last->SetHeight(LastChildMinHeight);
        }
    }
    LayOutNow(parent);
    auto actionFrame = platform::EndOfFrame();
    co_await actionFrame;
    if (!stillCurrent()) {
        co_return;
    }
    parent = Container();

    e += 15;
    webClick_.Reset();
    if (!platform::IsBlank(POI.WebsiteLink)) {
        platform::Element* link = platform::Templates::Instantiate("DetailsViewRichText", *parent);
        link->SetName("DetailsViewRichTextWebLink");
        auto* button = link->AddComponent<platform::Button>();
        if (platform::Text* text = link->GetComponent<platform::Text>()) {
            const std::string own = platform::Trim(POI.WebsiteLinkText);
            text->SetText(!own.empty() ? own : (base->Trans ? base->Trans->Get("weblink") : "weblink"));
            text->SetAlignment(platform::TextAlignH::Center, platform::TextAlignV::Middle);
            text->SetLineSpacing(0.05f);
            text->SetColor(base->MainColor);
            text->SetRaycastTarget(true);
            link->SetSize({parent->Width() - 30, text->PreferredHeight()});
        }
        const std::string address = platform::Trim(POI.WebsiteLink);
        webClick_ = button->AddClickHandler([address] { platform::Platform::Current().Browser().Open(address); });
        e += 10;
    }

    LayOutNow(parent);
    if (auto* layout = DetailsViewBody->GetComponent<platform::LayoutElement>()) {
        layout->SetPreferredHeight(parent->Height() + e);
    }
    if (platform::Element* footer = DetailsViewFooter.Get()) {
        auto& group = OpacityFader::GroupOf(*footer);
        group.SetAlpha(1);
        group.SetBlocksRaycasts(true);
        group.SetInteractable(true);
    }

    History& history = *base->history;
    const int before = history.count();
    history.set(Modules::Details, "02_project_home", POI.Id, Index, POI.Category);
    lastSetPushed_ = history.count() > before;

    if (platform::ScrollRect* scroll = DetailsViewScrollAreaRect.Get()) {
        scroll->SetEnabled(true);
        scroll->SetVerticalNormalizedPosition(1);
    }
    if (platform::Element* header = base->Header.Get()) {
        header->SetActive(true);
    }
    OpacityFader::GroupOf(*view).SetAlpha(1);
    platform::Element* content = PageContent();
    if (content != nullptr) {
        OpacityFader::GroupOf(*content).SetAlpha(0);
    }
    LayOutNow(view);

    auto spinnerDelay = platform::WaitSeconds(SpinnerDelay);
    co_await spinnerDelay;
    if (!stillCurrent()) {
        co_return;
    }
    if (platform::Image* spinner = DetailsLoader.Get()) {
        OpacityFader::Fade(spinner->GetElement(), 1, 0, FadeSeconds);
    }
    auto spinnerFade = platform::WaitSeconds(FadeSeconds);
    co_await spinnerFade;
    if (!stillCurrent()) {
        co_return;
    }
    FitHeaderPicture();
    if (List.HideListArea) {
        List.HideListArea();
    }
    if (platform::Image* spinner = DetailsLoader.Get()) {
        spinner->GetElement().SetActive(false);
    }
    scrollChanged_.Reset();
    if (platform::ScrollRect* scroll = DetailsViewScrollAreaRect.Get()) {
        scrollChanged_ = scroll->AddValueChangedHandler(
            [this](platform::Vec2 position) { DetailsViewScrollEvent(position.Y); });
    }
    if (content == nullptr) {
        history.unlockIt();
        co_return;
    }
    auto& group = OpacityFader::GroupOf(*content);
    group.SetInteractable(true);
    group.SetBlocksRaycasts(true);
    const int id = POI.Id;
    const int category = POI.Category;
    OpacityFader::Fade(*content, 0, 1, FadeSeconds, 0, [self, generation, id, Index, category, callback] {
        auto* page = self.Get();
        if (page == nullptr || page->generation_ != generation || page->BaseController == nullptr) {
            return;
        }
        LayOutNow(page->DetailsView.Get());
        page->BaseController->history->unlockIt();
        page->BaseController->FixBackButton();
        if (callback) {
            callback(id, Index, category);
        }
    });
}

void ProjectDetailsViewController::FitHeaderPicture() {
    platform::Element* picture = HeaderPicture();
    platform::Element* frame = HeaderChild(PictureFrame);
    auto* image = picture ? picture->GetComponent<platform::Image>() : nullptr;
    if (image == nullptr || frame == nullptr || !image->GetPicture()) {
        return;
    }
    const float pw = static_cast<float>(image->GetPicture()->Width());
    const float ph = static_cast<float>(image->GetPicture()->Height());
    if (pw <= 0 || ph <= 0) {
        return;
    }
    picture->SetHeight(frame->Height());
    if (pw > ph) {
        float width = pw / ph * frame->Height();
        float height = frame->Height();
        if (width < frame->Width()) {
            // A picture too narrow to fill the frame's width covers it and is cut at the bottom.
            height *= frame->Width() / width;
            width = frame->Width();
        }
        picture->SetSize({width, height});
    }
}

void ProjectDetailsViewController::DetailsViewScrollEvent(float value) {
    ProjectBaseController* base = BaseController;
    platform::Image* image = base ? base->HeaderImage.Get() : nullptr;
    if (image == nullptr) {
        return;
    }
    const float alpha = std::clamp((1 - value) / 0.02f, 0.f, 1.f);
    image->SetColor(image->GetColor().WithAlpha(alpha));
}

void ProjectDetailsViewController::AudioGuideWindowEvent(bool audioGuideIsActive) {
    platform::Element* map = MapButton();
    if (map == nullptr) {
        return;
    }
    const float height = audioGuideIsActive ? MapButtonHeightWithAudio : MapButtonHeight;
    map->SetHeight(height);
    if (auto* layout = map->GetComponent<platform::LayoutElement>()) {
        layout->SetPreferredHeight(height);
    }
    LayOutNow(DetailsView.Get());
}

void ProjectDetailsViewController::DetailsViewHider(bool _animateIt) {
    ++generation_; // a page still being built stops where it is
    layoutFinished_ = false;
    StopSequence(videoPlayerSequence);
    ProjectBaseController* base = BaseController;
    platform::Element* view = DetailsView.Get();
    if (platform::Image* spinner = DetailsLoader.Get()) {
        spinner->GetElement().SetActive(true);
        OpacityFader::GroupOf(spinner->GetElement()).SetAlpha(1);
    }
    if (ParseHtmlInstance) {
        ParseHtmlInstance->stop();
        ParseHtmlInstance.reset();
        LayOutNow(Container());
    }
    if (platform::Element* container = Container()) {
        container->DestroyChildren();
    }
    scrollChanged_.Reset();
    if (base == nullptr || view == nullptr) {
        return;
    }
    platform::Image* headerImage = base->HeaderBackgroundImage.Get();
    platform::OpacityGroup* headerGroup = base->HeaderCanvas.Get();
    if (_animateIt && base->Anim != nullptr) {
        if (headerImage != nullptr) {
            base->Anim->Get(&headerImage->GetElement()).Alpha(1, true).Run(0);
        }
        if (headerGroup != nullptr) {
            base->Anim->Get(&headerGroup->GetElement()).Alpha(1, false).Run(0);
        }
    } else {
        if (headerImage != nullptr) {
            headerImage->SetColor(headerImage->GetColor().WithAlpha(1));
            OpacityFader::GroupOf(headerImage->GetElement()).SetAlpha(1);
        }
        if (headerGroup != nullptr) {
            headerGroup->SetAlpha(1);
        }
    }
    if (List.UpdatePOIList) {
        List.UpdatePOIList();
    }
    base->FixBackButton();

    const auto self = platform::Component::WeakOf(this);
    const int generation = generation_;
    const int statId = base->OpenedPOIStatId;
    OpacityFader::Fade(*view, 1, 0, _animateIt ? FadeSeconds : 0.01, 0, [self, generation, statId] {
        auto* page = self.Get();
        if (page == nullptr || page->BaseController == nullptr) {
            return;
        }
        ProjectBaseController& shell = *page->BaseController;
        if (statId > 0 && shell.DB) {
            try {
                shell.DB->EndStat(statId, page);
            } catch (const std::exception& e) {
                platform::Log::Error("StatPusher failed in StackActionHandler / Stack #4[DETAILS]: " +
                                     platform::StackTrace(e));
            }
        }
        if (shell.OpenedPOIStatId == statId) {
            shell.OpenedPOIStatId = 0;
        }
        if (page->generation_ != generation) {
            return; // another page has started meanwhile; it owns the view now
        }
        if (page->List.ClearPOIListObject) {
            page->List.ClearPOIListObject();
        }
        shell.SelectedPOI = 0;
        page->shownPOI_.reset();
        if (platform::Image* image = shell.HeaderBackgroundImage.Get()) {
            OpacityFader::GroupOf(image->GetElement()).SetAlpha(1);
        }
        if (platform::OpacityGroup* header = shell.HeaderCanvas.Get()) {
            header->SetAlpha(1);
        }
        if (platform::Element* content = page->PageContent()) {
            OpacityFader::GroupOf(*content).SetAlpha(0);
        }
        if (platform::Element* view = page->DetailsView.Get()) {
            view->SetActive(false);
            LayOutNow(view->Parent());
        }
    });
}

void ProjectDetailsViewController::StackActionsHide(const std::string&, const std::string& _prev, bool _animateIt) {
    if (platform::ScrollRect* scroll = DetailsViewScrollAreaRect.Get()) {
        scroll->SetEnabled(false);
    }
    if (_animateIt && BaseController != nullptr) {
        for (const char* module : {Modules::Home, Modules::Category, Modules::List, Modules::Map}) {
            BaseController->StackActionsForHide(module, _prev, false);
        }
    }
    DetailsViewHider(_animateIt);
}

void ProjectDetailsViewController::StackActionsShow(const std::string&, const HistoryInfo& _prevInfo) {
    ProjectBaseController* base = BaseController;
    if (base == nullptr || base->history == nullptr) {
        return;
    }
    History& history = *base->history;
    const std::shared_ptr<POIDataRow> poi = ContentDatabase::searchPOIById(_prevInfo.id, base->POIs);
    if (!poi) {
        platform::Log::Error("Stack action handler's details loader failed (POI Id: " + std::to_string(_prevInfo.id) +
                             "): the POI is not in the content");
        // The visitor is not left on an empty, locked screen: the home view takes over.
        if (base->HomeViewController != nullptr) {
            base->HomeViewController->StackActionsShow(Modules::Home, HistoryInfo::HomeFallback());
        } else {
            history.unlockIt();
            history.unsetRestoreMode();
            base->FixBackButton();
        }
        return;
    }
    // In restore mode the page's entry is the restore point and the stack has no stale top; on a
    // step back the stale top and the entry the page pushes again both go.
    const bool restoring = history.isInRestoreMode();
    const auto self = platform::Component::WeakOf(this);
    Callback settled = [self, restoring](int, int, int) {
        auto* page = self.Get();
        if (page == nullptr || page->BaseController == nullptr) {
            return;
        }
        ProjectBaseController& shell = *page->BaseController;
        History& stack = *shell.history;
        stack.unlockIt();
        stack.unsetRestoreMode();
        const int pops = (page->lastSetPushed_ ? 1 : 0) + (restoring ? 0 : 1);
        for (int i = 0; i < pops; ++i) {
            stack.removeActive();
        }
        shell.FixBackButton();
        stack.debug("");
        LayOutNow(page->DetailsView.Get());
    };
    try {
        base->StartSequence(BuildPage(*poi, _prevInfo.index, StatFlags{}, std::move(settled), true));
    } catch (const std::exception& e) {
        platform::Log::Error("Stack action handler's details loader failed (POI Id: " + std::to_string(_prevInfo.id) +
                             "): " + e.what());
    }
}

} // namespace guide
