#pragma once

#include "platform/anim/Interpolate.h"
#include "platform/anim/TweenEngine.h"

#include <functional>
#include <memory>
#include <utility>

namespace platform {

// A value tween from From to To, built by chained calls and started on an engine:
//
//   Tween(0.f, 1.f, 0.3).Delay(0.6).OnUpdate([g](float a) { ... }).AliveWhile(handle).Start();
//
// Works for float, double, Color and vector types with +, - and * by float. Cubic ease-in-out
// unless told otherwise. OnUpdate receives the value once per frame from the end of the delay
// on, the last time with exactly To; OnComplete runs after that last update.
template <typename T> class Tween {
public:
    Tween(T from, T to, double duration) : from_(std::move(from)), to_(std::move(to)) {
        entry_.Duration = duration;
    }

    Tween& Delay(double seconds) {
        entry_.Delay = seconds;
        return *this;
    }
    Tween& Easing(platform::Ease ease) {
        entry_.Easing = ease;
        return *this;
    }
    Tween& OnUpdate(std::function<void(const T&)> callback) {
        update_ = std::move(callback);
        return *this;
    }
    Tween& OnComplete(std::function<void()> callback) {
        entry_.Complete = std::move(callback);
        return *this;
    }
    // The tween ends silently once alive() is false (checked before every step).
    Tween& AliveWhile(std::function<bool()> alive) {
        entry_.Alive = std::move(alive);
        return *this;
    }
    // The tween ends silently once the token has expired.
    template <typename U> Tween& AliveWhile(std::weak_ptr<U> token) {
        entry_.Alive = [token = std::move(token)] { return !token.expired(); };
        return *this;
    }
    Tween& Owner(const void* owner) {
        entry_.Owner = owner;
        return *this;
    }

    TweenHandle Start(TweenEngine& engine) {
        TweenEngine::Entry entry = entry_;
        entry.Apply = [from = from_, to = to_, update = update_](double eased) {
            if (update) {
                update(eased >= 1.0 ? to : Interpolate(from, to, eased));
            }
        };
        return engine.Start(std::move(entry));
    }
    // On the current platform's engine.
    TweenHandle Start() { return Start(TweenEngine::Current()); }

private:
    T from_;
    T to_;
    std::function<void(const T&)> update_;
    TweenEngine::Entry entry_;
};

} // namespace platform
