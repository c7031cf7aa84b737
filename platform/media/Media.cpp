/*
 * Builds the media services for one timing and makes them reachable through a global pointer. The
 * timing picks the backends for cameras and web views, while audio and video have it passed on to
 * them. Each Media remembers the one that was current before it and puts it back when destroyed,
 * so nested ones must end in reverse order.
 */
#include "platform/media/Media.h"

#include "platform/core/Failure.h"
#include "platform/core/Platform.h"
#include "platform/media/DesktopCameraService.h"
#include "platform/media/ProcessWebView.h"
#include "platform/media/SimCameraService.h"
#include "platform/media/SimWebView.h"

#include <cstdlib>

namespace platform {

namespace {

Media* current = nullptr;

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

} // namespace

MediaOptions MediaOptions::FromEnvironment(MediaTiming timing) {
    MediaOptions options;
    options.Timing = timing;
    options.Camera = CameraSetting::Parse(Environment("GUIDE_CAMERA"));
    if (const std::string fps = Environment("GUIDE_CAMERA_FPS"); !fps.empty()) {
        // Text that is no number gives 0, which PictureFileCamera replaces with 10.
        options.Camera.PicturesPerSecond = std::atof(fps.c_str());
    }
    options.WebViewProgram = Environment("GUIDE_WEBVIEW_PROGRAM");
    return options;
}

Media::Media(Platform& platform, MediaOptions options) : options_(std::move(options)) {
    audio_ = std::make_unique<AudioService>(platform, options_.Timing);
    // Videos are given the audio service, so it must be made first.
    videos_ = std::make_unique<VideoService>(platform, *audio_, options_.Timing);
    vibrator_ = std::make_unique<LogVibrator>();
    if (options_.Timing == MediaTiming::Simulated) {
        auto cameras = std::make_unique<SimCameraService>(platform.Clock(), options_.Camera);
        // The plain pointer keeps the simulated type for SimCameras(); it is taken before the move
        // leaves the local pointer null.
        simCameras_ = cameras.get();
        cameras_ = std::move(cameras);
        auto views = std::make_unique<SimWebViewService>(platform.Loop());
        simWebViews_ = views.get();
        webViews_ = std::move(views);
    } else {
        cameras_ = std::make_unique<DesktopCameraService>(platform.Clock(), options_.Camera);
        webViews_ = std::make_unique<ProcessWebViewService>(
            platform.Loop(), options_.WebViewProgram.empty() ? ProcessWebViewService::DefaultProgram()
                                                             : options_.WebViewProgram);
    }
    previous_ = current;
    current = this;
}

Media::~Media() {
    current = previous_;
}

Media& Media::Current() {
    if (!current) {
        throw Failure("no media services are running");
    }
    return *current;
}

bool Media::HasCurrent() {
    return current != nullptr;
}

} // namespace platform
