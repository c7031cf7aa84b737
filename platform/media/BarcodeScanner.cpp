/*
 * Opens a camera and decodes its frames off the main thread, while what the caller is told comes
 * from Update(). StartCamera makes a Threads block with two workers; Update takes the opened
 * camera, then a frame, then a finished result. One frame at a time passes through the block's
 * fields under its mutex, and Busy holds back the next until the result is taken. camera_, the
 * pictures and the request are touched by the main thread only and need no lock. Callbacks may
 * call Stop, so code that goes on after telling them checks its pointers again.
 */
#include "platform/media/BarcodeScanner.h"

#include "platform/core/Platform.h"
#include "platform/media/zxing/BarcodeReader.h"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace platform {

// The worker that opens the camera and the one that decodes frames. Destroying it stops both:
// the opener is asked to give up, a decode under way runs to its end (a few milliseconds).
struct BarcodeScanner::Threads {
    std::mutex Mutex;
    std::condition_variable_any Changed;

    bool Opened = false;
    bool Taken = false; // the opened camera (or the error) has gone to the scanner
    std::unique_ptr<Camera> OpenedCamera;
    std::string OpenError;

    std::vector<uint8_t> Input;
    int InputWidth = 0;
    int InputHeight = 0;
    uint64_t InputRequest = 0;
    bool InputWaiting = false;
    bool Busy = false; // from a frame handed over until its result has been taken
    bool ResultWaiting = false;
    uint64_t ResultRequest = 0;
    std::optional<Barcode> Result;

    std::jthread Opening;
    std::jthread Decoder; // last: stopped and joined first

    void Open(std::stop_token stop, const Opener& opener) {
        std::unique_ptr<Camera> camera;
        std::string error;
        try {
            camera = opener(stop);
        } catch (const std::exception& e) {
            error = e.what();
        }
        // The opener has run without the lock, so Update can look at Opened while a device is
        // slow. Camera, error and flag change together; Opened with a null camera means failure.
        std::lock_guard lock(Mutex);
        OpenedCamera = std::move(camera);
        OpenError = std::move(error);
        Opened = true;
        Changed.notify_all();
    }

    void Decode(std::stop_token stop) {
        std::vector<uint8_t> frame;
        while (true) {
            int width = 0;
            int height = 0;
            uint64_t request = 0;
            {
                std::unique_lock lock(Mutex);
                // False means that stop was asked for and no frame waits; a frame already waiting
                // is still decoded before the loop ends.
                if (!Changed.wait(lock, stop, [this] { return InputWaiting; })) {
                    return;
                }
                // Trading buffers keeps the lock short and reuses memory: the main thread can fill
                // one buffer while this thread decodes the other.
                frame.swap(Input);
                width = InputWidth;
                height = InputHeight;
                request = InputRequest;
                InputWaiting = false;
            }
            std::optional<Barcode> found = zx::ReadBarcode(frame.data(), width, height);
            std::lock_guard lock(Mutex);
            Result = std::move(found);
            ResultRequest = request;
            ResultWaiting = true;
            Changed.notify_all();
        }
    }
};

BarcodeScanner::BarcodeScanner(Opener opener, const RealClock& clock, MediaTiming timing)
    : clock_(clock), timing_(timing), opener_(std::move(opener)) {}

BarcodeScanner::~BarcodeScanner() {
    Stop();
}

int BarcodeScanner::Width() const {
    return camera_ ? camera_->Width() : 0;
}

int BarcodeScanner::Height() const {
    return camera_ ? camera_->Height() : 0;
}

int BarcodeScanner::Rotation() const {
    return camera_ ? camera_->Rotation() : 0;
}

bool BarcodeScanner::Mirrored() const {
    return camera_ ? camera_->Mirrored() : false;
}

void BarcodeScanner::StartCamera() {
    if (threads_) {
        return;
    }
    threads_ = std::make_unique<Threads>();
    Threads& threads = *threads_;
    // The worker holds a plain reference to the Threads block, which stays valid because
    // destroying the block joins the thread. It gets its own copy of the opener.
    threads.Opening =
        std::jthread([&threads, opener = opener_](std::stop_token stop) { threads.Open(stop, opener); });
    threads.Decoder = std::jthread([&threads](std::stop_token stop) { threads.Decode(stop); });
}

