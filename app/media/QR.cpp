/*
 * Runs the camera scanner through two sequences: one gets the permission and creates the scanner,
 * the other stops it and then tells CallbackStop. In between, FixedUpdate drives the scanner,
 * whose handlers only leave a result or a failure behind for FixedUpdate to act on once Update has
 * returned. RestartTime says when the next decode is due, and stopping_ stays set after the first
 * stop request, so a stopped instance does not open the camera again.
 */
#include "app/media/QR.h"

#include "platform/core/FailureText.h"
#include "platform/core/Log.h"
#include "platform/core/Platform.h"
#include "platform/gfx/PictureOrientation.h"
#include "platform/media/Media.h"
#include "platform/ui/Element.h"

#include <algorithm>
#include <limits>

namespace guide {

namespace {

// A due time of exactly 0 would read as "none scheduled".
double Scheduled(double time) {
    // For a double, min() is the smallest positive normal value, not the most negative one.
    return std::max(time, std::numeric_limits<double>::min());
}

} // namespace

double QR::Now() const {
    return platform::Platform::Current().Clock().Now();
}

void QR::StartScanning() {
    StartSequence(LoadScannerInstance());
}

void QR::StopScanning() {
    if (stopping_) {
        return;
    }
    // Set before the sequence starts, so a LoadScannerInstance still waiting for the permission
    // sees it and creates no scanner.
    stopping_ = true;
    StartSequence(StopScannerInstance());
}

platform::Sequence QR::LoadScannerInstance() {
    auto& cameras = platform::Media::Current().Cameras();
    if (!cameras.HasDevice()) {
        platform::Log::Error("QRReader: no camera device");
        // Having no camera takes the normal way out, so CallbackStop is still told.
        StopScanning();
        co_return;
    }
    if (!cameras.HasPermission()) {
        cameras.RequestPermission();
        // The answer is looked at once, after this wait; a permission not granted by then counts
        // as refused.
        co_await platform::WaitSeconds(PermissionWaitSeconds);
        if (!cameras.HasPermission()) {
            platform::Log::Error("QRReader: no camera access permission...");
            try {
                StopScanning();
            } catch (const std::exception& e) {
                platform::Log::Error(platform::FailureLine("QRReader error: can not stop the scanner: ", e));
            }
            co_return;
        }
    }
    if (stopping_) {
        co_return; // closed while the permission was asked for
    }
    try {
        // A repeated start replaces the scanner, and the subscriptions to the old one go with it.
        if (BarcodeScanner) {
            RestartTime = Scheduled(Now());
            ReleaseScanner();
        }
        BarcodeScanner = cameras.CreateScanner();
        // The handlers are in place before StartCamera, so nothing it reports is missed. They
        // capture this, which is why the subscriptions are members that ReleaseScanner resets.
        ready_ = BarcodeScanner->OnReady([this] { CameraReady(); });
        frame_ = BarcodeScanner->OnFrame([this] { ShowFrame(); });
        failed_ = BarcodeScanner->OnFailed([this](const std::string& why) {
            // Handled after the scanner's Update has returned (FixedUpdate): stopping frees it.
            result_.reset();
            failure_ = why;
        });
        BarcodeScanner->StartCamera();
    } catch (const std::exception& e) {
        platform::Log::Error(platform::FailureText("QR.LoadScannerInstance error: ", e));
        StopScanning();
    }
}

// Chooses what CameraImage shows and schedules the first decode. An upright camera's picture is
// shown directly, without a copy; a turned or mirrored one gets upright_, a copy that ShowFrame
// refreshes with each frame.
void QR::CameraReady() {
    platform::RawImage* image = CameraImage.Get();
    if (image == nullptr || !BarcodeScanner) {
        return;
    }
    const int rotation = BarcodeScanner->Rotation();
    const bool mirrored = BarcodeScanner->Mirrored();
    const auto upright = platform::UprightSizeOf(BarcodeScanner->Width(), BarcodeScanner->Height(), rotation);
    if (rotation % 360 != 0 || mirrored) {
        upright_ = std::make_shared<platform::Picture>(upright.Width, upright.Height);
        image->SetPicture(upright_);
        ShowFrame();
    } else {
        upright_.reset();
        image->SetPicture(BarcodeScanner->Picture());
    }
    platform::Element& element = image->GetElement();
    if (upright.Width > 0) {
        // The width stays and the height follows the picture: 640 x 480 on an element 320 wide
        // gives 320 * 480 / 640 = 240. The check above avoids a division by zero.
        element.SetHeight(element.Width() * float(upright.Height) / float(upright.Width));
    }
    // Due at once. As long as RestartTime is 0, FixedUpdate starts no decode.
    RestartTime = Scheduled(Now());
}

void QR::ShowFrame() {
    platform::RawImage* image = CameraImage.Get();
    if (image == nullptr || !BarcodeScanner) {
        return;
    }
    // Without upright_ the image shares the scanner's picture, and marking the element for
    // redrawing is enough.
    if (upright_ && BarcodeScanner->Picture()) {
        platform::CopyUpright(*BarcodeScanner->Picture(), BarcodeScanner->Rotation(),
                              BarcodeScanner->Mirrored(), *upright_);
    }
    image->GetElement().MarkVisualDirty();
}

void QR::FixedUpdate() {
    if (!BarcodeScanner) {
        return;
    }
    BarcodeScanner->Update();
    if (failure_) {
        // Moved into a local first, because StopScanning leads to ReleaseScanner, which clears
        // failure_.
        const std::string why = std::move(*failure_);
        failure_.reset();
        platform::Log::Error("QR.LoadScannerInstance error: " + why);
        StopScanning();
        return;
    }
    if (result_) {
        // The text is moved out of the member, so it stays valid while the callback runs even if
        // this component is destroyed by it.
        auto [format, text] = std::move(*result_);
        result_.reset();
        // Codes of other formats are dropped; the decode handler has already scheduled the next
        // attempt.
        if (format == QrFormat && CallbackOnFound) {
            // The callback may close the reader; nothing of this component is touched after it.
            FoundCallback found = CallbackOnFound;
            found(text);
        }
        return;
    }
    if (RestartTime != 0 && Now() >= RestartTime && !stopping_) {
        Decode();
        // Back to 0 so that the next tick does not start a second decode; the handler passed in
        // Decode sets the next due time.
        RestartTime = 0;
    }
}

void QR::Decode() {
    if (!BarcodeScanner) {
        platform::Log::Error("QRReader: the BarcodeScanner is not initialized!");
        RestartTime = 0;
        return;
    }
    BarcodeScanner->Decode([this](const std::string& format, const std::string& text) {
        if (BarcodeScanner) {
            BarcodeScanner->StopDecoding();
        }
        // With RestartTime at 0, as FixedUpdate leaves it, a result at 12.5 makes the next decode
        // due at 13.5.
        RestartTime = Scheduled(RestartTime + Now() + DecodePauseSeconds);
        result_.emplace(format, text);
    });
}

platform::Sequence QR::StopScannerInstance() {
    if (BarcodeScanner) {
        try {
            BarcodeScanner->StopDecoding();
            BarcodeScanner->Stop();
        } catch (const std::exception& e) {
            // A scanner that fails to stop is only logged, so the release and the stop callback
            // below still follow.
            platform::Log::Error(platform::FailureLine("QRReader StopScanning error: ", e));
        }
        ReleaseScanner();
    }
    RestartTime = 0;
    co_await platform::WaitSeconds(StopPauseSeconds);
    if (CallbackStop) {
        // Called through a copy, since the callback may remove this component and with it the
        // CallbackStop member.
        StopCallback stopped = CallbackStop;
        stopped();
    }
}

// Drops the subscriptions before the scanner they belong to, then whatever it left unhandled.
// Calling it without a scanner does no harm, as each reset then has nothing to do.
void QR::ReleaseScanner() {
    ready_.Reset();
    frame_.Reset();
    failed_.Reset();
    // The raw image keeps the last frame (it shares the picture) while the view fades out.
    BarcodeScanner.reset();
    result_.reset();
    failure_.reset();
}

// Releases at once, without the pause and without telling CallbackStop.
void QR::OnDestroy() {
    ReleaseScanner();
}

} // namespace guide
