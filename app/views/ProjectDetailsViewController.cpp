/*
 * Builds, shows and hides the page of one POI inside the navigation shell. LoadPOIDetails runs
 * BuildPage on the shell, which resets the view, empties the old content, fills header, body and
 * footer, opens the statistics visit, waits for the layout and ends in DetailsViewFinalizer.
 * StackActionsShow uses the same build with the history lock already held, while StackActionsHide
 * takes the page down through DetailsViewHider. Building and hiding both raise generation_, and a
 * step that resumes later compares it with its own copy, so that an overtaken step leaves the
 * newer page alone.
 */
#include "app/views/ProjectDetailsViewController.h"

#include "app/data/ContentDatabase.h"
#include "app/media/DescriptionLayout.h"
#include "app/media/ParseHTML.h"
#include "app/media/ProjectPicturePath.h"
#include "app/media/SpriteLoader.h"
#include "app/project/History.h"
#include "app/settings/AppSettings.h"
#include "app/views/ProjectBaseController.h"
#include "app/views/ProjectDetailsViewParts.h"
#include "app/views/ProjectHomeViewController.h"
#include "app/widgets/AnimHelper.h"
#include "app/widgets/OpacityFader.h"
#include "app/widgets/ThemeColors.h"
#include "platform/core/FailureText.h"
#include "platform/core/Log.h"
#include "platform/core/Platform.h"
#include "platform/core/TextHelpers.h"
#include "platform/ui/LayoutElement.h"
#include "platform/ui/OpacityGroup.h"
#include "platform/ui/Text.h"

#include <algorithm>

