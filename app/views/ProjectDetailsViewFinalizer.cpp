/*
 * Completes a POI's details page: a coroutine adds video, gallery, action button and web link to
 * the text column, sets the body's height, writes the history entry and fades the page in. The
 * steps are spread over several frames, so after each wait the run checks that the page still
 * exists, still shows the same POI and still has its container, and ends at once if not. The
 * history lock stays held during the work. It is released when the final fade ends, or earlier
 * where the page has nothing to fade in.
 */
#include "app/views/ProjectDetailsViewController.h"

#include "app/media/VideoHandler.h"
#include "app/project/History.h"
#include "app/settings/AppSettings.h"
#include "app/views/ProjectBaseController.h"
#include "app/views/ProjectDetailsViewParts.h"
#include "app/widgets/OpacityFader.h"
#include "app/widgets/Slider2.h"
#include "app/widgets/ThemeColors.h"
#include "platform/core/Failure.h"
#include "platform/core/Log.h"
#include "platform/core/Platform.h"
#include "platform/core/TextHelpers.h"
#include "platform/scene/TemplateLibrary.h"
#include "platform/ui/LayoutElement.h"
#include "platform/ui/OpacityGroup.h"
#include "platform/ui/Text.h"

#include <filesystem>

namespace guide {

using namespace details_view;

// Picks between a real player and a placeholder by whether the player template exists. An
// exception while the player is set up is logged and the player removed; the return after the
// catch means no placeholder takes its place.
void ProjectDetailsViewController::AddVideoSlot(const POIDataRow& POI, platform::Element& container) {
    // The load of an earlier POI must stop before its handle is overwritten with the new one.
    StopSequence(videoPlayerSequence);
    if (platform::Templates::Exists("UIVideoPlayer")) {
        platform::Element* player = nullptr;
        try {
            player = platform::Templates::Instantiate("UIVideoPlayer", container);
            auto* handler = player->GetComponent<VideoHandler>();
            if (handler == nullptr) {
                // Thrown so that a player without its handler goes through the same clean-up as a
                // failed load.
                throw platform::Failure("the video player has no VideoHandler");
            }
            handler->Initialize(BaseController ? BaseController->MainColor : platform::Color::White());
            const ProjectData* project = BaseController && BaseController->SelectedProject
                                             ? &*BaseController->SelectedProject
                                             : nullptr;
            const std::string file =
                (std::filesystem::path(AppSettings::Path("", project)) / platform::Trim(POI.Video)).string();
            // The load runs on the player, so it ends with the element when the page is left.
            videoPlayerSequence = handler->StartSequence(handler->Load(file));
        } catch (const std::exception& e) {
            platform::Log::Error("POI video load failed: " + std::string(e.what()));
            platform::Element::Destroy(player);
        }
        return;
    }
    // Until the player comes, the slot says what is there and takes no taps.
    platform::Log::Info("POI video shown as a placeholder (no video player): " + platform::Trim(POI.Video));
    platform::Element* slot = platform::Templates::Instantiate("DetailsViewRichText", container);
    slot->SetName("DetailsViewRichTextVideo");
    if (platform::Text* text = slot->GetComponent<platform::Text>()) {
        const std::string label =
            BaseController && BaseController->Trans ? BaseController->Trans->Get("videolink") : "videolink";
        text->SetText(label);
        text->SetAlignment(platform::TextAlignH::Center, platform::TextAlignV::Middle);
        // The height follows the measured label, so the text has to be set first. A 400 wide
        // container and a 24 high label give a slot of 370 by 40.
        slot->SetSize({container.Width() - 30, text->PreferredHeight() + 16});
    }
    auto& group = OpacityFader::GroupOf(*slot);
    group.SetAlpha(0.45f);
    group.SetInteractable(false);
    group.SetBlocksRaycasts(false);
}

// POI and callback are taken by value because the coroutine keeps running after its caller's
// arguments may be gone. The order of the pieces in the column is the order in which they are
// instantiated here.
platform::Sequence ProjectDetailsViewController::DetailsViewFinalizer(POIDataRow POI,
                                                                      platform::Element* parent, int Index,
                                                                      Callback callback) {
    ProjectBaseController* base = BaseController;
    platform::Element* view = DetailsView.Get();
    if (base == nullptr || base->history == nullptr || view == nullptr || parent == nullptr) {
        // No fade will follow to release the lock, so it is released here; otherwise the history
        // would stay locked. The callback is not called.
        if (base != nullptr && base->history != nullptr) {
            base->history->unlockIt();
        }
        co_return;
    }
    // The weak reference tells whether the component still exists, the generation number whether
    // it has moved on to another page. Both are taken before the first wait, and nothing of this
    // object may be touched after a wait until stillCurrent has agreed.
    const auto self = platform::Component::WeakOf(this);
    const int generation = generation_;
    auto stillCurrent = [self, generation] {
        auto* page = self.Get();
        return page != nullptr && page->generation_ == generation && page->Container() != nullptr;
    };
    const float w = parent->Width();
    // Collects the extra height that is added below the column when the body's height is set.
    float e = 0;
    const ProjectData* project = base->SelectedProject ? &*base->SelectedProject : nullptr;
    const std::string basePath = AppSettings::Path("", project);
    view->SetActive(true);

    const platform::Color ink = TextColorOn(AppSettings::Instance().ProjectBackgroundColor);
    // Runs before the action button and the web link are added, since those take colours of their
    // own that this loop would overwrite.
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
    // Without usable pictures neither the slider nor the spacer below it is made.
    if (!gallery.Files.empty()) {
        try {
            platform::Element* sliderElement = platform::Templates::Instantiate("Slider2ForDetails", *parent);
            sliderElement->SetActive(true);
            sliderElement->SetSize({w - 30, GalleryHeight});
            // The layout element gets the same numbers as the size, so a layout pass that goes by
            // preferred sizes does not undo them.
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
            // The page goes on without a working gallery; the spacer and its extra height are
            // still added.
            UIBase::Log("ProjectDetailsViewController: the gallery could not be made", &ex, true);
        }
        e += 30;
        platform::Element* spacer = platform::Templates::Instantiate("DetailsViewRichText", *parent);
        if (platform::Text* text = spacer->GetComponent<platform::Text>()) {
            // A lone line break in the spacer's font size makes the gap, and its measured height
            // becomes the height of the element.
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

    // Done even when this POI has no action, so that no handler for an earlier POI's action
    // remains.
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
                if (auto* icon =
                        frame->Child(0) ? frame->Child(0)->GetComponent<platform::Image>() : nullptr) {
                    icon->SetColor(TextColorOn(base->MainColor));
                }
            }
            if (platform::Button* first = button->GetComponentInChildren<platform::Button>()) {
                // The handler needs its own copy, because a tap can come long after this coroutine
                // and its POI are gone.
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
    // Lays the column out with the new pieces, then leaves a frame before the link is added.
    LayOutNow(parent);
    auto actionFrame = platform::EndOfFrame();
    co_await actionFrame;
    if (!stillCurrent()) {
        co_return;
    }
    // Fetched again after the wait; stillCurrent has just made sure that it is not null.
    parent = Container();

    e += 15;
    webClick_.Reset();
    if (!platform::IsBlank(POI.WebsiteLink)) {
        platform::Element* link = platform::Templates::Instantiate("DetailsViewRichText", *parent);
        link->SetName("DetailsViewRichTextWebLink");
        auto* button = link->AddComponent<platform::Button>();
        if (platform::Text* text = link->GetComponent<platform::Text>()) {
            const std::string own = platform::Trim(POI.WebsiteLinkText);
            // The POI's own text comes first, then the translation, then the bare key. A text of
            // blanks is trimmed to nothing and so gives the translation.
            text->SetText(!own.empty() ? own : (base->Trans ? base->Trans->Get("weblink") : "weblink"));
            text->SetAlignment(platform::TextAlignH::Center, platform::TextAlignV::Middle);
            text->SetLineSpacing(0.05f);
            text->SetBold(true);
            text->SetColor(base->MainColor);
            text->SetRaycastTarget(true);
            link->SetSize({parent->Width() - 30, text->PreferredHeight()});
        }
        const std::string address = platform::Trim(POI.WebsiteLink);
        // Holds just the trimmed address and no pointer to the page, so the handler does not
        // depend on the POI still being shown.
        webClick_ =
            button->AddClickHandler([address] { platform::Platform::Current().Browser().Open(address); });
        e += 10;
    }

    // The link has just been added, so the column must be laid out again before its height is read
    // below.
    LayOutNow(parent);
    if (auto* layout = DetailsViewBody->GetComponent<platform::LayoutElement>()) {
        // A gallery and a link without an action button add 30 + 15 + 10 = 55; an action button
        // and a link add 40 + 15 + 10 = 65, as the 40 replaces what the gallery had added.
        layout->SetPreferredHeight(parent->Height() + e);
    }
    if (platform::Element* footer = DetailsViewFooter.Get()) {
        auto& group = OpacityFader::GroupOf(*footer);
        group.SetAlpha(1);
        group.SetBlocksRaycasts(true);
        group.SetInteractable(true);
    }

    History& history = *base->history;
    // Comparing the counts shows whether the call added an entry: 3 before and 4 after sets
    // lastSetPushed_ to true, 3 and 3 sets it to false.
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
        // The view itself is made opaque while its content stays at 0, so the layout work and the
        // spinner's fade happen before the content is seen.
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
    // Waits as long as the fade lasts, so the spinner is switched off further down after it has
    // faded out.
    auto spinnerFade = platform::WaitSeconds(FadeSeconds);
    co_await spinnerFade;
    if (!stillCurrent()) {
        co_return;
    }
    // Reads the frame's size, so it comes after the layout passes above.
    FitHeaderPicture();
    if (List.HideListArea) {
        List.HideListArea();
    }
    if (platform::Image* spinner = DetailsLoader.Get()) {
        spinner->GetElement().SetActive(false);
    }
    scrollChanged_.Reset();
    if (platform::ScrollRect* scroll = DetailsViewScrollAreaRect.Get()) {
        // Added after the jump to position 1 above, so this handler is not called for that jump.
        scrollChanged_ = scroll->AddValueChangedHandler(
            [this](platform::Vec2 position) { DetailsViewScrollEvent(position.Y); });
    }
    // With no content there is no fade whose end could release the lock. The back button and the
    // callback are left out on this path.
    if (content == nullptr) {
        history.unlockIt();
        co_return;
    }
    auto& group = OpacityFader::GroupOf(*content);
    group.SetInteractable(true);
    group.SetBlocksRaycasts(true);
    // Copied because the coroutine, and POI with it, ends before the fade does.
    const int id = POI.Id;
    const int category = POI.Category;
    // The content can change hands during the fade as well, so the page is checked once more. The
    // lock is released before the back button is updated and the callback runs.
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

} // namespace guide
