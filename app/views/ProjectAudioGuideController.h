#pragma once

#include "app/data/POIDataRow.h"
#include "platform/anim/TweenEngine.h"
#include "platform/core/CallbackList.h"
#include "platform/core/Sequence.h"
#include "platform/media/AudioClip.h"
#include "platform/ui/Button.h"
#include "platform/ui/Component.h"
#include "platform/ui/Element.h"
#include "platform/ui/Image.h"
#include "platform/ui/OpacityGroup.h"
#include "platform/ui/PropertyList.h"
#include "platform/ui/Text.h"
#include "platform/ui/WeakRef.h"

#include <memory>
#include <optional>
#include <string>

namespace platform {
class AudioPlayer;
}

namespace guide {

class ProjectBaseController;

// The audio guide's small player window of the project scene: the POI's name as title, a time
// line (position / length | code), a thin progress bar in the project colour, a play/pause toggle
// and a button that goes back 5 seconds. The POI page's audio buttons switch it through Player;
// the title and the time line lead to the playing POI's page.
//
// Only one clip plays: every load and every hide takes a new turn, and a load whose turn has
// passed when its file is read is dropped, so quick taps never leave a second clip or a clip
// without its window.
class ProjectAudioGuideController : public platform::Component {
public:
    static void DeclareProperties(platform::PropertyList<ProjectAudioGuideController>& list);

    // Plays poi's audio, or closes the window when the playing POI is asked for again (restarts
    // it in tour mode); without a poi it only stops the playback.
    platform::Sequence Player(const POIDataRow* poi);
    // Loads and plays one file, showing the window when animateTheUI.
    platform::Sequence LoadAndPlay(POIDataRow poi, bool animateTheUI);
    // Fades the window in or out; either way the playback stops.
    platform::Sequence AudioGuideWindowVisibility(bool makeItVisible);
    bool IsVisible() const { return WindowIsVisible; }
    void SetTourMode(bool val) { TourMode = val; }

    void ToggleAction();
    void BackInTimeAction();
    // Opens the active POI's page (the title and the time line).
    void OpenActivePOI();

    platform::AudioPlayer* AudioSRC = nullptr;
    platform::WeakRef<platform::Button> ToggleButton;
    platform::WeakRef<platform::Button> BackInTimeButton;
    platform::WeakRef<platform::Element> PlayIcon;
    platform::WeakRef<platform::Element> PauseIcon;
    platform::WeakRef<platform::Text> Title;
    platform::WeakRef<platform::Text> Info;
    platform::WeakRef<platform::Element> ProgressBar;
    platform::WeakRef<platform::Image> ProgressBackground;
    ProjectBaseController* BaseController = nullptr;
    bool TourMode = false;
    bool WindowIsVisible = false;
    bool Colorized = false;
    double NextAudioDisplayTime = 0;
    std::string AudioLengthSTR;
    std::optional<POIDataRow> ActivePOI;
    double AudioLength = 0;
    platform::WeakRef<platform::OpacityGroup> agCanvasGroup;

    static constexpr double BackInTimeSeconds = 5;
    static constexpr float LowVolume = 0.3f;
    static constexpr double FadeSeconds = 0.3;
    static constexpr double FadeInWait = 0.5;
    static constexpr double BarGlideSeconds = 0.9;
    static constexpr double DisplayInterval = 1;
    static constexpr float BarHeight = 3;
    static constexpr float TextWidthShare = 0.6f;

protected:
    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    // Binds the buttons and sizes the bar and the texts for the window's width, once.
    void FirstActivation();
    bool FindAudioSource();
    void StopPlayback();
    void ShowPlaying(bool playing);
    void SetControlsShown(bool shown);
    void GlideBarTo(float scale);
    void SetInfo(const std::string& text);
    void SetTitle(const std::string& name);
    void BringToFront();
    double Now() const;
    // Where the window's step sequences run: the shell, which outlives the window's hiding.
    platform::SequenceHost& Host();
    // The file of the POI's audio below the project's data folder; empty when it lies outside.
    std::string AudioFilePath(const POIDataRow& poi) const;

    bool setUp_ = false;
    bool endShown_ = false;
    // Raised by every load and every hide; a load goes on only while its turn is the latest.
    int turn_ = 0;
    std::shared_ptr<platform::AudioLoad> pendingLoad_;
    platform::TweenHandle barTween_;
    platform::CallbackSubscription toggleClick_;
    platform::CallbackSubscription backClick_;
    platform::CallbackSubscription titleClick_;
    platform::CallbackSubscription infoClick_;
};

} // namespace guide