namespace guide {

using namespace details_view;

ProjectDetailsViewController::ProjectDetailsViewController() = default;
// Defined here, where SpriteLoader can be a complete type: the unique_ptr member cannot be
// destroyed with only the header's forward declaration.
ProjectDetailsViewController::~ProjectDetailsViewController() = default;

void ProjectDetailsViewController::DeclareProperties(
    platform::PropertyList<ProjectDetailsViewController>& list) {
    list.Property("DetailsView", &ProjectDetailsViewController::DetailsView);
    list.Property("DetailsViewScrollAreaRect", &ProjectDetailsViewController::DetailsViewScrollAreaRect);
    list.Property("DetailsViewHeader", &ProjectDetailsViewController::DetailsViewHeader);
    list.Property("DetailsViewBody", &ProjectDetailsViewController::DetailsViewBody);
    list.Property("DetailsViewFooter", &ProjectDetailsViewController::DetailsViewFooter);
    list.Property("DetailsLoader", &ProjectDetailsViewController::DetailsLoader);
}

// The shell is looked up on the direct parent only and the two are linked both ways. Without it
// BaseController stays null, which is why the other methods test it before use.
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

// A missing footer or bar gives null instead of a crash, so callers can ask for a nested part and
// test only the result.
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

// Moves the spinner's fill back and forth between 0 and 1, by one full fill per unit of DeltaTime.
// An inactive spinner is skipped and keeps its amount and direction for the next time it shows.
void ProjectDetailsViewController::Update() {
    platform::Image* spinner = DetailsLoader.Get();
    if (spinner == nullptr || !spinner->GetElement().ActiveInHierarchy()) {
        return;
    }
    const float step = static_cast<float>(platform::Platform::Current().Loop().DeltaTime());
    float amount = spinner->FillAmount() + (spinnerGrowing_ ? step : -step);
    // The amount is clamped before the direction turns: 0.99 plus a step of 0.05 gives 1.04, which
    // becomes 1, and the next frame counts down from there.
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

// Running it again with the same viewport gives the same sizes, since every width is set from the
// viewport and none is added to. Without a viewport, given or found, nothing changes.
void ProjectDetailsViewController::DetailsViewSizeFixer(platform::Element* viewport) {
    platform::Element* header = DetailsViewHeader.Get();
    if (viewport == nullptr && header != nullptr && header->Parent() != nullptr) {
        viewport = header->Parent()->Parent();
    }
    if (viewport == nullptr) {
        return;
    }
    const float W = viewport->Width();
    // The layout element's minimum and preferred widths are both set to the viewport's, so that a
    // later layout pass asks for the same width that is written directly to the elements below.
    for (platform::Element* part : {header, DetailsViewBody.Get(), DetailsViewFooter.Get()}) {
        if (auto* layout = part ? part->GetComponent<platform::LayoutElement>() : nullptr) {
            layout->SetMinWidth(W);
            layout->SetPreferredWidth(W);
        }
    }
    for (platform::Element* part :
         {header ? header->Parent() : nullptr, header, HeaderChild(PictureFrame), HeaderPicture(),
          DetailsViewBody.Get(), Container(), DetailsViewFooter.Get()}) {
        if (part != nullptr) {
            part->SetWidth(W);
        }
    }
    if (platform::Element* band = HeaderChild(HeaderBand)) {
        const platform::Element* frame = HeaderChild(PictureFrame);
        // The band takes the picture frame's height so that the two cover the same area; without a
        // frame it keeps its own height and only the width changes.
        band->SetSize({W, frame ? frame->Height() : band->Height()});
    }
}

platform::Sequence ProjectDetailsViewController::LoadPOIDetails(const POIDataRow& POI, int Index, bool QRUsed,
                                                                bool NumberUsed, bool BeaconUsed,
                                                                Callback callback) {
    // The row is copied here: the sequence may run after the caller's row is gone.
    return RunOnShell(
        BuildPage(POI, Index, StatFlags{QRUsed, NumberUsed, BeaconUsed}, std::move(callback), false));
}

platform::Sequence ProjectDetailsViewController::RunOnShell(platform::Sequence build) {
    // The build runs on the navigation controller, which lives as long as the scene: a caller
    // that closes itself once the page is asked for (the keypad, the QR reader) would otherwise
    // stop the build halfway and leave the history locked. The caller's sequence only waits.
    ProjectBaseController* base = BaseController;
    if (base == nullptr) {
        platform::Log::Error(
            "ProjectDetailsViewController.LoadPOIDetails: the page has no navigation controller");
        co_return;
    }
    const platform::SequenceHandle handle = base->StartSequence(std::move(build));
    const auto shell = platform::Component::WeakOf(base);
    // The wait ends when the build stops for whatever reason, or when the shell is gone, which the
    // weak reference detects. The caller gets no result, so it cannot tell a shown page from an
    // ignored request.
    auto built = platform::WaitUntil([shell, handle] {
        const ProjectBaseController* b = shell.Get();
        return b == nullptr || !b->IsSequenceRunning(handle);
    });
    co_await built;
}

// POI and the callback are taken by value because they live in the sequence's own frame and must
// outlast every wait. The lock taken near the top is still held when DetailsViewFinalizer is
// reached.
platform::Sequence ProjectDetailsViewController::BuildPage(POIDataRow POI, int Index, StatFlags flags,
                                                           Callback callback, bool lockHeld) {
    ProjectBaseController* base = BaseController;
    platform::Element* view = DetailsView.Get();
    if (base == nullptr || base->history == nullptr || view == nullptr) {
        platform::Log::Error("ProjectDetailsViewController.LoadPOIDetails: the page or its shell is missing");
        co_return;
    }
    History& history = *base->history;
    // A locked history means another navigation is under way, so the request is dropped silently.
    // A step back holds that lock itself and would be refused here without lockHeld.
    if (!lockHeld && history.isLocked()) {
        co_return;
    }
    history.lockIt(false);
    const auto self = platform::Component::WeakOf(this);
    // The number is taken before the first wait. If this build gets 4 and another page or a hide
    // raises the member to 5, this build finds 4 != 5 when it wakes and returns.
    const int generation = ++generation_;
    layoutFinished_ = false;
    shownPOI_ = POI;

    // The page fades in over whatever shows, with the spinner, while it is built.
    view->SetActive(true);
    if (Index < 1) {
        Index = 1;
    }
    // Two opacities work together: the content is held at 0 and takes no input, while the whole
    // view fades from 0 to 1 below. Only the background and the spinner therefore become visible
    // during the build.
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
        // Movement left over from the previous page is stopped first; otherwise it could carry the
        // view away from the top position set next.
        scroll->StopMovement();
        scroll->SetVerticalNormalizedPosition(1);
    }
    auto endOfFrame = platform::EndOfFrame();
    co_await endOfFrame;
    // The order of the tests matters: generation_ is a member, so it may be read only once self
    // has shown that the component still exists. The same holds after each later wait.
    if (!self || generation != generation_) {
        co_return;
    }

    // Both marks start as false, so a missing database or a failed read does not leave the
    // previous POI's marks. If only the second read fails, the favourite mark keeps the value just
    // read.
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
        // The old layout is stopped before its container is emptied, so that it does not go on
        // working with elements that are about to be destroyed.
        ParseHtmlInstance->stop();
        ParseHtmlInstance.reset();
    }
    platform::Element* container = Container();
    if (container == nullptr) {
        platform::Log::Error("ProjectDetailsViewController.LoadPOIDetails: the body has no container");
        // No later step will run for this build, so the lock has to be released here;
        // LoadPOIDetails would otherwise ignore every further request.
        history.unlockIt();
        co_return;
    }
    container->DestroyChildren();
    // The time limit keeps a child that never goes away from blocking the build: after five
    // seconds it goes on with whatever is left. The wait also ends if the page or its container
    // disappears, which the test after it catches.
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
    // The container is fetched again because the earlier raw pointer may have become invalid
    // during the wait. That it was found also proves that DetailsViewBody is set, so the next line
    // can use it without a test.
    container = Container();
    const platform::Element* bodyParent = DetailsViewBody->Parent();
    // Pictures in the text get 30 units less than the body's parent, or than the container if
    // there is no parent: a width of 360 gives 330.
    const float pictureWidth = (bodyParent ? bodyParent->Width() : container->Width()) - 30;
    // This points into the shell's own SelectedProject and is null when no project is selected. It
    // is used only up to the next wait, because the selection could change during one.
    const ProjectData* project = base->SelectedProject ? &*base->SelectedProject : nullptr;
    const Gallery gallery = GalleryOf(POI, project);
    const bool singleProject = base->Groups.size() == 1 && base->Categories.size() == 1;

