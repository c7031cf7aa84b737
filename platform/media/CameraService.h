#pragma once

#include "platform/media/BarcodeScanner.h"

#include <memory>
#include <string>

namespace platform {

// Where the camera picture comes from, as the GUIDE_CAMERA setting names it:
//   "" or "auto"        the first /dev/video* device that delivers frames (desktop only)
//   "/dev/videoN"       that device (desktop only)
//   "file:PATH"         a PNG or JPEG file, or a folder of them played as frames
//   "none"              no camera
struct CameraSetting {
    enum class Kind { FirstDevice, Device, Pictures, None };
    Kind Source = Kind::FirstDevice;
    std::string Path;
    double PicturesPerSecond = 10; // frames of a picture camera

    static CameraSetting Parse(const std::string& text);
};

// Cameras and the barcode scanner over them. Main thread only.
class CameraService {
public:
    virtual ~CameraService() = default;

    // Whether the machine has a camera at all.
    virtual bool HasDevice() = 0;
    // Whether the camera may be used: on the desktop, whether it could be opened just now.
    virtual bool HasPermission() = 0;
    // Asks the visitor for the camera, where the system has such a question; the answer is read
    // with HasPermission afterwards.
    virtual void RequestPermission() = 0;
    // A scanner over the camera; StartCamera opens it.
    virtual std::unique_ptr<BarcodeScanner> CreateScanner() = 0;
};

} // namespace platform
