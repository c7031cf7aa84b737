#pragma once

#include "platform/core/FrameLoop.h"
#include "platform/ui/WeakRef.h"

#include <memory>
#include <vector>

namespace platform {

class Component;
class Element;

// Per frame loop: runs the components' Start, Update and FixedUpdate in the loop's phases, and
// destroys the elements and components marked for destruction in the end-of-frame phase.
// Components register here while they are active and enabled.
class UiSystem : public std::enable_shared_from_this<UiSystem> {
public:
    explicit UiSystem(FrameLoop& loop);
    ~UiSystem();
    UiSystem(const UiSystem&) = delete;
    UiSystem& operator=(const UiSystem&) = delete;

    // The system of the current platform's frame loop, made on first use; null with no platform.
    static UiSystem* Current();

    FrameLoop& Loop() const { return *loop_; }

    // Destroys everything marked so far (the end-of-frame phase calls this). Elements marked while
    // it runs (from OnDestroy) go in the same call.
    void FlushDestroyed();
    size_t PendingDestroyCount() const { return pendingElements_.size() + pendingComponents_.size(); }
    size_t LiveComponentCount() const;

private:
    friend class Component;
    friend class Element;

    void Register(Component& component);
    void Unregister(Component& component);
    void QueueDestroy(Element& element);
    void QueueDestroy(Component& component);
    void RunFixedStep();
    void RunUpdate();
    void Compact();

    FrameLoop* loop_;
    std::vector<Component*> live_; // registration order; null where one left during a pass
    std::vector<WeakRef<Component>> startQueue_;
    std::vector<WeakRef<Element>> pendingElements_;
    std::vector<WeakRef<Component>> pendingComponents_;
    int passDepth_ = 0;
    bool needsCompact_ = false;
    std::weak_ptr<void> loopAlive_;
    FrameLoop::Subscription fixedSub_, updateSub_, endSub_;

    friend struct UiSystemRegistry;
};

} // namespace platform
