#pragma once

#include "platform/core/CallbackList.h"
#include "platform/core/Sequence.h"
#include "platform/gfx/Picture.h"
#include "platform/media/BarcodeScanner.h"
#include "platform/ui/Component.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/WeakRef.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace guide {

// The camera reader of the QR view: shows the camera picture in CameraImage and decodes the
// frames, at most one result a second, handing the text of each QR code to CallbackOnFound. The
// shell adds it while the view is open and removes it when CallbackStop has told it stopped.
// Removing it (or leaving the scene) releases the camera and the scanner's threads at once.
class QR : public platform::Component {
public:
    using FoundCallback = std::function<void(const std::string& text)>;
    using StopCallback = std::function<void()>;

    void OnStartScanner(FoundCallback callback) { CallbackOnFound = std::move(callback); }
    void OnStopScanner(StopCallback callback) { CallbackStop = std::move(callback); }
    void StartScanning();
    // Stops the scanner, then tells CallbackStop after a short pause; a second request while
    // stopping is ignored.
    void StopScanning();
    bool Stopping() const { return stopping_; }

    platform::WeakRef<platform::RawImage> CameraImage;
    std::unique_ptr<platform::BarcodeScanner> BarcodeScanner;
    // Real time (seconds) when the next decode starts; 0: none scheduled.
    double RestartTime = 0;
    FoundCallback CallbackOnFound;
    StopCallback CallbackStop;

    static constexpr double PermissionWaitSeconds = 1;
    static constexpr double DecodePauseSeconds = 1;
    static constexpr double StopPauseSeconds = 0.1;
    static constexpr const char* QrFormat = "QR_CODE";

protected:
    void FixedUpdate() override;
    void OnDestroy() override;

private:
    platform::Sequence LoadScannerInstance();
    platform::Sequence StopScannerInstance();
    void Decode();
    void CameraReady();
    void ShowFrame();
    void ReleaseScanner();
    double Now() const;

    bool stopping_ = false;
    // A decode result waits here until the scanner's Update has returned, since the found
    // callback may close the reader and free the scanner.
    std::optional<std::pair<std::string, std::string>> result_;
    std::optional<std::string> failure_;
    platform::MutablePicturePtr upright_; // the turned copy, for cameras that are not upright
    platform::CallbackSubscription ready_, failed_, frame_;
};

} // namespace guide
