#pragma once

#include "platform/media/CameraService.h"

namespace platform {

enum class CameraPermission { Granted, Denied, GrantedWhenAsked };

// The cameras of headless runs and tests: only the picture camera (never a device), a permission
// answer the test chooses, and scanners that wait for their workers so runs repeat exactly.
class SimCameraService final : public CameraService {
public:
    SimCameraService(const RealClock& clock, CameraSetting setting,
                     CameraPermission permission = CameraPermission::Granted);

    void SetPictures(const std::string& path) {
        setting_.Path = path;
        setting_.Source = CameraSetting::Kind::Pictures;
    }
    void SetPermission(CameraPermission permission) { permission_ = permission; }
    int PermissionRequests() const { return requests_; }

    bool HasDevice() override;
    bool HasPermission() override;
    void RequestPermission() override;
    std::unique_ptr<BarcodeScanner> CreateScanner() override;

private:
    const RealClock& clock_;
    CameraSetting setting_;
    CameraPermission permission_;
    int requests_ = 0;
};

} // namespace platform
