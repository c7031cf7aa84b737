#pragma once

#include "platform/anim/Ease.h"
#include "platform/core/FrameLoop.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

namespace platform {

// Identifies one started tween.
struct TweenHandle {
    std::uint64_t Id = 0;
    bool Valid() const { return Id != 0; }
    bool operator==(const TweenHandle&) const = default;
};

// Runs tweens in the frame loop's Tweens phase on frame time. A tween begins at the frame time
// it is started at, waits its delay, then reports its progress once per frame and lands exactly
// on its end when the duration is over. Typed tweens are built with Tween<T> (Tween.h).
class TweenEngine {
public:
    // A type-erased tween. Apply receives the eased progress (1 on the last call).
    struct Entry {
        double Duration = 0.3;
        double Delay = 0;
        platform::Ease Easing = platform::Ease::CubicInOut;
        std::function<void(double eased)> Apply;
        std::function<void()> Complete;
        // When set and false, the tween ends without calling back: its target is gone.
        std::function<bool()> Alive;
        // Tag for CancelOwner, so a component can drop all its tweens at once.
        const void* Owner = nullptr;
    };

    explicit TweenEngine(FrameLoop& loop);
    ~TweenEngine();
    TweenEngine(const TweenEngine&) = delete;
    TweenEngine& operator=(const TweenEngine&) = delete;

    // The engine of the current platform's frame loop, made on first use. Throws
    // platform::Failure when no platform is current.
    static TweenEngine& Current();

    TweenHandle Start(Entry entry);
    // Ends a tween without any further callback; unknown or finished handles are ignored.
    void Cancel(TweenHandle handle);
    void CancelOwner(const void* owner);
    void CancelAll();
    bool IsRunning(TweenHandle handle) const;
    size_t Count() const;

    FrameLoop& Loop() const { return *loop_; }

private:
    struct Running;
    void Tick();

    FrameLoop* loop_;
    std::map<std::uint64_t, std::shared_ptr<Running>> running_;
    std::uint64_t nextId_ = 1;
    // Lives inside the loop's callback, so it expires when the loop goes away.
    std::weak_ptr<void> loopAlive_;
    FrameLoop::Subscription subscription_;

    friend struct TweenEngineRegistry;
};

} // namespace platform
