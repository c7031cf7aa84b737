#pragma once

#include "platform/gfx/Picture.h"
#include "platform/gfx/PictureScale.h"

#include <atomic>
#include <memory>
#include <string>

namespace guide {

// What a picture is expected to be, by its address: WebP, or one of the platform's PNG and JPEG.
enum class ExpectedPicture { PngOrJpeg, Webp };

// One decode handed to a worker. The main thread polls Done(); Picture and Error are written
// by the worker before Done() turns true and never after.
class PictureDecodeJob {
public:
    bool Done() const { return done_.load(std::memory_order_acquire); }
    // The decoded picture; null when decoding failed (Error() says why).
    const platform::PicturePtr& Picture() const { return picture_; }
    const std::string& Error() const { return error_; }

private:
    friend class PictureDecodeQueue;
    std::string bytes_;
    ExpectedPicture expected_ = ExpectedPicture::PngOrJpeg;
    platform::PictureSize cover_;
    platform::PicturePtr picture_;
    std::string error_;
    std::atomic<bool> done_{false};
};

// Decodes pictures on a few worker threads, so reading many pictures never stalls a frame.
// Jobs nobody holds any more are skipped. The queue is process-wide and joins its workers
// when the process ends.
class PictureDecodeQueue {
public:
    static PictureDecodeQueue& Shared();

    // A cover size above 0 reduces the decoded picture to what still covers that many pixels
    // (see platform::CoverSize): a thumbnail is kept at the size it is shown.
    std::shared_ptr<const PictureDecodeJob> Submit(std::string bytes, ExpectedPicture expected,
                                                   platform::PictureSize cover = {});

    // Decodes on the calling thread (the same rules as the workers).
    static void DecodeNow(PictureDecodeJob& job);

    ~PictureDecodeQueue();

private:
    PictureDecodeQueue();
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace guide
