#pragma once

namespace platform {

enum class NetworkState { Offline, Online };

// Whether the device has a network connection at all (not whether a given server answers).
class Reachability {
public:
    virtual ~Reachability() = default;
    virtual NetworkState State() const = 0;
    bool IsOnline() const { return State() == NetworkState::Online; }
};

// The desktop answer: online while an interface other than loopback is up and has an address.
class DesktopReachability : public Reachability {
public:
    NetworkState State() const override;
};

} // namespace platform
