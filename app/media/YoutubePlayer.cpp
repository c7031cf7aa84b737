#include "app/media/YoutubePlayer.h"

#include "platform/anim/Tween.h"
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
        child->SetActive(setActive);
    }
    if (auto* group = PlayerCanvas.Get()) {
        group->SetBlocksRaycasts(setActive);
        group->SetInteractable(setActive);
    }
}

void YoutubePlayer::Fade(float from, float to, std::function<void()> done) {
    auto& engine = platform::TweenEngine::Current();
    engine.Cancel(fade_);
    auto group = PlayerCanvas;
    group->SetAlpha(from);
    fade_ = platform::Tween<float>(from, to, FadeSeconds)
                .Easing(platform::Ease::CubicInOut)
                .OnUpdate([group](float alpha) {
                    if (auto* g = group.Get()) {
                        g->SetAlpha(alpha);
                    }
                })
                .OnComplete(std::move(done))
                .AliveWhile(AliveToken())
                .Start(engine);
}

void YoutubePlayer::Open(const std::string& Url) {
    SetActive(true);
    if (auto* page = YTWebView.Get()) {
        page->StartSequence(page->Open(Url));
    }
    Fade(0, 1, {});
    IsActive = true;
}

void YoutubePlayer::Close() {
    IsActive = false;
    auto* group = PlayerCanvas.Get();
    if (group == nullptr) {
        return;
    }
    if (group->Alpha() < 1) {
        platform::TweenEngine::Current().Cancel(fade_);
        group->SetAlpha(0);
        SetActive(false);
        return;
    }
    Fade(1, 0, [this] { SetActive(false); });
}

void YoutubePlayer::OnDestroy() {
    close_.Reset(); // a running fade ends with the element (AliveWhile)
}

} // namespace guide
