#pragma once

#include "platform/core/CallbackList.h"

#include <array>
#include <cstdint>
#include <functional>

namespace platform {

// The stages of one frame, in the order they run.
enum class FramePhase {
    Input,      // read input
    FixedStep,  // once per fixed step of 0.02 s that the elapsed time needs
    Update,     // per-frame update of every active component
    Sequences,  // resume step sequences waiting for a frame or for seconds
    Tweens,     // advance tweens
    Layout,     // layout pass for what is dirty
    Draw,       // draw
    EndOfFrame, // resume sequences waiting for the end of the frame, destroy marked elements
};

// Drives frames. Frame time is in seconds, fixed within a frame; the caller says how
// much time each frame covers (real elapsed time on the desktop, a constant in simulation).
class FrameLoop {
public:
    using Callback = std::function<void()>;
    static constexpr double FixedDeltaTime = 0.02;

    // Ends the callback's subscription when destroyed (see CallbackList).
    using Subscription = CallbackSubscription;

    FrameLoop();
    ~FrameLoop();
    FrameLoop(const FrameLoop&) = delete;
    FrameLoop& operator=(const FrameLoop&) = delete;

    // Callbacks of one phase run in the order they were added. An exception that escapes
    // a callback is logged and the frame goes on. A callback added while its phase runs first
    // runs the next time the phase comes round.
    [[nodiscard]] Subscription Subscribe(FramePhase phase, Callback callback);

    // Runs one frame that advances frame time by deltaSeconds.
    void RunFrame(double deltaSeconds);

    double Time() const { return time_; }
    double DeltaTime() const { return delta_; }
    // During the fixed-step phase: the time of the step being run.
    double FixedTime() const { return fixedTime_; }
    std::uint64_t FrameCount() const { return frameCount_; }
    bool InFrame() const { return inFrame_; }

private:
    void RunPhase(FramePhase phase);

    std::array<CallbackList<void()>, size_t(FramePhase::EndOfFrame) + 1> phases_;
    double time_ = 0;
    double delta_ = 0;
    double fixedTime_ = 0;
    double fixedAccumulator_ = 0;
    std::uint64_t frameCount_ = 0;
    bool inFrame_ = false;
};

} // namespace platform
