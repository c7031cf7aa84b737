#pragma once

#include "platform/core/CallbackList.h"
#include "platform/core/Color.h"
#include "platform/core/Sequence.h"
#include "platform/media/VideoPlayer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Component.h"
#include "platform/ui/Image.h"
#include "platform/ui/WeakRef.h"

#include <memory>
#include <string>

namespace guide {

// A POI's video inside its page (the "UIVideoPlayer" element): shows the first frame once the
// file is prepared, sizes itself to the page's width, and plays or pauses on a tap, with the play
// icon and the dimming layer over a paused video. Child 0 shows the picture, child 1 is the play
// icon, child 2 the dimming layer. The video stops and its decoder ends with the element; a hidden
// page pauses it.
class VideoHandler : public platform::Component {
public:
    // Binds the parts, tints the play icon, disables the button until a video is prepared.
    void Initialize(platform::Color colorOfIcon);
    // Prepares the video at Url (a path, or a "file://" address) and shows its first frame. A file
    // that does not decode leaves the button disabled; the file is logged.
    platform::Sequence Load(std::string Url);
    void Toggle();
    void EndReached(platform::VideoPlayer& vp);
    // Width: the parent's width less the side margins; height from the video's aspect.
    void ResizeViewport();

    std::unique_ptr<platform::VideoPlayer> videoPlayer;
    platform::WeakRef<platform::Button> button;
    platform::WeakRef<platform::Image> icon;
    platform::WeakRef<platform::Element> fade;

    static constexpr float SideMargins = 30;

protected:
    void OnDisable() override;
    void OnDestroy() override;

private:
    void ShowPaused(bool paused);

    platform::CallbackSubscription click_, frame_, ended_;
};

} // namespace guide
