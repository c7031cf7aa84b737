#pragma once

#include "platform/core/Platform.h"

namespace platform {

// A real clock that moves only when told, for deterministic runs.
class SimRealClock : public RealClock {
public:
    double Now() const override { return now_; }
    void Advance(double seconds) { now_ += seconds; }

private:
    double now_ = 0;
};

} // namespace platform
