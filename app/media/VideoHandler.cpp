/*
 * Plays a video inside an element whose children are, in order, the picture, an icon and a fade
 * layer. Load prepares the file, puts the player's picture on the first child and fits the sizes;
 * from then on clicks on the button switch between playing and paused. The icon and the fade are
 * shown together whenever the video stands still after loading, by a click, at its end or on
 * disabling.
 */
#include "app/media/VideoHandler.h"

#include "app/media/URLFixer.h"
#include "platform/core/Log.h"
#include "platform/media/Media.h"
#include "platform/ui/Element.h"
#include "platform/ui/LayoutElement.h"
#include "platform/ui/RawImage.h"

namespace guide {

namespace {

constexpr std::string_view FilePrefix = "file://";

} // namespace

void VideoHandler::Initialize(platform::Color colorOfIcon) {
    platform::Element& element = GetElement();
    button = platform::Component::WeakOf(element.GetOrAddComponent<platform::Button>());
    if (platform::Element* child = element.Child(1)) {
        icon = platform::Component::WeakOf(child->GetComponent<platform::Image>());
    }
    if (platform::Element* child = element.Child(2)) {
        fade = child->Weak();
    }
    if (auto* image = icon.Get()) {
        image->SetColor(colorOfIcon);
    }
    // Clicks stay off until Load has a prepared video to play.
    button->SetInteractable(false);
    click_ = button->AddClickHandler([this] { Toggle(); });
    // A second call keeps the player that is already there and only renews the handlers.
    if (!videoPlayer) {
        videoPlayer = platform::Media::Current().Videos().CreatePlayer();
    }
    ended_ = videoPlayer->OnEnded([this] { EndReached(*videoPlayer); });
    frame_ = videoPlayer->OnFrame([this] {
        if (platform::Element* picture = GetElement().Child(0)) {
            picture->MarkVisualDirty();
        }
    });
}

// Url is taken by value because the sequence goes on after the caller has returned, when a
// reference could be dangling.
platform::Sequence VideoHandler::Load(std::string Url) {
    // Without an earlier Initialize the icon is tinted white.
    if (!videoPlayer) {
        Initialize(platform::Color::White());
    }
    // The player takes a path: the local address, without its scheme.
    std::string path = URLFixer(Url, false);
    if (path.starts_with(FilePrefix)) {
        path.erase(0, FilePrefix.size());
    }
    if (auto* b = button.Get()) {
        b->SetInteractable(false);
    }
    videoPlayer->Pause();
    videoPlayer->Prepare(path);
    auto settled = platform::WaitUntil([this] {
        const auto state = videoPlayer->State();
        // Failed has to end the wait too, or a broken file would hold the sequence forever.
        return state == platform::VideoState::Prepared || state == platform::VideoState::Failed;
    });
    co_await settled;
    if (videoPlayer->State() == platform::VideoState::Failed) {
        platform::Log::Warning("VideoHandler.Load: the video does not play: " + path + " (" +
                               videoPlayer->Error() + ")");
        // The button was switched off above and stays off, so a failed video cannot be started.
        co_return;
    }
    if (platform::Element* picture = GetElement().Child(0)) {
        if (auto* raw = picture->GetComponent<platform::RawImage>()) {
            raw->SetPicture(videoPlayer->Picture());
        }
    }
    // The first frame is in the picture once prepared; playing and pausing at once keeps it.
    videoPlayer->Play();
    videoPlayer->Pause();
    ShowPaused(true);
    if (auto* b = button.Get()) {
        b->SetInteractable(true);
    }
    ResizeViewport();
}

void VideoHandler::ResizeViewport() {
    // The width check also guards the division below.
    if (!videoPlayer || !videoPlayer->IsPrepared() || videoPlayer->Width() <= 0) {
        return;
    }
    platform::Element& element = GetElement();
    platform::Element* parent = element.Parent();
    if (parent == nullptr) {
        return;
    }
    const float width = parent->Width() - SideMargins;
    // Keeps the aspect: a 1920 by 1080 video at a width of 320 gets a height of 180.
    const float height = float(videoPlayer->Height()) / float(videoPlayer->Width()) * width;
    if (platform::Element* picture = element.Child(0)) {
        picture->SetSize({width, height});
    }
    element.SetSize({width, height});
    auto* layout = element.GetOrAddComponent<platform::LayoutElement>();
    // The minimum sizes tell a surrounding layout the same measures as SetSize.
    layout->SetMinWidth(width);
    layout->SetMinHeight(height);
}

void VideoHandler::Toggle() {
    if (!videoPlayer) {
        return;
    }
    const bool playing = videoPlayer->IsPlaying();
    // Uses the state before the switch: a playing video is about to pause, so the icon and fade
    // appear.
    ShowPaused(playing);
    if (playing) {
        videoPlayer->Pause();
    } else {
        videoPlayer->Play();
    }
}

void VideoHandler::EndReached(platform::VideoPlayer&) {
    ShowPaused(true);
}

void VideoHandler::ShowPaused(bool paused) {
    if (auto* image = icon.Get()) {
        image->GetElement().SetActive(paused);
    }
    if (auto* layer = fade.Get()) {
        layer->SetActive(paused);
    }
}

void VideoHandler::OnDisable() {
    // A video that was not playing needs no change. One that was stays paused after enabling until
    // the next click.
    if (videoPlayer && videoPlayer->IsPlaying()) {
        videoPlayer->Pause();
        ShowPaused(true);
    }
}

void VideoHandler::OnDestroy() {
    // The handlers capture this and belong to the player, so their handles are given up before it.
    // With the player gone, Toggle and ResizeViewport return at once.
    click_.Reset();
    frame_.Reset();
    ended_.Reset();
    videoPlayer.reset();
}

} // namespace guide
