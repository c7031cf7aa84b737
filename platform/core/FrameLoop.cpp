/*
 * Advances frame time and runs the subscribed callbacks phase by phase. RunFrame updates the clock
 * values first, so callbacks in all phases see the same Time and DeltaTime, while FixedTime moves
 * with each fixed step.
 */
#include "platform/core/FrameLoop.h"

#include "platform/core/FailureText.h"
#include "platform/core/Log.h"

#include <exception>

namespace platform {

FrameLoop::FrameLoop() = default;

FrameLoop::~FrameLoop() = default;

FrameLoop::Subscription FrameLoop::Subscribe(FramePhase phase, Callback callback) {
    return phases_[size_t(phase)].Add(std::move(callback));
}

void FrameLoop::RunPhase(FramePhase phase) {
    phases_[size_t(phase)].ForEach([](const Callback& callback) {
        // Catching around each single callback lets the rest of the phase run after one fails.
        try {
            callback();
        } catch (const std::exception& e) {
            Log::Error(FailureText("Frame callback failed: ", e));
        }
    });
}

void FrameLoop::RunFrame(double deltaSeconds) {
    inFrame_ = true;
    // A negative delta counts as zero, so frame time never runs backwards.
    delta_ = deltaSeconds < 0 ? 0 : deltaSeconds;
    double previous = time_;
    time_ += delta_;
    ++frameCount_;

    RunPhase(FramePhase::Input);
    fixedAccumulator_ += delta_;
    // Step times count on from the previous frame time. With previous 1.00, delta 0.05 and nothing
    // accumulated, steps run at 1.02 and 1.04, and 0.01 is carried to the next frame.
    fixedTime_ = previous;
    // A small tolerance keeps 0.02 s frames from losing a step to rounding.
    while (fixedAccumulator_ + 1e-9 >= FixedDeltaTime) {
        fixedAccumulator_ -= FixedDeltaTime;
        fixedTime_ += FixedDeltaTime;
        RunPhase(FramePhase::FixedStep);
    }
    RunPhase(FramePhase::Update);
    RunPhase(FramePhase::Sequences);
    RunPhase(FramePhase::Tweens);
    RunPhase(FramePhase::Layout);
    RunPhase(FramePhase::Draw);
    RunPhase(FramePhase::EndOfFrame);
    inFrame_ = false;
}

} // namespace platform
