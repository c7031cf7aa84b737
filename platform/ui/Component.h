#pragma once

#include <cstdint>

#include "platform/core/Sequence.h"
#include "platform/ui/WeakRef.h"

#include <memory>
#include <string>

namespace platform {

class Element;
class UiSystem;
template <typename T> class PropertyList;

// Behaviour attached to an element, owned by it. Lifecycle, in order:
//   Awake      once, when the component first sits on an element that is active in the hierarchy
//   OnEnable   each time it becomes active and enabled
//   Start      once, before its first Update
//   Update     every frame (FrameLoop Update phase) while active and enabled
//   FixedUpdate every fixed step (FrameLoop FixedStep phase) while active and enabled
//   OnDisable  each time it stops being active and enabled; its step sequences end here
//   OnDestroy  once, when it or its element is destroyed (end of the frame), after OnDisable
// An exception escaping any of these is logged with the element's path and the frame goes on.
//
// Step sequences started on the component (StartSequence) end when the component is disabled,
// its element is deactivated or destroyed.
// What the per-frame walks look for in a component, told once by its class rather than found by a
// type test in every frame. Idle: the class has no Update and no FixedUpdate, so the frame loop
// passes it by (a class that adds either must not say Idle).
enum class ComponentRole : std::uint8_t {
    Graphic = 1,
    OpacityGroup = 2,
    LayoutController = 4,
    Idle = 8,
    LayoutElement = 16,
};

class LayoutSource;
class LayoutController;

class Component {
public:
    Component();
    virtual ~Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    Element& GetElement() const { return *element_; }

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled and on an element that is active in the hierarchy (and not removed).
    bool ActiveAndEnabled() const;
    bool Started() const { return started_; }
    // Marked for removal (RemoveComponent or the element's destruction).
    bool Removed() const { return removed_; }

    bool HasRole(ComponentRole role) const { return (roles_ & std::uint8_t(role)) != 0; }
    // The layout interfaces the component implements, found without a type test.
    virtual LayoutSource* AsLayoutSource() { return nullptr; }
    virtual LayoutController* AsLayoutController() { return nullptr; }

    // The name used in logs and tree dumps; the class name unless a subclass says otherwise.
    virtual std::string TypeName() const;

    // Step sequences owned by this component. Starting one on a component that is not active
    // and enabled is refused (logged) and returns an invalid handle.
    SequenceHandle StartSequence(Sequence sequence);
    void StopSequence(SequenceHandle handle);
    void StopAllSequences();
    bool IsSequenceRunning(SequenceHandle handle) const;
    SequenceHost& Sequences();

    // Removes this component at the end of the frame.
    void Destroy();

    WeakRef<Component> Weak() { return anchor_.Make(this); }
    std::weak_ptr<const void> AliveToken() const { return anchor_.Token(); }
    // A typed weak link to a component: WeakOf(button) is a WeakRef<Button>.
    template <typename T> static WeakRef<T> WeakOf(T* component) {
        return component ? WeakRef<T>(component, component->AliveToken()) : WeakRef<T>();
    }

protected:
    // Called by the constructors of the classes that fill a role.
    void AddRole(ComponentRole role) { roles_ |= std::uint8_t(role); }

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    // The element's rectangle size changed (own size, anchors or the parent's size).
    virtual void OnRectChanged() {}

private:
    friend class Element;
    friend class UiSystem;

    // Runs a lifecycle callback, logging what escapes it.
    template <typename F> void Guarded(const char* phase, F&& f);
    void EnterActive(); // Awake when due, then OnEnable
    void LeaveActive(); // OnDisable when due
    void RunStart();
    void RunUpdate();
    void RunFixedUpdate();
    void RunDestroy();
    void RunRectChanged();

    Element* element_ = nullptr;
    std::unique_ptr<SequenceHost> sequences_;
    std::weak_ptr<UiSystem> system_; // where it is registered while live
    size_t registryIndex_ = 0;
    std::uint8_t roles_ = 0;
    bool enabled_ = true;
    bool awoken_ = false;
    bool live_ = false; // OnEnable ran and OnDisable not yet
    bool started_ = false;
    bool removed_ = false;
    bool destroyed_ = false;
    WeakAnchor anchor_;
};

} // namespace platform
