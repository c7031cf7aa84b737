/*
 * Runs UI components from a frame loop: fixed steps and updates walk the list of registered
 * components, and the end of the frame deletes what was marked. A registered component that has
 * not started is queued, started in the next update, and gets per-frame calls only from then on.
 * Leaving nulls the list slot instead of erasing it, so a pass can go on by index; compaction
 * closes the gaps.
 */
#include "platform/ui/UiSystem.h"

#include "platform/core/Platform.h"
#include "platform/ui/Component.h"
#include "platform/ui/Element.h"

#include <algorithm>

namespace platform {

// One system per live frame loop, found the way the tween engine finds its own: the loop's
// liveness is a token kept inside the system's frame callbacks.
struct UiSystemRegistry {
    static std::vector<std::shared_ptr<UiSystem>>& Systems() {
        static std::vector<std::shared_ptr<UiSystem>> systems;
        return systems;
    }
};

UiSystem::UiSystem(FrameLoop& loop) : loop_(&loop) {
    // Once the constructor returns, only the callbacks hold this token, so it expires when the
    // loop drops them and Current can spot a dead loop without touching loop_.
    auto alive = std::make_shared<int>(0);
    loopAlive_ = alive;
    fixedSub_ = loop.Subscribe(FramePhase::FixedStep, [this, alive] { RunFixedStep(); });
    updateSub_ = loop.Subscribe(FramePhase::Update, [this, alive] { RunUpdate(); });
    endSub_ = loop.Subscribe(FramePhase::EndOfFrame, [this, alive] { FlushDestroyed(); });
}

UiSystem::~UiSystem() {
    for (Component* c : live_) {
        if (c) {
            c->system_.reset();
        }
    }
}

UiSystem* UiSystem::Current() {
    if (!Platform::HasCurrent()) {
        return nullptr;
    }
    FrameLoop& loop = Platform::Current().Loop();
    auto& systems = UiSystemRegistry::Systems();
    // Dead systems go first: a new loop may sit at the address of an old one and would match its
    // loop_ pointer.
    std::erase_if(systems, [](const auto& system) { return system->loopAlive_.expired(); });
    for (auto& system : systems) {
        if (system->loop_ == &loop) {
            return system.get();
        }
    }
    systems.push_back(std::make_shared<UiSystem>(loop));
    return systems.back().get();
}

size_t UiSystem::LiveComponentCount() const {
    // Nulled slots stay until Compact, so size() could count too many.
    return size_t(std::count_if(live_.begin(), live_.end(), [](Component* c) { return c != nullptr; }));
}

void UiSystem::Register(Component& component) {
    if (!component.system_.expired()) {
        return;
    }
    component.system_ = weak_from_this();
    // Only components with per-frame work are visited every frame.
    if (!component.HasRole(ComponentRole::Idle)) {
        component.registryIndex_ = live_.size();
        live_.push_back(&component);
    }
    if (!component.started_) {
        startQueue_.push_back(component.Weak());
    }
}

void UiSystem::Unregister(Component& component) {
    size_t index = component.registryIndex_;
    // A component that is not listed can carry an index that is now another's slot, so the pointer
    // has to match too.
    if (index < live_.size() && live_[index] == &component) {
        live_[index] = nullptr;
        needsCompact_ = true;
    }
    component.system_.reset();
}

// Slides the remaining components down in order and gives each its new index: with slots A, null,
// C, the last moves to index 1.
void UiSystem::Compact() {
    if (!needsCompact_) {
        return;
    }
    needsCompact_ = false;
    size_t out = 0;
    for (Component* c : live_) {
        if (c) {
            c->registryIndex_ = out;
            live_[out++] = c;
        }
    }
    live_.resize(out);
}

void UiSystem::QueueDestroy(Element& element) {
    pendingElements_.push_back(element.Weak());
}

void UiSystem::QueueDestroy(Component& component) {
    pendingComponents_.push_back(component.Weak());
}

void UiSystem::RunFixedStep() {
    Compact();
    ++passDepth_;
    // The count is fixed up front and live_ is read by index, because registering during the pass
    // may reallocate the vector; newcomers wait for the next pass.
    size_t count = live_.size();
    for (size_t i = 0; i < count; ++i) {
        Component* c = live_[i];
        if (c && c->started_) {
            c->RunFixedUpdate();
        }
    }
    --passDepth_;
    if (passDepth_ == 0) {
        Compact();
    }
}

void UiSystem::RunUpdate() {
    Compact();
    ++passDepth_;
    // Components enabled by another's Start also start in this frame; the bound keeps a Start that
    // keeps enabling new components from looping for ever.
    for (int round = 0; round < 16 && !startQueue_.empty(); ++round) {
        // Swapped out first, so a component registered by a Start lands in the fresh queue for the
        // next round. What is left after 16 rounds waits for the next update.
        std::vector<WeakRef<Component>> queue;
        queue.swap(startQueue_);
        for (auto& weak : queue) {
            if (Component* c = weak.Get()) {
                c->RunStart();
            }
        }
    }
    // Counted after the starts, so a component started above is also updated in this frame.
    size_t count = live_.size();
    for (size_t i = 0; i < count; ++i) {
        Component* c = live_[i];
        if (c && c->started_) {
            c->RunUpdate();
        }
    }
    --passDepth_;
    if (passDepth_ == 0) {
        Compact();
    }
}

void UiSystem::FlushDestroyed() {
    // OnDestroy may mark more; those go in the same flush, within a bound.
    for (int round = 0; round < 16 && (!pendingElements_.empty() || !pendingComponents_.empty()); ++round) {
        std::vector<WeakRef<Component>> components;
        // The swap lets RunDestroy mark more without disturbing this loop.
        components.swap(pendingComponents_);
        for (auto& weak : components) {
            Component* c = weak.Get();
            if (!c) {
                continue;
            }
            Element& owner = c->GetElement();
            c->RunDestroy();
            auto& list = owner.components_;
            auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == c; });
            if (it != list.end()) {
                // Moved out before the erase, so the destructor runs when the list no longer holds
                // the entry.
                std::unique_ptr<Component> owned = std::move(*it);
                list.erase(it);
            }
        }
        std::vector<WeakRef<Element>> elements;
        elements.swap(pendingElements_);
        for (auto& weak : elements) {
            // Null when an earlier entry already deleted it, as when a parent marked before its
            // child took the child along.
            Element* e = weak.Get();
            if (!e) {
                continue;
            }
            if (Element* parent = e->Parent()) {
                std::unique_ptr<Element> owned = parent->RemoveChild(*e);
                owned.reset();
            }
            // A destroyed root stays with whoever owns it; it remains inactive.
        }
    }
}

} // namespace platform
