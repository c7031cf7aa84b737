/*
 * Moves a component through its lifecycle. EnterActive and LeaveActive keep live_, the
 * registration with the UI system and the OnEnable/OnDisable pair in step as the element or the
 * enabled flag changes. The callbacks go through Guarded, so what they throw is logged and the
 * caller carries on. Flags set before the calls keep Awake, Start and OnDestroy to one run each,
 * even when they fail or re-enter.
 */
#include "platform/ui/Component.h"

#include "platform/core/FailureText.h"
#include "platform/core/Log.h"
#include "platform/ui/Element.h"
#include "platform/ui/UiSystem.h"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

namespace platform {

Component::Component() = default;

Component::~Component() {
    // The derived part is already gone here, so weak links are cut before anything else happens.
    anchor_.Invalidate();
    if (auto system = system_.lock()) {
        system->Unregister(*this);
    }
}

std::string Component::TypeName() const {
    const char* mangled = typeid(*this).name();
    int status = 0;
    // The demangler allocates with malloc, hence the free below, which accepts null. Only the part
    // after the last "::" is kept: "platform::Button" becomes "Button".
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : mangled;
    std::free(demangled);
    if (size_t colon = name.rfind("::"); colon != std::string::npos) {
        name = name.substr(colon + 2);
    }
    return name;
}

bool Component::ActiveAndEnabled() const {
    return enabled_ && !removed_ && element_ && element_->ActiveInHierarchy();
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) {
        return;
    }
    enabled_ = enabled;
    // Without an element just the flag is stored; EnterActive reads it once the component is
    // attached.
    if (!element_) {
        return;
    }
    element_->MarkVisualDirty();
    element_->MarkLayoutDirty();
    if (enabled) {
        if (element_->ActiveInHierarchy()) {
            EnterActive();
        }
    } else {
        LeaveActive();
    }
}

template <typename F> void Component::Guarded(const char* phase, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        Log::Error(FailureLine(
            TypeName() + "." + phase + " failed on " + (element_ ? element_->Path() : "?") + ": ", e));
    } catch (...) {
        Log::Error(TypeName() + "." + phase + " failed on " + (element_ ? element_->Path() : "?") +
                   ": unknown error");
    }
}

void Component::EnterActive() {
    if (removed_ || destroyed_ || !element_->ActiveInHierarchy()) {
        return;
    }
    if (!awoken_) {
        awoken_ = true;
        Guarded("Awake", [&] { Awake(); });
    }
    // Awake may have disabled or removed the component, deactivated its element, or already
    // brought it live through a nested call, so the conditions are tested again.
    if (live_ || !enabled_ || removed_ || !element_->ActiveInHierarchy()) {
        return;
    }
    // Set before OnEnable, so that a component disabling itself there still gets its OnDisable.
    live_ = true;
    element_->MarkVisualDirty();
    element_->MarkLayoutDirty();
    if (UiSystem* system = UiSystem::Current()) {
        system->Register(*this);
    }
    Guarded("OnEnable", [&] { OnEnable(); });
}

void Component::LeaveActive() {
    if (!live_) {
        return;
    }
    // Cleared first, so a nested call from a callback returns at once and OnDisable does not run
    // twice.
    live_ = false;
    if (auto system = system_.lock()) {
        system->Unregister(*this);
    }
    if (sequences_) {
        sequences_->StopAll();
    }
    if (element_) {
        element_->MarkVisualDirty();
        element_->MarkLayoutDirty();
    }
    Guarded("OnDisable", [&] { OnDisable(); });
}

void Component::RunStart() {
    if (started_ || !live_) {
        return;
    }
    started_ = true;
    Guarded("Start", [&] { Start(); });
}

void Component::RunUpdate() {
    Guarded("Update", [&] { Update(); });
}

void Component::RunFixedUpdate() {
    Guarded("FixedUpdate", [&] { FixedUpdate(); });
}

void Component::RunDestroy() {
    if (destroyed_) {
        return;
    }
    destroyed_ = true;
    // Makes ActiveAndEnabled false, so StartSequence refuses new sequences from inside OnDestroy.
    removed_ = true;
    if (sequences_) {
        sequences_->StopAll();
    }
    // A component that was never active had no Awake and gets no OnDestroy either.
    if (awoken_) {
        Guarded("OnDestroy", [&] { OnDestroy(); });
    }
}

void Component::RunRectChanged() {
    Guarded("OnRectChanged", [&] { OnRectChanged(); });
}

SequenceHost& Component::Sequences() {
    if (!sequences_) {
        sequences_ = std::make_unique<SequenceHost>();
    }
    return *sequences_;
}

SequenceHandle Component::StartSequence(Sequence sequence) {
    if (!ActiveAndEnabled() || destroyed_) {
        Log::Error("A step sequence could not be started on " + TypeName() + " of " +
                   (element_ ? element_->Path() : "?") + ": the component is not active");
        return {};
    }
    return Sequences().Start(std::move(sequence));
}

void Component::StopSequence(SequenceHandle handle) {
    if (sequences_) {
        sequences_->Stop(handle);
    }
}

void Component::StopAllSequences() {
    if (sequences_) {
        sequences_->StopAll();
    }
}

bool Component::IsSequenceRunning(SequenceHandle handle) const {
    return sequences_ && sequences_->IsRunning(handle);
}

void Component::Destroy() {
    if (element_) {
        element_->RemoveComponent(*this);
    }
}

} // namespace platform
