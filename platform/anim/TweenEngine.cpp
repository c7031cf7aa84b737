#include "platform/anim/TweenEngine.h"

#include "platform/core/Failure.h"
#include "platform/core/FailureText.h"
#include "platform/core/Log.h"
#include "platform/core/Platform.h"

#include <algorithm>
#include <vector>

namespace platform {

namespace {
// Frame times are sums of frame lengths; a tiny tolerance keeps a 0.3 s tween from missing
// its end by one frame to rounding.
constexpr double TimeTolerance = 1e-9;
} // namespace

struct TweenEngine::Running {
    Entry Tween;
    double StartTime = 0;
    bool Ended = false;
};

// One engine per live frame loop. The loop's liveness is read from a token that the loop itself
// keeps inside the engine's callback; a loop at a reused address is then never mistaken for an
// old one.
struct TweenEngineRegistry {
    static std::vector<std::unique_ptr<TweenEngine>>& Engines() {
        static std::vector<std::unique_ptr<TweenEngine>> engines;
        return engines;
    }
};

TweenEngine::TweenEngine(FrameLoop& loop) : loop_(&loop) {
    auto alive = std::make_shared<int>(0);
    loopAlive_ = alive;
    subscription_ = loop.Subscribe(FramePhase::Tweens, [this, alive] { Tick(); });
}

TweenEngine::~TweenEngine() = default;

TweenEngine& TweenEngine::Current() {
    if (!Platform::HasCurrent()) {
        throw Failure("TweenEngine: no platform is running");
    }
    FrameLoop& loop = Platform::Current().Loop();
    auto& engines = TweenEngineRegistry::Engines();
    std::erase_if(engines, [](const auto& engine) { return engine->loopAlive_.expired(); });
    for (auto& engine : engines) {
        if (engine->loop_ == &loop) {
            return *engine;
        }
    }
    engines.push_back(std::make_unique<TweenEngine>(loop));
    return *engines.back();
}

TweenHandle TweenEngine::Start(Entry entry) {
    auto running = std::make_shared<Running>();
    running->Tween = std::move(entry);
    running->Tween.Duration = std::max(0.0, running->Tween.Duration);
    running->Tween.Delay = std::max(0.0, running->Tween.Delay);
    running->StartTime = loop_->Time();
    std::uint64_t id = nextId_++;
    running_.emplace(id, std::move(running));
    return TweenHandle{id};
}

void TweenEngine::Cancel(TweenHandle handle) {
    auto it = running_.find(handle.Id);
    if (it != running_.end()) {
        it->second->Ended = true;
        running_.erase(it);
    }
}

void TweenEngine::CancelOwner(const void* owner) {
    if (owner == nullptr) {
        return;
    }
    std::erase_if(running_, [owner](auto& item) {
        if (item.second->Tween.Owner != owner) {
            return false;
        }
        item.second->Ended = true;
        return true;
    });
}

void TweenEngine::CancelAll() {
    for (auto& [id, running] : running_) {
        running->Ended = true;
    }
    running_.clear();
}

bool TweenEngine::IsRunning(TweenHandle handle) const {
    return running_.contains(handle.Id);
}

size_t TweenEngine::Count() const {
    return running_.size();
}

void TweenEngine::Tick() {
    double now = loop_->Time();
    // Walk by id: callbacks may start and cancel tweens, and a tween started here runs its first
    // step in this pass. The shared pointer keeps the callback alive while it runs, even when
    // the callback cancels its own tween.
    std::uint64_t lastId = 0;
    while (true) {
        auto it = running_.upper_bound(lastId);
        if (it == running_.end()) {
            break;
        }
        lastId = it->first;
        std::shared_ptr<Running> running = it->second;
        Entry& tween = running->Tween;
        try {
            if (tween.Alive && !tween.Alive()) {
                Cancel(TweenHandle{lastId});
                continue;
            }
            double elapsed = now - running->StartTime - tween.Delay;
            if (elapsed < -TimeTolerance) {
                continue;
            }
            bool last = tween.Duration <= 0 || elapsed + TimeTolerance >= tween.Duration;
            double eased = last ? 1.0 : EaseValue(tween.Easing, std::max(0.0, elapsed) / tween.Duration);
            if (tween.Apply) {
                tween.Apply(eased);
            }
            if (!last || running->Ended) {
                continue;
            }
            running->Ended = true;
            running_.erase(lastId);
            if (tween.Complete) {
                tween.Complete();
            }
        } catch (const std::exception& e) {
            Log::Error(FailureText("Tween callback failed: ", e));
            Cancel(TweenHandle{lastId});
        }
    }
}

} // namespace platform
