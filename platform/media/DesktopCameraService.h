#pragma once

#include "platform/media/CameraService.h"

#include <filesystem>

namespace platform {

// The desktop's cameras: V4L2 devices, or the picture camera. The permission answer is whether
// the camera could be opened (the device file's access rights); there is no question to ask.
class DesktopCameraService final : public CameraService {
public:
    DesktopCameraService(const RealClock& clock, CameraSetting setting,
                         std::filesystem::path deviceFolder = "/dev");

    bool HasDevice() override;
    bool HasPermission() override;
    void RequestPermission() override;
    std::unique_ptr<BarcodeScanner> CreateScanner() override;

private:
    const RealClock& clock_;
    CameraSetting setting_;
    std::filesystem::path deviceFolder_;
};

} // namespace platform
