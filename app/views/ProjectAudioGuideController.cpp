/*
 * Plays the audio clip of a POI in a window with title, time line and buttons. Player decides
 * between stopping, closing and loading, and runs its steps on the shell; LoadAndPlay reads the
 * file, waits for the fade-in and starts the clip. The counter turn_ ties this together: each load
 * and each hide raises it, and a load that finds it changed after a wait gives up. Update polls
 * the player for the time line and recognises the end by the position. WindowIsVisible changes as
 * soon as a close begins, while the element stays active until the fade has ended.
 */
#include "app/views/ProjectAudioGuideController.h"

#include "app/media/ProjectPicturePath.h"
#include "app/media/URLFixer.h"
#include "app/settings/AppSettings.h"
#include "app/shell/Translations.h"
#include "app/views/AudioTimeText.h"
#include "app/views/DetailsViewLink.h"
#include "app/views/ProjectBaseController.h"
#include "app/widgets/OpacityFader.h"
#include "platform/anim/Tween.h"
#include "platform/core/Log.h"
#include "platform/core/Platform.h"
#include "platform/media/AudioPlayer.h"
#include "platform/media/Media.h"

#include <algorithm>

namespace guide {

void ProjectAudioGuideController::DeclareProperties(
    platform::PropertyList<ProjectAudioGuideController>& list) {
    list.Property("ToggleButton", &ProjectAudioGuideController::ToggleButton);
    list.Property("BackInTimeButton", &ProjectAudioGuideController::BackInTimeButton);
    list.Property("PlayIcon", &ProjectAudioGuideController::PlayIcon);
    list.Property("PauseIcon", &ProjectAudioGuideController::PauseIcon);
    list.Property("Title", &ProjectAudioGuideController::Title);
    list.Property("Info", &ProjectAudioGuideController::Info);
    list.Property("ProgressBar", &ProjectAudioGuideController::ProgressBar);
    list.Property("ProgressBackground", &ProjectAudioGuideController::ProgressBackground);
    list.Property("agCanvasGroup", &ProjectAudioGuideController::agCanvasGroup);
}

// Without a shell above it, the window runs its steps on its own host.
platform::SequenceHost& ProjectAudioGuideController::Host() {
    return BaseController != nullptr ? BaseController->Sequences() : Sequences();
}

double ProjectAudioGuideController::Now() const {
    return platform::Platform::Current().Loop().Time();
}

// Links window and shell in both directions. Only the direct parent is looked at, so the window
// has to be a child of the shell's element.
void ProjectAudioGuideController::Awake() {
    platform::Element* parent = GetElement().Parent();
    ProjectBaseController* base = parent ? parent->GetComponent<ProjectBaseController>() : nullptr;
    if (base != nullptr) {
        BaseController = base;
        base->AudioGuideController = this;
    }
}

void ProjectAudioGuideController::OnEnable() {
    // Opened from the menu before anything has played: the window names itself.
    if (!ActivePOI && Title.Get() && Title->GetText().empty() && BaseController != nullptr &&
        BaseController->Trans) {
        Title->SetText(BaseController->Trans->Get("audio_guide"));
    }
}

void ProjectAudioGuideController::Start() {
    FirstActivation();
    // The window wakes hidden unless a playback or the menu is showing it already.
    const bool wanted = WindowIsVisible || (BaseController != nullptr && BaseController->AudioGuideViewIsOn);
    if (!wanted) {
        if (auto* group = agCanvasGroup.Get()) {
            group->SetAlpha(0);
        }
        GetElement().SetActive(false);
    }
}

// AudioGuideWindowVisibility clears WindowIsVisible before its fade deactivates the element, so
// this does nothing after such a close and the page is told just once.
void ProjectAudioGuideController::OnDisable() {
    // Closed from outside (the back key closes a window the menu opened): the clip goes with it.
    if (WindowIsVisible) {
        WindowIsVisible = false;
        // A load still waiting for its file then gives up instead of playing in a hidden window.
        ++turn_;
        StopPlayback();
        AudioLength = 0;
        ShowPlaying(false);
        if (BaseController != nullptr) {
            AudioGuideWindowEvent(*BaseController, false);
        }
    }
}

void ProjectAudioGuideController::OnDestroy() {
    // The clip does not outlive its window (a scene load ends both).
    if (ActivePOI && AudioSRC != nullptr && platform::Media::HasCurrent()) {
        AudioSRC->Stop();
    }
}

// Called from Start and from LoadAndPlay, whichever comes first, since a playback can be asked for
// before Start has run. The flag keeps the buttons from being bound twice.
void ProjectAudioGuideController::FirstActivation() {
    if (setUp_) {
        return;
    }
    setUp_ = true;
    auto self = platform::Component::WeakOf(this);
    auto bind = [&self](platform::Button* button, void (ProjectAudioGuideController::*action)()) {
        if (button == nullptr) {
            // A missing button gets an empty subscription, so the window works without it.
            return platform::CallbackSubscription();
        }
        return button->AddClickHandler([self, action] {
            if (auto* window = self.Get()) {
                (window->*action)();
            }
        });
    };
    toggleClick_ = bind(ToggleButton.Get(), &ProjectAudioGuideController::ToggleAction);
    backClick_ = bind(BackInTimeButton.Get(), &ProjectAudioGuideController::BackInTimeAction);
    titleClick_ = bind(Title.Get() ? Title->GetElement().GetComponent<platform::Button>() : nullptr,
                       &ProjectAudioGuideController::OpenActivePOI);
    infoClick_ = bind(Info.Get() ? Info->GetElement().GetComponent<platform::Button>() : nullptr,
                      &ProjectAudioGuideController::OpenActivePOI);
    const float a = GetElement().Width();
    if (auto* bar = ProgressBar.Get()) {
        // The bar has the full width from the beginning and shows progress by its x scale alone:
        // 0.25 means a quarter has been played.
        bar->SetSize({a, BarHeight});
        bar->SetScale({0, 1});
    }
    for (platform::Text* text : {Title.Get(), Info.Get()}) {
        if (text != nullptr) {
            text->GetElement().SetWidth(TextWidthShare * a);
        }
    }
}

// Looks the player up on demand and keeps it, so the media service may come up later than this
// window.
bool ProjectAudioGuideController::FindAudioSource() {
    if (AudioSRC == nullptr && platform::Media::HasCurrent()) {
        AudioSRC = platform::Media::Current().Audio().Output();
    }
    return AudioSRC != nullptr;
}

void ProjectAudioGuideController::StopPlayback() {
    if (AudioSRC != nullptr) {
        AudioSRC->Stop();
    }
}

// Two sequences are at work: the steps, started here on the host, and the one returned, which only
// waits for them. A caller that drops the returned one does not stop the playback.
platform::Sequence ProjectAudioGuideController::Player(const POIDataRow* poi) {
    // The work runs on the scene's shell, so a page that starts it and goes away does not cut a
    // load off half way (which would leave the window open without its controls).
    std::optional<POIDataRow> asked;
    if (poi != nullptr) {
        // A copy, as the caller's row need not live until the steps run.
        asked = *poi;
    }
    auto steps = [](platform::WeakRef<ProjectAudioGuideController> self,
                    std::optional<POIDataRow> asked) -> platform::Sequence {
        ProjectAudioGuideController* window = self.Get();
        if (window == nullptr) {
            co_return;
        }
        if (!window->FindAudioSource()) {
            platform::Log::Error("AudioGuideController error: the audio source is missing");
            co_return;
        }
        // Entered when something may have to stop first: the window is open, no POI was given, or
        // the POI has no audio file. A null POI means stop and nothing more.
        if (window->WindowIsVisible || !asked || asked->AudioGuideFile.empty()) {
            window->AudioLength = 0;
            window->StopPlayback();
            if (!asked) {
                co_return;
            }
            // Asking again for the POI of the open window closes it, so one button can open and
            // close; in TourMode the clip starts over instead. After OnDisable has closed the
            // window ActivePOI is still set, but WindowIsVisible is false, so a POI with an audio
            // file plays again.
            if (window->ActivePOI && window->ActivePOI->Id == asked->Id && !window->TourMode) {
                window->ActivePOI.reset();
                co_await window->AudioGuideWindowVisibility(false);
                co_return;
            }
        }
        window->ActivePOI = *asked;
        if (!window->Colorized && window->BaseController != nullptr) {
            if (auto* bar = window->ProgressBar.Get()) {
                if (auto* image = bar->GetComponent<platform::Image>()) {
                    image->SetColor(window->BaseController->MainColor);
                }
            }
            window->Colorized = true;
        }
        window->BringToFront();
        co_await window->LoadAndPlay(*asked, true);
    };
    platform::SequenceHost& host = Host();
    platform::SequenceHandle handle = host.Start(steps(platform::Component::WeakOf(this), std::move(asked)));
    platform::SequenceHost* hostPtr = &host;
    std::weak_ptr<const void> hostAlive =
        BaseController != nullptr ? BaseController->AliveToken() : AliveToken();
    auto wait = [](platform::SequenceHost* host, std::weak_ptr<const void> alive,
                   platform::SequenceHandle handle) -> platform::Sequence {
        // The wait may run on another host than the steps, so the host can disappear first. Its
        // token has to be tested before the pointer is used.
        auto ended = [host, alive, handle] { return alive.expired() || !host->IsRunning(handle); };
        co_await platform::WaitUntil(ended);
    };
    return wait(hostPtr, std::move(hostAlive), handle);
}

// Returns an empty path when no project is selected or the file lies outside the project's folder,
// which LoadAndPlay reports as an error.
std::string ProjectAudioGuideController::AudioFilePath(const POIDataRow& poi) const {
    const ProjectData* project = BaseController != nullptr && BaseController->SelectedProject
                                     ? &*BaseController->SelectedProject
                                     : nullptr;
    const std::string path = AppSettings::Path(poi.AudioGuideFile, project);
    if (project == nullptr || !IsInProjectFolder(path, *project)) {
        return {};
    }
    std::string address = URLFixer(path, false);
    constexpr std::string_view scheme = "file://";
    return address.starts_with(scheme) ? address.substr(scheme.size()) : address;
}

platform::Sequence ProjectAudioGuideController::LoadAndPlay(POIDataRow poi, bool animateTheUI) {
    FirstActivation();
    // This load's own number, compared with turn_ after each wait to see whether it is still the
    // latest.
    const int turn = ++turn_;
    AudioLength = 0;
    const std::string file = AudioFilePath(poi);
    // A player that was left nearly silent is set to full volume, or the clip would run unheard.
    if (AudioSRC != nullptr && AudioSRC->Volume() < LowVolume) {
        AudioSRC->SetVolume(1);
    }
    SetControlsShown(false);
    if (auto* bar = ProgressBar.Get()) {
        // The running glide is stopped before the reset, or its next step would overwrite the 0.
        platform::TweenEngine::Current().Cancel(barTween_);
        bar->SetScale({0, 1});
    }
    SetTitle(poi.Name);
    SetInfo("...");
    if (animateTheUI) {
        GetElement().SetActive(true);
        // Started and not awaited, so the window fades in while the file is being read.
        Host().Start(AudioGuideWindowVisibility(true));
    }
    std::string error;
    platform::AudioClipPtr clip;
    if (file.empty()) {
        error = "the audio file \"" + poi.AudioGuideFile + "\" is not a file of the project";
    } else if (!platform::Media::HasCurrent()) {
        error = "no audio service";
    } else {
        pendingLoad_ = platform::Media::Current().Audio().Load(file);
        // A second reference to this request, because a newer load may replace pendingLoad_ during
        // the wait. For the same reason the member is cleared below only if it still holds this
        // request.
        std::shared_ptr<platform::AudioLoad> load = pendingLoad_;
        auto done = [load] { return load->Done(); };
        co_await platform::WaitUntil(done);
        if (load->Failed()) {
            error = load->Error();
        } else {
            clip = load->Clip();
        }
        // The read request is let go in every case.
        if (pendingLoad_ == load) {
            pendingLoad_.reset();
        }
    }
    // Tested before the error, so the failure of an outdated load neither gets logged nor closes
    // the window of the newer one.
    if (turn != turn_) {
        co_return; // a later load or a hide took over while this file was read
    }
    if (!error.empty()) {
        std::string line = "AudioGuide load failed: " + error;
        // The path is added only when the error does not name it already; without a path the POI's
        // id tells which entry is meant.
        if (!file.empty() && error.find(file) == std::string::npos) {
            line += " (" + file + ")";
        } else if (file.empty()) {
            line += " (POI " + std::to_string(poi.Id) + ")";
        }
        platform::Log::Error(line);
        Host().Start(AudioGuideWindowVisibility(false));
        co_return;
    }
    if (AudioSRC == nullptr) {
        co_return;
    }
    AudioSRC->SetClip(clip);
    if (animateTheUI) {
        co_await platform::WaitSeconds(FadeInWait);
        // The window may have been closed, or another clip asked for, during the fade-in wait.
        if (turn != turn_) {
            co_return;
        }
    }
    AudioSRC->Seek(0);
    AudioSRC->Play();
    // A length above 0 is what lets Update look for the end of the clip. It was 0 during the load,
    // so no end could be shown for the clip before.
    AudioLength = clip->Length();
    endShown_ = false;
    NextAudioDisplayTime = 0;
    // A clip of 125.4 seconds with code "7" gives " / 02:05  |  07", which Update puts behind the
    // current time.
    AudioLengthSTR = " / " + FormatAudioTime(AudioLength) + "  |  " + AudioCodeLabel(poi.Codename);
    SetInfo("00:00" + AudioLengthSTR);
    ShowPlaying(true);
    if (auto* back = BackInTimeButton.Get()) {
        back->GetElement().SetActive(true);
    }
    SetControlsShown(true);
}

// Works on the back button and the parent of the play icon. Input stays off until the fade-in has
// ended, so a half visible button takes no tap.
void ProjectAudioGuideController::SetControlsShown(bool shown) {
    for (platform::Element* part : {BackInTimeButton.Get() ? &BackInTimeButton->GetElement() : nullptr,
                                    PlayIcon.Get() ? PlayIcon->Parent() : nullptr}) {
        if (part == nullptr) {
            continue;
        }
        auto& group = OpacityFader::GroupOf(*part);
        group.SetInteractable(false);
        group.SetBlocksRaycasts(false);
        if (!shown) {
            // A fade-in still running would otherwise reach its end and switch the input on again
            // for a hidden button.
            OpacityFader::Stop(*part);
            group.SetAlpha(0);
            continue;
        }
        auto enable = [weak = part->Weak()] {
            if (platform::Element* e = weak.Get()) {
                auto& g = OpacityFader::GroupOf(*e);
                g.SetInteractable(true);
                g.SetBlocksRaycasts(true);
            }
        };
        OpacityFader::Fade(*part, 0, 1, FadeSeconds, 0, enable);
    }
    // Hiding also deactivates icons and back button, but showing does not activate them again.
    // LoadAndPlay therefore calls ShowPlaying and activates the back button before it shows the
    // controls.
    if (!shown) {
        if (auto* play = PlayIcon.Get()) {
            play->SetActive(false);
        }
        if (auto* pause = PauseIcon.Get()) {
            pause->SetActive(false);
        }
        if (auto* back = BackInTimeButton.Get()) {
            back->GetElement().SetActive(false);
        }
    }
}

void ProjectAudioGuideController::ShowPlaying(bool playing) {
    if (auto* play = PlayIcon.Get()) {
        play->SetActive(!playing);
    }
    if (auto* pause = PauseIcon.Get()) {
        pause->SetActive(playing);
    }
}

platform::Sequence ProjectAudioGuideController::AudioGuideWindowVisibility(bool makeItVisible) {
    if (makeItVisible) {
        BringToFront();
        GetElement().SetActive(true);
    } else {
        ++turn_; // a load still reading its file must not start playing behind a closed window
    }
    auto atEnd = [self = platform::Component::WeakOf(this), makeItVisible] {
        ProjectAudioGuideController* window = self.Get();
        // Asked when the fade ends, not when it starts: a window opened again in the meantime has
        // WindowIsVisible set and stays active.
        if (window != nullptr && !makeItVisible && !window->WindowIsVisible) {
            window->GetElement().SetActive(false);
        }
    };
    if (makeItVisible) {
        OpacityFader::Fade(GetElement(), 0, 1, FadeSeconds, 0, atEnd);
    } else {
        // From where a fade-in still under way stands, so a quick close does not flash the window.
        OpacityFader::FadeTo(GetElement(), 0, FadeSeconds, 0, atEnd);
    }
    WindowIsVisible = makeItVisible;
    if (BaseController != nullptr && !makeItVisible) {
        // The shell's back handling closes a window the menu opened; once closed here it has
        // nothing left to close, and the next back press goes to the views.
        BaseController->AudioGuideViewIsOn = false;
    }
    if (BaseController != nullptr) {
        AudioGuideWindowEvent(*BaseController, makeItVisible);
    }
    // Done on opening as well, so the previous clip is silent until LoadAndPlay starts the new
    // one.
    StopPlayback();
    if (!makeItVisible) {
        ShowPlaying(false);
        AudioLength = 0;
    }
    co_await platform::NextFrame();
}

void ProjectAudioGuideController::SetTitle(const std::string& name) {
    platform::Text* title = Title.Get();
    if (title == nullptr) {
        return;
    }
    title->SetText(name);
    // A name longer than the title's room ends in an ellipsis rather than under the buttons.
    const float room = title->GetElement().Width();
    std::string shortened = name;
    // Each pass measures the text with the ellipsis already added. A room of 0 leaves the name
    // whole, and in the extreme case the ellipsis stands alone.
    while (room > 0 && title->PreferredWidth() > room && !shortened.empty()) {
        // Cuts whole UTF-8 characters: for a final "ü", the bytes C3 BC, this loop removes BC and
        // the step after it removes C3. Half a character would be invalid text.
        while (!shortened.empty() && (static_cast<unsigned char>(shortened.back()) & 0xC0) == 0x80) {
            shortened.pop_back(); // continuation bytes of the last character
        }
        if (!shortened.empty()) {
            shortened.pop_back();
        }
        while (!shortened.empty() && shortened.back() == ' ') {
            shortened.pop_back();
        }
        title->SetText(shortened + "\xE2\x80\xA6"); // an ellipsis
    }
}

void ProjectAudioGuideController::BringToFront() {
    // Above the views and the pad, below the header, the menu and the toast, which must stay on top.
    platform::Element& self = GetElement();
    platform::Element* header = BaseController != nullptr ? BaseController->Header.Get() : nullptr;
    // The sibling order can only place the window relative to a header under the same parent;
    // otherwise it goes to the end.
    if (header == nullptr || header->Parent() != self.Parent()) {
        self.SetAsLastSibling();
        return;
    }
    const int headerIndex = header->SiblingIndex();
    // Moving the window up from below the header shifts the header down by one. With the header at
    // 5, a window at 2 goes to 4 and a window at 7 goes to 5; both end directly beneath it.
    self.SetSiblingIndex(self.SiblingIndex() < headerIndex ? headerIndex - 1 : headerIndex);
}

void ProjectAudioGuideController::SetInfo(const std::string& text) {
    if (auto* info = Info.Get()) {
        info->SetText(text);
    }
}

void ProjectAudioGuideController::GlideBarTo(float scale) {
    platform::Element* bar = ProgressBar.Get();
    if (bar == nullptr) {
        return;
    }
    auto& engine = platform::TweenEngine::Current();
    engine.Cancel(barTween_);
    // Starts from the scale the bar has now, so an interrupted glide goes on without a jump. The
    // clamp keeps a position slightly past the length from stretching the bar beyond the window.
    barTween_ = platform::Tween<float>(bar->Scale().X, std::clamp(scale, 0.f, 1.f), BarGlideSeconds)
                    .OnUpdate([weak = bar->Weak()](float x) {
                        if (platform::Element* e = weak.Get()) {
                            e->SetScale({x, 1});
                        }
                    })
                    .AliveWhile(bar->AliveToken())
                    .Start(engine);
}

void ProjectAudioGuideController::Update() {
    if (AudioSRC == nullptr) {
        return;
    }
    const double now = Now();
    // The text is renewed once per DisplayInterval, not in each frame; setting
    // NextAudioDisplayTime to 0 elsewhere forces it at the next update.
    if (AudioSRC->IsPlaying() && now >= NextAudioDisplayTime) {
        NextAudioDisplayTime = now + DisplayInterval;
        const double position = AudioSRC->Position();
        SetInfo(FormatAudioTime(position) + AudioLengthSTR);
        if (AudioLength > 0) {
            GlideBarTo(static_cast<float>(position / AudioLength));
        }
    }
    // Outside the IsPlaying test, because the player may already have stopped when its position
    // reaches the length. endShown_ makes this happen once until playback is started again.
    if (AudioLength > 0 && !endShown_ && AudioSRC->Position() >= AudioLength) {
        endShown_ = true;
        SetInfo(FormatAudioTime(AudioLength) + AudioLengthSTR);
        ShowPlaying(false);
        GlideBarTo(1);
    }
}

void ProjectAudioGuideController::ToggleAction() {
    if (AudioSRC == nullptr) {
        if (!ActivePOI) {
            platform::Log::Error("AudioGuideController toggle button error:  can not start this audio (the "
                                 "ActivePOI is null too)");
        }
        return;
    }
    if (AudioSRC->IsPlaying()) {
        AudioSRC->Pause();
        ShowPlaying(false);
    } else {
        AudioSRC->Play();
        // After a clip has run to its end, this lets Update show the end a second time.
        endShown_ = false;
        NextAudioDisplayTime = 0;
        ShowPlaying(true);
    }
}

void ProjectAudioGuideController::BackInTimeAction() {
    if (AudioSRC == nullptr) {
        return;
    }
    // Near the beginning the jump stops at 0 instead of going negative. Playback starts even if
    // the clip was paused, so the icons are switched as well.
    AudioSRC->Seek(std::max(0.0, AudioSRC->Position() - BackInTimeSeconds));
    AudioSRC->Play();
    endShown_ = false;
    // The time line follows at once rather than at the next whole second.
    NextAudioDisplayTime = 0;
    ShowPlaying(true);
}

void ProjectAudioGuideController::OpenActivePOI() {
    if (ActivePOI && BaseController != nullptr) {
        // Runs from a tap on the title or the info text, so a page that fails to open is logged
        // here and the window carries on.
        try {
            BaseController->OpenPOIDetails(*ActivePOI);
        } catch (const std::exception& e) {
            platform::Log::Error(std::string("AudioGuideController: the POI page did not open: ") + e.what());
        }
    }
}

} // namespace guide
