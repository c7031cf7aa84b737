#pragma once

#include "platform/net/Reachability.h"

namespace platform {

// A reachability answer that tests set; online until told otherwise.
class SimReachability : public Reachability {
public:
    explicit SimReachability(NetworkState state = NetworkState::Online) : state_(state) {}
    NetworkState State() const override { return state_; }
    void Set(NetworkState state) { state_ = state; }

private:
    NetworkState state_;
};

} // namespace platform
