/*
 * Owns the services of one running application and tracks which instance is current. Construction
 * fills in default services and installs the instance; destruction reinstates the one before it.
 */
#include "platform/core/Platform.h"

#include <cassert>

namespace platform {

namespace {
Platform* current = nullptr;
}

double SteadyRealClock::Now() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

// Members initialise in declaration order, so paths_ is ready when prefs_ creates the directories
// and names its file, and loop_ exists before scheduler_ takes it.
Platform::Platform(Config config)
    : paths_(std::move(config.Paths)), device_(std::move(config.Device)),
      clock_(config.Clock ? std::move(config.Clock) : std::make_unique<SteadyRealClock>()),
      browser_(config.Browser ? std::move(config.Browser) : std::make_unique<DesktopBrowser>()),
      prefs_((paths_.CreateWritable(), paths_.DataDir / "preferences.json")), scheduler_(loop_) {
    // Instances nest like a stack and must be destroyed in reverse order.
    previous_ = current;
    current = this;
}

Platform::~Platform() {
    current = previous_;
}

Platform& Platform::Current() {
    assert(current && "no platform installed");
    return *current;
}

bool Platform::HasCurrent() {
    return current != nullptr;
}

} // namespace platform
