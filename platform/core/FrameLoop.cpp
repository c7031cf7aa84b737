#include "platform/core/FrameLoop.h"

#include "platform/core/FailureText.h"
#include "platform/core/Log.h"

#include <exception>

namespace platform {

FrameLoop::FrameLoop() : self_(std::make_shared<FrameLoop*>(this)) {}

FrameLoop::~FrameLoop() = default;

FrameLoop::Subscription FrameLoop::Subscribe(FramePhase phase, Callback callback) {
    int id = nextId_++;
    callbacks_[phase].emplace(id, std::move(callback));
    return Subscription(self_, phase, id);
}

void FrameLoop::Unsubscribe(FramePhase phase, int id) { callbacks_[phase].erase(id); }

void FrameLoop::RunPhase(FramePhase phase) {
    auto& map = callbacks_[phase];
    // Walk by id so that callbacks may subscribe or unsubscribe while the phase runs.
    int lastId = 0;
    while (true) {
        auto it = map.upper_bound(lastId);
        if (it == map.end()) {
            break;
        }
        lastId = it->first;
        Callback callback = it->second;
        try {
            callback();
        } catch (const std::exception& e) {
            Log::Error(FailureText("Frame callback failed: ", e));
        }
    }
}

void FrameLoop::RunFrame(double deltaSeconds) {
    inFrame_ = true;
    delta_ = deltaSeconds < 0 ? 0 : deltaSeconds;
    double previous = time_;
    time_ += delta_;
    ++frameCount_;

    RunPhase(FramePhase::Input);
    fixedAccumulator_ += delta_;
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

FrameLoop::Subscription::Subscription(Subscription&& other) noexcept
    : loop_(std::move(other.loop_)), phase_(other.phase_), id_(other.id_) {
    other.id_ = 0;
}

FrameLoop::Subscription& FrameLoop::Subscription::operator=(Subscription&& other) noexcept {
    if (this != &other) {
        Reset();
        loop_ = std::move(other.loop_);
        phase_ = other.phase_;
        id_ = other.id_;
        other.id_ = 0;
    }
    return *this;
}

FrameLoop::Subscription::~Subscription() { Reset(); }

void FrameLoop::Subscription::Reset() {
    if (id_ != 0) {
        if (auto loop = loop_.lock()) {
            (*loop)->Unsubscribe(phase_, id_);
        }
        id_ = 0;
    }
}

} // namespace platform
