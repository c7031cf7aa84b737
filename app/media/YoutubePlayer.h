#pragma once

#include "app/media/WebView.h"
#include "platform/core/CallbackList.h"
#include "platform/core/Color.h"
#include "platform/ui/Button.h"
#include "platform/ui/Component.h"
#include "platform/ui/OpacityGroup.h"
#include "platform/ui/WeakRef.h"

#include <string>

namespace guide {

// A pop-up that fades in over the screen with a web page (the WebView on child 0) and fades out
// when its close button (child 1) is pressed. Closed, its web view is hidden as well, so no page
// window stays over the guide.
class YoutubePlayer : public platform::Component {
public:
    void Open(const std::string& Url);
    // Fades out; still fading in, it hides at once.
    void Close();
    // Active: in front of its siblings, web view shown, taking input; else behind, hidden, inert.
    void SetActive(bool setActive);
    // Tints the close button's image and its icon.
    void SetColor(platform::Color color);

    bool IsActive = false;
    platform::WeakRef<platform::Button> CloseButton;
    platform::WeakRef<WebView> YTWebView;
    platform::WeakRef<platform::OpacityGroup> PlayerCanvas;

    static constexpr double FadeSeconds = 0.3;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    platform::CallbackSubscription close_;
};

} // namespace guide
