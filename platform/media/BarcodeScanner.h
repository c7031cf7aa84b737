#pragma once

#include "platform/core/CallbackList.h"
#include "platform/gfx/Picture.h"
#include "platform/media/Barcode.h"
#include "platform/media/Camera.h"
#include "platform/media/MediaTiming.h"

#include <functional>
#include <memory>
#include <stop_token>
#include <string>

namespace platform {

class RealClock;

// A camera with a barcode reader behind it. The camera opens on a worker thread; its frames go
// into Picture() (for a raw image) and, while a decode is asked for, to a decoder thread; ready,
// failure and results are told on the main thread during Update(). Main thread only; Stop (or
// the destructor) ends the threads and releases the camera at once, also while a decode runs.
class BarcodeScanner {
public:
    // Opens the camera on the worker; throws platform::Failure when none opens. It should give up
    // soon once stop is requested.
    using Opener = std::function<std::unique_ptr<Camera>(std::stop_token stop)>;
    using DecodeCallback = std::function<void(const std::string& format, const std::string& text)>;

    BarcodeScanner(Opener opener, const RealClock& clock, MediaTiming timing);
    ~BarcodeScanner();
    BarcodeScanner(const BarcodeScanner&) = delete;
    BarcodeScanner& operator=(const BarcodeScanner&) = delete;

    // Opens the camera (once). OnReady follows with the first frame, or OnFailed with the reason.
    void StartCamera();
    [[nodiscard]] CallbackSubscription OnReady(std::function<void()> callback) {
        return ready_.Add(std::move(callback));
    }
    [[nodiscard]] CallbackSubscription OnFailed(std::function<void(const std::string&)> callback) {
        return failed_.Add(std::move(callback));
    }
    // After each new frame in Picture().
    [[nodiscard]] CallbackSubscription OnFrame(std::function<void()> callback) {
        return frame_.Add(std::move(callback));
    }

    bool IsReady() const { return readyState_; }
    // The camera picture (empty until ready), changed in place with every frame.
    const PicturePtr& Picture() const { return shown_; }
    int Width() const;
    int Height() const;
    int Rotation() const;
    bool Mirrored() const;

    // Decodes the frames that come until one holds a barcode, then calls back once with it.
    // A new request replaces the one before.
    void Decode(DecodeCallback callback);
    // Forgets the request; a decode under way finishes unseen.
    void StopDecoding();
    bool IsDecoding() const { return static_cast<bool>(request_); }

    // Takes a new frame and hands over what the threads finished. Call every frame or step.
    void Update();

    // Ends decoding and capture and releases the camera; the scanner can be started again.
    void Stop();

private:
    struct Threads;

    void FinishOpening();
    void TakeFrame();
    void HandOverResult();
    void Fail(const std::string& reason);

    const RealClock& clock_;
    MediaTiming timing_;
    Opener opener_;
    std::unique_ptr<Threads> threads_;
    std::unique_ptr<Camera> camera_;
    MutablePicturePtr picture_;
    PicturePtr shown_;
    std::vector<uint8_t> next_;
    uint64_t requestNumber_ = 0;
    bool readyState_ = false;
    DecodeCallback request_;
    CallbackList<void()> ready_;
    CallbackList<void(const std::string&)> failed_;
    CallbackList<void()> frame_;
};

} // namespace platform
