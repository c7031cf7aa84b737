/*
 * Moves a web pop-up between open and closed, keeping sibling order, page visibility, input and
 * opacity in step. Awake finds the parts, and the other methods reach them through weak references
 * and skip a missing one. Open activates the parts before the fade starts, whereas Close normally
 * waits for the fade to end, so the page stays up while the pop-up fades.
 */
#include "app/media/YoutubePlayer.h"

#include "app/widgets/OpacityFader.h"
#include "platform/ui/Element.h"
#include "platform/ui/Image.h"

namespace guide {

void YoutubePlayer::Awake() {
    platform::Element& element = GetElement();
    PlayerCanvas = platform::Component::WeakOf(element.GetOrAddComponent<platform::OpacityGroup>());
    if (platform::Element* page = element.Child(0)) {
        YTWebView = platform::Component::WeakOf(page->GetOrAddComponent<WebView>());
    }
    if (platform::Element* close = element.Child(1)) {
        CloseButton = platform::Component::WeakOf(close->GetComponent<platform::Button>());
    }
    if (auto* button = CloseButton.Get()) {
        close_ = button->AddClickHandler([this] { Close(); });
    }
    SetColor(platform::Color::White());
}

// The button's child 0 is the tinted face, and the face's child 0 is the icon.
void YoutubePlayer::SetColor(platform::Color color) {
    platform::Button* button = CloseButton.Get();
    platform::Element* face = button ? button->GetElement().Child(0) : nullptr;
    if (face == nullptr) {
        return;
    }
    if (auto* image = face->GetComponent<platform::Image>()) {
        image->SetColor(color);
    }
    if (platform::Element* icon = face->Child(0)) {
        if (auto* image = icon->GetComponent<platform::Image>()) {
            image->SetColor(color);
        }
    }
}

void YoutubePlayer::SetActive(bool setActive) {
    platform::Element& element = GetElement();
    if (setActive) {
        element.SetAsLastSibling();
    } else {
        element.SetAsFirstSibling();
    }
    if (auto* page = YTWebView.Get()) {
        page->GetElement().SetActive(setActive);
    } else if (platform::Element* child = element.Child(0)) {
        // Without a WebView component the child element is switched directly.
        child->SetActive(setActive);
    }
    if (auto* group = PlayerCanvas.Get()) {
        group->SetBlocksRaycasts(setActive);
        group->SetInteractable(setActive);
    }
}

void YoutubePlayer::Open(const std::string& Url) {
    SetActive(true);
    if (auto* page = YTWebView.Get()) {
        page->StartSequence(page->Open(Url));
    }
    OpacityFader::Fade(GetElement(), 0, 1, FadeSeconds);
    IsActive = true;
}

void YoutubePlayer::Close() {
    // The flag drops at once, before the fade has run.
    IsActive = false;
    auto* group = PlayerCanvas.Get();
    if (group == nullptr) {
        return;
    }
    // Opacity below 1 means that a fade is under way or the pop-up is already hidden. The fade is
    // stopped first, or it could overwrite the 0 set here.
    if (group->Alpha() < 1) {
        OpacityFader::Stop(GetElement());
        group->SetAlpha(0);
        SetActive(false);
        return;
    }
    // The player may be destroyed during the fade, and the weak reference then makes the callback
    // do nothing.
    auto self = platform::Component::WeakOf(this);
    OpacityFader::Fade(GetElement(), 1, 0, FadeSeconds, 0, [self] {
        if (YoutubePlayer* player = self.Get()) {
            player->SetActive(false);
        }
    });
}

void YoutubePlayer::OnDestroy() {
    close_.Reset();
}

} // namespace guide
