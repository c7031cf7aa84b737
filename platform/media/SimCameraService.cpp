/*
 * Answers camera questions from a chosen setting and permission, and builds barcode scanners that
 * read pictures from a path. Each scanner gets an opener holding its own copy of the path and
 * rate, so later changes to the setting reach only scanners created afterwards.
 */
#include "platform/media/SimCameraService.h"

#include "platform/core/Failure.h"
#include "platform/core/Log.h"
#include "platform/media/PictureFileCamera.h"

namespace platform {

SimCameraService::SimCameraService(const RealClock& clock, CameraSetting setting, CameraPermission permission)
    : clock_(clock), setting_(std::move(setting)), permission_(permission) {}

// The pictures are looked up again on every call, so a path that yields none counts as no device.
bool SimCameraService::HasDevice() {
    return setting_.Source == CameraSetting::Kind::Pictures &&
           !PictureFileCamera::PictureFiles(setting_.Path).empty();
}

bool SimCameraService::HasPermission() {
    return HasDevice() && permission_ == CameraPermission::Granted;
}

void SimCameraService::RequestPermission() {
    ++requests_;
    Log::Info("Camera: permission asked");
    // Denied stays denied however often it is asked, though the request is still counted.
    if (permission_ == CameraPermission::GrantedWhenAsked) {
        permission_ = CameraPermission::Granted;
    }
}

std::unique_ptr<BarcodeScanner> SimCameraService::CreateScanner() {
    BarcodeScanner::Opener opener;
    if (setting_.Source == CameraSetting::Kind::Pictures) {
        opener = [path = setting_.Path,
                  rate = setting_.PicturesPerSecond](std::stop_token) -> std::unique_ptr<Camera> {
            return std::make_unique<PictureFileCamera>(path, rate);
        };
    } else {
        // Without a picture source a scanner is still created; the failure comes when its opener
        // runs.
        opener = [](std::stop_token) -> std::unique_ptr<Camera> { throw Failure("no camera is configured"); };
    }
    return std::make_unique<BarcodeScanner>(std::move(opener), clock_, MediaTiming::Simulated);
}

} // namespace platform