    try {
        DescriptionLayoutOptions options;
        // Space at the bottom is requested only if neither a video nor a gallery will follow the
        // text.
        options.BottomSpaceNeeded = !HasVideo(POI) && gallery.Files.empty();
        options.RuleColor = base->SecondaryColor;
        options.MaxImageWidth = pictureWidth;
        if (project != nullptr) {
            options.Project = *project;
        }
        options.RowId = POI.Id;
        // layoutFinished_ was cleared at the start of the build, so a report that comes while
        // LayOutDescription is still running is not lost. The generation test drops a late report
        // from an older page's layout.
        options.OnFinish = [self, generation](platform::Element*) {
            if (auto* page = self.Get(); page && page->generation_ == generation) {
                page->layoutFinished_ = true;
            }
        };
        ParseHtmlInstance =
            LayOutDescription(*this, *container, PageText(POI, singleProject), std::move(options));
    } catch (const std::exception& e) {
        UIBase::Log("ProjectHomeController details content load failed", &e, true);
    }
    // The instance was reset before the body was emptied, so an exception above leaves it null and
    // ends up here as well.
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
        // The list's small picture is turned into the name of the full one by cutting out the
        // first "_thumbnail": "tower_thumbnail.jpg" becomes "tower.jpg". A path without it is used
        // unchanged.
        if (const size_t at = path.find("_thumbnail"); at != std::string::npos) {
            path.erase(at, std::string("_thumbnail").size());
        }
        try {
            const std::string file = ProjectPicturePath(path, project);
            // The handler is set before Load so that a picture that is ready at once still gets
            // fitted. A picture that arrives after the page has changed is not fitted, because its
            // generation no longer matches.
            pictureLoader_->OnElementLoadFinished(
                [self, generation](platform::Element*, const platform::PicturePtr&) {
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
                // Zero means that no visit is open. It is set before StartStat so that a failure
                // there does not leave the id of a visit already ended.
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
    auto laidOut = platform::WaitUntil([self, layoutUntil, generation] {
        auto* page = self.Get();
        return page == nullptr || page->generation_ != generation || page->layoutFinished_ ||
               platform::Platform::Current().Loop().Time() >= layoutUntil;
    });
    co_await laidOut;
    if (!self || generation != generation_) {
        co_return;
    }
    // Only the time limit leads here with the layout unfinished, since an overtaken build has
    // already returned. The page is still completed, because stopping now would keep the history
    // locked.
    if (!layoutFinished_) {
        platform::Log::Error("ProjectDetailsViewController: the description of POI " +
                             std::to_string(POI.Id) +
                             " did not finish its layout; the page is shown without the rest");
    }
    // The finalizer is awaited and not started separately, so this sequence counts as running
    // until the page is done; RunOnShell relies on that to know when to let its caller go on.
    co_await DetailsViewFinalizer(POI, Container(), Index, std::move(callback));
}

void ProjectDetailsViewController::DetailsViewScrollEvent(float value) {
    ProjectBaseController* base = BaseController;
    platform::Image* image = base ? base->HeaderImage.Get() : nullptr;
    if (image == nullptr) {
        return;
    }
    // The whole fade happens in the top 2% of the scroll range: 1 gives alpha 0, 0.99 gives 0.5,
    // and 0.98 or less gives 1. The clamp also covers values above 1, which would come out
    // negative.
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
    // The preferred height is changed along with the actual one, so that the layout pass below
    // does not work from the old value.
    if (auto* layout = map->GetComponent<platform::LayoutElement>()) {
        layout->SetPreferredHeight(height);
    }
    LayOutNow(DetailsView.Get());
}

// The content goes at once, but the view fades out first and the remaining state is reset when the
// fade ends. A new page may start in between, so the closing step has to check what still belongs
// to this hide.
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
    // The clean-up above needs no shell and has been done by now; what follows restores the
    // shell's header and fades the view, so it needs both.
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
        // The image can be transparent through its colour or through its opacity group, so both
        // are set back to 1.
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
    // The visit's id is copied now because a page opened during the fade may store its own id in
    // the shell before the closing step runs.
    const int statId = base->OpenedPOIStatId;
    // A hide without animation also goes through a fade, of 0.01 seconds, so that the same closing
    // step serves both cases.
    OpacityFader::Fade(*view, 1, 0, _animateIt ? FadeSeconds : 0.01, 0, [self, generation, statId] {
        auto* page = self.Get();
        if (page == nullptr || page->BaseController == nullptr) {
            return;
        }
        ProjectBaseController& shell = *page->BaseController;
        // The visit is ended before the generation test, because it must be closed even if another
        // page has taken over the view. A failure is only logged, so the view is still hidden.
        if (statId > 0 && shell.DB) {
            try {
                shell.DB->EndStat(statId, page);
            } catch (const std::exception& e) {
                platform::Log::Error("StatPusher failed in StackActionHandler / Stack #4[DETAILS]: " +
                                     platform::StackTrace(e));
            }
        }
        // The shell's id is cleared only if it is still the one this hide started with; an id
        // stored by a newer page stays.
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
            // Switching the view off also rests the spinner inside it, since Update does nothing
            // while the spinner is inactive in the hierarchy.
            view->SetActive(false);
            LayOutNow(view->Parent());
        }
    });
}

void ProjectDetailsViewController::StackActionsHide(const std::string&, const std::string& _prev,
                                                    bool _animateIt) {
    if (platform::ScrollRect* scroll = DetailsViewScrollAreaRect.Get()) {
        scroll->SetEnabled(false);
    }
    // The hide actions of the four other modules run only for an animated hide; otherwise just
    // this page is taken down.
    if (_animateIt && BaseController != nullptr) {
        for (const char* module : {Modules::Home, Modules::Category, Modules::List, Modules::Map}) {
            BaseController->StackActionsForHide(module, _prev, false);
        }
    }
    DetailsViewHider(_animateIt);
}

// Shows the page again for a history entry, on a step back or a restore. The caller is expected to
// hold the history lock already, so each way out has to see to its release: the home view or the
// unlock below when the POI is missing, the settled callback after a build.
void ProjectDetailsViewController::StackActionsShow(const std::string&, const HistoryInfo& _prevInfo) {
    ProjectBaseController* base = BaseController;
    if (base == nullptr || base->history == nullptr) {
        return;
    }
    History& history = *base->history;
    const std::shared_ptr<POIDataRow> poi = ContentDatabase::searchPOIById(_prevInfo.id, base->POIs);
    if (!poi) {
        platform::Log::Error("Stack action handler's details loader failed (POI Id: " +
                             std::to_string(_prevInfo.id) + "): the POI is not in the content");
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
    // Runs once the page is shown and puts the history in order. It holds the page weakly and
    // looks up the shell again, because either may have gone during the build.
    Callback settled = [self, restoring](int, int, int) {
        auto* page = self.Get();
        if (page == nullptr || page->BaseController == nullptr) {
            return;
        }
        ProjectBaseController& shell = *page->BaseController;
        History& stack = *shell.history;
        stack.unlockIt();
        stack.unsetRestoreMode();
        // With a pushed entry, a step back removes two entries (1 + 1) and a restore one (1 + 0);
        // a restore without a push removes none. The restoring flag was read before the build,
        // since the mode has just been cleared. lastSetPushed_ is read only now, because it must
        // describe the page just built.
        const int pops = (page->lastSetPushed_ ? 1 : 0) + (restoring ? 0 : 1);
        for (int i = 0; i < pops; ++i) {
            stack.removeActive();
        }
        shell.FixBackButton();
        stack.debug("");
        LayOutNow(page->DetailsView.Get());
    };
    try {
        // The build runs on the shell as in RunOnShell, but nothing waits for it here, so the
        // follow-up work sits in the settled callback. All three statistics flags stay false,
        // since the page was not opened by QR code, number or beacon.
        base->StartSequence(BuildPage(*poi, _prevInfo.index, StatFlags{}, std::move(settled), true));
    } catch (const std::exception& e) {
        platform::Log::Error("Stack action handler's details loader failed (POI Id: " +
                             std::to_string(_prevInfo.id) + "): " + e.what());
    }
}

} // namespace guide
