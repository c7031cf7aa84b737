#pragma once

#include <cassert>
#include <memory>
#include <type_traits>

namespace platform {

// A link to an object owned elsewhere (an element, a component) that reads as empty once the
// object is gone. Anything that may outlive a UI object holds one and checks it before use.
// Main thread only, like the objects it points at.
template <typename T> class WeakRef {
public:
    WeakRef() = default;
    WeakRef(T* object, std::weak_ptr<const void> alive) : object_(object), alive_(std::move(alive)) {}
    template <typename U>
    requires std::is_convertible_v<U*, T*> WeakRef(const WeakRef<U>& other)
        : object_(other.Get()), alive_(other.AliveToken()) {}

    // The object, or null once it is gone.
    T* Get() const { return alive_.expired() ? nullptr : object_; }
    T* operator->() const {
        T* object = Get();
        assert(object && "WeakRef used after its object was destroyed");
        return object;
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool Expired() const { return Get() == nullptr; }
    void Reset() {
        object_ = nullptr;
        alive_.reset();
    }

    // Expires with the object; suits Tween::AliveWhile and other weak_ptr based owners.
    const std::weak_ptr<const void>& AliveToken() const { return alive_; }

    // Same object (two empty references are equal).
    template <typename U> bool operator==(const WeakRef<U>& other) const {
        return static_cast<const void*>(Get()) == static_cast<const void*>(other.Get());
    }

    // The same link as another type; empty when the object is not of that type.
    template <typename U> WeakRef<U> DynamicCast() const {
        U* cast = dynamic_cast<U*>(Get());
        return cast ? WeakRef<U>(cast, alive_) : WeakRef<U>();
    }

private:
    T* object_ = nullptr;
    std::weak_ptr<const void> alive_;
};

// Lives inside the object it guards (as its last member, so links die first); every WeakRef
// made from it expires when the anchor is destroyed or invalidated. Copying an object makes a
// fresh anchor, never a shared one.
class WeakAnchor {
public:
    WeakAnchor() : token_(std::make_shared<char>(0)) {}
    WeakAnchor(const WeakAnchor&) : WeakAnchor() {}
    WeakAnchor& operator=(const WeakAnchor&) { return *this; }

    template <typename T> WeakRef<T> Make(T* object) const { return WeakRef<T>(object, token_); }
    std::weak_ptr<const void> Token() const { return token_; }
    // Expires every link made so far, before the object itself goes away.
    void Invalidate() { token_.reset(); }

private:
    std::shared_ptr<const void> token_;
};

} // namespace platform
