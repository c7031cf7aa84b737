#pragma once

#include "platform/media/AudioService.h"
#include "platform/media/CameraService.h"
#include "platform/media/MediaTiming.h"
#include "platform/media/Vibrator.h"
#include "platform/media/VideoService.h"
#include "platform/media/WebView.h"

#include <filesystem>
#include <memory>

namespace platform {

class Platform;
class SimCameraService;
class SimWebViewService;

struct MediaOptions {
    // RealTime: the desktop's services (sound card, V4L2 cameras, guide-webview windows).
    // Simulated: SDL's silent dummy device on the platform clock, the picture camera only and
    // simulated web views, for headless runs and tests.
    MediaTiming Timing = MediaTiming::RealTime;
    CameraSetting Camera;
    std::filesystem::path WebViewProgram; // ProcessWebViewService::DefaultProgram() when empty

    // The settings from the environment: GUIDE_CAMERA (see CameraSetting), GUIDE_CAMERA_FPS (frames
    // a second of the picture camera), GUIDE_WEBVIEW_PROGRAM.
    static MediaOptions FromEnvironment(MediaTiming timing);
};

// The media services of one running application: audio, video, cameras and the barcode scanner,
// web views, vibration. main() and the test fixtures make one after the platform; it is
// current while it lives. Devices open on first use, so a machine without a camera or a sound card runs.
class Media {
public:
    Media(Platform& platform, MediaOptions options);
    ~Media();
    Media(const Media&) = delete;
    Media& operator=(const Media&) = delete;

    static Media& Current(); // fails with platform::Failure when there is none
    static bool HasCurrent();

    MediaTiming Timing() const { return options_.Timing; }
    AudioService& Audio() { return *audio_; }
    VideoService& Videos() { return *videos_; }
    CameraService& Cameras() { return *cameras_; }
    WebViewService& WebViews() { return *webViews_; }
    Vibrator& Vibration() { return *vibrator_; }

    // The simulated backends, for tests to steer; null under real time.
    SimCameraService* SimCameras() { return simCameras_; }
    SimWebViewService* SimWebViews() { return simWebViews_; }

private:
    MediaOptions options_;
    std::unique_ptr<AudioService> audio_;
    std::unique_ptr<VideoService> videos_;
    std::unique_ptr<CameraService> cameras_;
    std::unique_ptr<WebViewService> webViews_;
    std::unique_ptr<Vibrator> vibrator_;
    SimCameraService* simCameras_ = nullptr;
    SimWebViewService* simWebViews_ = nullptr;
    Media* previous_ = nullptr;
};

} // namespace platform
