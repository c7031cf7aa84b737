/*
 * Decodes pictures on a few worker threads. Submit() fills a job, queues it and returns it; a
 * worker takes it out, and DecodeNow() checks the format, decodes, scales down if needed and sets
 * done_ as the last step. The mutex in State guards the queue and the stop flag, while a job under
 * way belongs to its worker until done_ is set.
 */
#include "app/media/PictureDecodeQueue.h"

#include "platform/gfx/PictureDecoder.h"
#include "platform/gfx/PictureScale.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace guide {

struct PictureDecodeQueue::State {
    std::mutex Mutex;
    std::condition_variable Wake;
    // Weak, so a caller that drops its job before a worker reaches it cancels the work.
    std::deque<std::weak_ptr<PictureDecodeJob>> Jobs;
    std::vector<std::thread> Workers;
    bool Stopping = false;
};

PictureDecodeQueue& PictureDecodeQueue::Shared() {
    static PictureDecodeQueue queue;
    return queue;
}

PictureDecodeQueue::PictureDecodeQueue() : state_(std::make_unique<State>()) {
    // Half the hardware threads, between 1 and 4: 6 give 3, 16 give 4. An unknown count is
    // reported as 0 and gives 1.
    const unsigned count = std::clamp(std::thread::hardware_concurrency() / 2, 1u, 4u);
    for (unsigned i = 0; i < count; ++i) {
        // The plain pointer stays valid because the destructor joins the workers before state_ is
        // released.
        state_->Workers.emplace_back([state = state_.get()] {
            while (true) {
                std::shared_ptr<PictureDecodeJob> job;
                {
                    std::unique_lock lock(state->Mutex);
                    state->Wake.wait(lock, [state] { return state->Stopping || !state->Jobs.empty(); });
                    // Stopping comes before the remaining jobs: those still queued are never
                    // decoded, and their done_ stays false.
                    if (state->Stopping) {
                        return;
                    }
                    job = state->Jobs.front().lock();
                    state->Jobs.pop_front();
                }
                if (job) {
                    // Runs outside the lock, so a long decode holds up neither Submit() nor the
                    // other workers.
                    DecodeNow(*job);
                }
            }
        });
    }
}

PictureDecodeQueue::~PictureDecodeQueue() {
    {
        std::lock_guard lock(state_->Mutex);
        state_->Stopping = true;
    }
    // Wakes all the workers, since each has to see the flag; join() then waits for decodes already
    // under way.
    state_->Wake.notify_all();
    for (auto& worker : state_->Workers) {
        worker.join();
    }
}

std::shared_ptr<const PictureDecodeJob>
PictureDecodeQueue::Submit(std::string bytes, ExpectedPicture expected, platform::PictureSize cover) {
    auto job = std::make_shared<PictureDecodeJob>();
    job->bytes_ = std::move(bytes);
    job->expected_ = expected;
    job->cover_ = cover;
    {
        std::lock_guard lock(state_->Mutex);
        // The job is complete before it is queued, because a worker may take it as soon as the
        // lock is released.
        state_->Jobs.push_back(job);
    }
    state_->Wake.notify_one();
    return job;
}

void PictureDecodeQueue::DecodeNow(PictureDecodeJob& job) {
    try {
        const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(job.bytes_.data()),
                                             job.bytes_.size());
        const platform::PictureFormat format = platform::PictureDecoder::Detect(bytes);
        // The address decides the decoder: WebP data under another name, or PNG data under a
        // ".webp" name, is not a picture the decoder in charge would accept.
        const bool accepted =
            job.expected_ == ExpectedPicture::Webp
                ? format == platform::PictureFormat::Webp
                : format == platform::PictureFormat::Png || format == platform::PictureFormat::Jpeg;
        if (!accepted) {
            job.error_ = job.expected_ == ExpectedPicture::Webp ? "the data is not a WebP picture"
                                                                : "the data is not a PNG or JPEG picture";
        } else {
            platform::MutablePicturePtr picture = platform::PictureDecoder::Decode(bytes);
            const platform::PictureSize full{picture->Width(), picture->Height()};
            const platform::PictureSize shown = platform::CoverSize(full, job.cover_);
            job.picture_ =
                shown == full ? std::move(picture) : platform::ScaleDown(*picture, shown.Width, shown.Height);
        }
    } catch (const std::exception& e) {
        // A failed job carries an error and no picture.
        job.picture_.reset();
        job.error_ = e.what();
    }
    // The caller may keep the job for long, so the encoded data is let go; clear() alone would
    // keep the memory.
    job.bytes_.clear();
    job.bytes_.shrink_to_fit();
    // Must stay last: a thread that reads true with acquire ordering also sees the picture or
    // error written before it.
    job.done_.store(true, std::memory_order_release);
}

} // namespace guide