void BarcodeScanner::Decode(DecodeCallback callback) {
    request_ = std::move(callback);
    ++requestNumber_;
}

void BarcodeScanner::StopDecoding() {
    request_ = nullptr;
    ++requestNumber_;
}

void BarcodeScanner::Update() {
    if (!threads_) {
        return;
    }
    if (!camera_) {
        FinishOpening();
    }
    if (camera_) {
        TakeFrame();
    }
    // Both steps above can end in Stop, through a failure or a callback, which leaves threads_
    // null.
    if (threads_) {
        HandOverResult();
    }
}

void BarcodeScanner::FinishOpening() {
    std::unique_lock lock(threads_->Mutex);
    if (timing_ == MediaTiming::Simulated) {
        // Waits for the opener, so a simulated run gets its camera in the same Update each time.
        threads_->Changed.wait(lock, [this] { return threads_->Opened; });
    }
    if (!threads_->Opened || threads_->Taken) {
        return;
    }
    threads_->Taken = true;
    std::string error = std::move(threads_->OpenError);
    camera_ = std::move(threads_->OpenedCamera);
    // Unlocked before Fail, since Stop joins the workers and destroys the mutex. The error was
    // moved out of the block for the same reason.
    lock.unlock();
    if (!camera_) {
        Fail(error.empty() ? "no camera opened" : error);
        return;
    }
    picture_ = std::make_shared<platform::Picture>(camera_->Width(), camera_->Height());
    next_.assign(picture_->Pixels().size(), 0);
}

void BarcodeScanner::TakeFrame() {
    bool taken = false;
    try {
        taken = camera_->TakeFrame(clock_.Now(), next_);
    } catch (const std::exception& e) {
        Fail(e.what());
        return;
    }
    if (!taken) {
        return;
    }
    picture_->SwapPixels(next_);
    if (!readyState_) {
        readyState_ = true;
        shown_ = picture_;
        ready_.Notify();
        if (!camera_) {
            return; // a callback stopped the scanner
        }
    }
    frame_.Notify();
    if (!request_ || !threads_) {
        return;
    }
    std::unique_lock lock(threads_->Mutex);
    if (threads_->Busy) {
        return;
    }
    threads_->Input.assign(picture_->Pixels().begin(), picture_->Pixels().end());
    threads_->InputWidth = picture_->Width();
    threads_->InputHeight = picture_->Height();
    threads_->InputRequest = requestNumber_;
    threads_->InputWaiting = true;
    threads_->Busy = true;
    threads_->Changed.notify_all();
    if (timing_ == MediaTiming::Simulated) {
        threads_->Changed.wait(lock, [this] { return threads_->ResultWaiting; });
    }
}

void BarcodeScanner::HandOverResult() {
    std::optional<Barcode> result;
    {
        std::lock_guard lock(threads_->Mutex);
        if (!threads_->ResultWaiting) {
            return;
        }
        threads_->ResultWaiting = false;
        threads_->Busy = false;
        // Example: Decode makes the number 1 and a frame goes out as 1; StopDecoding makes it 2,
        // so that result is dropped. Busy is already cleared, so the next request is not held up.
        if (threads_->ResultRequest != requestNumber_) {
            return; // asked for before the request was stopped or replaced
        }
        result = std::move(threads_->Result);
    }
    if (result && request_) {
        // Moved out before the call, so the callback can ask for another decode or stop the
        // scanner without destroying itself while it runs. A frame without a barcode leaves the
        // request in place for the next one.
        DecodeCallback callback = std::move(request_);
        request_ = nullptr;
        callback(result->Format, result->Text);
    }
}

void BarcodeScanner::Fail(const std::string& reason) {
    Stop();
    failed_.Notify(reason);
}

void BarcodeScanner::Stop() {
    request_ = nullptr;
    threads_.reset();
    camera_.reset();
    readyState_ = false;
}

} // namespace platform
