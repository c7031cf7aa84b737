/*
 * Opens the mixer device on first need, reads each clip on its own thread and delivers the results
 * on the frame loop. Load queues a Job whose worker runs Run and leaves its result there;
 * HandOver, called at the input phase, joins the worker and passes the result to the AudioLoad the
 * caller holds. The AudioLoad is thus changed only by HandOver, while the worker just reads its
 * path.
 */
#include "platform/media/AudioService.h"

#include "platform/core/Failure.h"
#include "platform/core/Log.h"
#include "platform/core/Platform.h"
#include "platform/media/sdl/MixerAudioPlayer.h"
#include "platform/media/sdl/MixerClip.h"

#include <mutex>
#include <thread>
#include <vector>

namespace platform {

struct AudioService::Impl {
    // A load on its worker; the result waits here until a frame hands it over.
    struct Job {
        std::shared_ptr<AudioLoad> Load;
        std::thread Worker;
        std::mutex Mutex;
        bool Finished = false;
        AudioClipPtr Clip;
        std::string Error;
    };

    Platform& Owner;
    MediaTiming Timing;
    bool Opened = false;
    std::shared_ptr<sdl::MixerDevice> Device;
    std::unique_ptr<sdl::MixerAudioPlayer> Player;
    // Held by pointer because each worker keeps a reference to its Job, which must stay put when
    // the vector grows or closes gaps.
    std::vector<std::unique_ptr<Job>> Jobs;
    FrameLoop::Subscription Poll;

    Impl(Platform& owner, MediaTiming timing) : Owner(owner), Timing(timing) {}

    ~Impl() {
        // Destroying a thread that is still joinable ends the program, so workers are waited for
        // before Jobs is destroyed.
        for (auto& job : Jobs) {
            if (job->Worker.joinable()) {
                job->Worker.join();
            }
        }
    }

    void Open() {
        if (Opened) {
            return;
        }
        // Set before the attempt, so a failed one is not repeated and warns once.
        Opened = true;
        try {
            Device = std::make_shared<sdl::MixerDevice>(Timing);
            const RealClock* clock = Timing == MediaTiming::Simulated ? &Owner.Clock() : nullptr;
            Player = std::make_unique<sdl::MixerAudioPlayer>(Device, Owner.Loop(), clock);
        } catch (const std::exception& e) {
            Log::Warning(std::string("Audio output unavailable: ") + e.what());
            // The device may have opened before the player failed; both are cleared, so they are
            // present or absent together.
            Player.reset();
            Device.reset();
        }
    }

    static void Run(Job& job, const std::shared_ptr<sdl::MixerDevice>& device) {
        AudioClipPtr clip;
        std::string error;
        try {
            clip = std::make_shared<sdl::MixerClip>(device, job.Load->File());
        } catch (const std::exception& e) {
            error = e.what();
        }
        // The clip is built before the lock is taken, so HandOver never waits on the mutex for a
        // whole file to be read.
        std::lock_guard lock(job.Mutex);
        job.Clip = std::move(clip);
        job.Error = std::move(error);
        job.Finished = true;
    }

    void HandOver() {
        std::erase_if(Jobs, [this](std::unique_ptr<Job>& job) {
            if (job->Worker.joinable()) {
                // Under simulated timing a load is due at the first frame, whatever the machine's speed.
                if (Timing == MediaTiming::RealTime) {
                    std::lock_guard lock(job->Mutex);
                    if (!job->Finished) {
                        return false;
                    }
                }
                // With simulated timing this blocks until the worker ends. Once joined, the job's
                // fields can be read without the lock.
                job->Worker.join();
            }
            job->Load->Finish(std::move(job->Clip), std::move(job->Error));
            return true;
        });
    }
};

AudioService::AudioService(Platform& platform, MediaTiming timing)
    : impl_(std::make_unique<Impl>(platform, timing)) {
    impl_->Poll = platform.Loop().Subscribe(FramePhase::Input, [this] { impl_->HandOver(); });
}

AudioService::~AudioService() = default;

AudioPlayer* AudioService::Output() {
    impl_->Open();
    return impl_->Player.get();
}

std::shared_ptr<sdl::MixerDevice> AudioService::Device() {
    impl_->Open();
    return impl_->Device;
}

std::shared_ptr<AudioLoad> AudioService::Load(const std::filesystem::path& file) {
    impl_->Open();
    auto load = std::make_shared<AudioLoad>(file);
    auto job = std::make_unique<Impl::Job>();
    job->Load = load;
    // A job without a worker still goes through the queue, so the caller sees the failure at the
    // next hand-over, not on return from Load.
    if (!impl_->Device) {
        job->Error = "no audio device";
        job->Finished = true;
    } else {
        job->Worker = std::thread(&Impl::Run, std::ref(*job), impl_->Device);
    }
    impl_->Jobs.push_back(std::move(job));
    return load;
}

} // namespace platform
