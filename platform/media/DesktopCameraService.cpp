/*
 * Tells whether the configured camera source exists and can be used, and builds scanners over it.
 * HasDevice, HasPermission and CreateScanner each switch on the setting's kind, so a new kind
 * needs a case in all three. The checks look at the machine anew at each call, so an answer can be
 * out of date by the time a scanner opens. CreateScanner opens nothing; it picks the opener that
 * the scanner later runs on its worker thread.
 */
#include "platform/media/DesktopCameraService.h"

#include "platform/core/Failure.h"
#include "platform/core/Log.h"
#include "platform/media/PictureFileCamera.h"
#include "platform/media/v4l2/V4l2Camera.h"

#include <unistd.h>

namespace platform {

namespace {

bool PicturesReadable(const std::filesystem::path& path) {
    // Only the first picture is tested, and the empty check comes first because front() needs an
    // element.
    const auto files = PictureFileCamera::PictureFiles(path);
    return !files.empty() && ::access(files.front().c_str(), R_OK) == 0;
}

} // namespace

DesktopCameraService::DesktopCameraService(const RealClock& clock, CameraSetting setting,
                                           std::filesystem::path deviceFolder)
    : clock_(clock), setting_(std::move(setting)), deviceFolder_(std::move(deviceFolder)) {}

bool DesktopCameraService::HasDevice() {
    std::error_code error;
    switch (setting_.Source) {
    case CameraSetting::Kind::FirstDevice:
        return !v4l2::V4l2Camera::DeviceNodes(deviceFolder_).empty();
    case CameraSetting::Kind::Device:
        // With an error argument this returns false instead of throwing when the path cannot be
        // examined.
        return std::filesystem::exists(setting_.Path, error);
    case CameraSetting::Kind::Pictures:
        return !PictureFileCamera::PictureFiles(setting_.Path).empty();
    case CameraSetting::Kind::None:
        break;
    }
    return false;
}

bool DesktopCameraService::HasPermission() {
    switch (setting_.Source) {
    case CameraSetting::Kind::FirstDevice:
        // One device that opens is enough.
        for (const auto& node : v4l2::V4l2Camera::DeviceNodes(deviceFolder_)) {
            if (v4l2::V4l2Camera::CanOpen(node)) {
                return true;
            }
        }
        return false;
    case CameraSetting::Kind::Device:
        return v4l2::V4l2Camera::CanOpen(setting_.Path);
    case CameraSetting::Kind::Pictures:
        return PicturesReadable(setting_.Path);
    case CameraSetting::Kind::None:
        break;
    }
    return false;
}

void DesktopCameraService::RequestPermission() {
    Log::Info("Camera: the desktop has no permission question; a camera is usable when it can be opened");
}

std::unique_ptr<BarcodeScanner> DesktopCameraService::CreateScanner() {
    BarcodeScanner::Opener opener;
    switch (setting_.Source) {
    case CameraSetting::Kind::FirstDevice:
        // The openers capture copies, as they run later on another thread and must not depend on
        // this service.
        opener = [folder = deviceFolder_](std::stop_token stop) {
            return v4l2::V4l2Camera::OpenFirst(folder, stop);
        };
        break;
    case CameraSetting::Kind::Device:
        opener = [path = setting_.Path](std::stop_token stop) -> std::unique_ptr<Camera> {
            return std::make_unique<v4l2::V4l2Camera>(path, stop);
        };
        break;
    case CameraSetting::Kind::Pictures:
        opener = [path = setting_.Path,
                  rate = setting_.PicturesPerSecond](std::stop_token) -> std::unique_ptr<Camera> {
            return std::make_unique<PictureFileCamera>(path, rate);
        };
        break;
    case CameraSetting::Kind::None:
        // The throw reaches the caller through OnFailed once the camera is started. The return
        // type is written out because a body that only throws would return void, which Opener does
        // not accept.
        opener = [](std::stop_token) -> std::unique_ptr<Camera> { throw Failure("no camera is configured"); };
        break;
    }
    return std::make_unique<BarcodeScanner>(std::move(opener), clock_, MediaTiming::RealTime);
}

} // namespace platform
