#pragma once

#include "platform/core/AppEvents.h"
#include "platform/core/DeviceInfo.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/Paths.h"
#include "platform/core/Preferences.h"
#include "platform/core/Sequence.h"
#include "platform/core/SystemBrowser.h"

#include <chrono>
#include <memory>

namespace platform {

// Real time, separate from frame time.
class RealClock {
public:
    virtual ~RealClock() = default;
    virtual double Now() const = 0; // seconds since an arbitrary start
};

class SteadyRealClock : public RealClock {
public:
    double Now() const override;

private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// The services one running application sees. main() and the test fixtures make one
// and install it as current; app code reaches the services through Platform::Current().
class Platform {
public:
    struct Config {
        platform::Paths Paths;
        platform::DeviceInfo Device;
        std::unique_ptr<RealClock> Clock;       // steady clock when empty
        std::unique_ptr<SystemBrowser> Browser; // the desktop's browser when empty
    };

    explicit Platform(Config config);
    ~Platform();
    Platform(const Platform&) = delete;
    Platform& operator=(const Platform&) = delete;

    static Platform& Current();
    static bool HasCurrent();

    const platform::Paths& GetPaths() const { return paths_; }
    DeviceInfo& Device() { return device_; }
    Preferences& Prefs() { return prefs_; }
    FrameLoop& Loop() { return loop_; }
    SequenceScheduler& Scheduler() { return scheduler_; }
    RealClock& Clock() { return *clock_; }
    AppEvents& Events() { return events_; }
    SystemBrowser& Browser() { return *browser_; }

    // Asks the run to end. The runner then raises the quit notification, between frames, and the
    // program exits.
    void RequestQuit() { quitRequested_ = true; }
    bool QuitRequested() const { return quitRequested_; }

private:
    platform::Paths paths_;
    DeviceInfo device_;
    std::unique_ptr<RealClock> clock_;
    std::unique_ptr<SystemBrowser> browser_;
    Preferences prefs_;
    FrameLoop loop_;
    SequenceScheduler scheduler_;
    AppEvents events_;
    bool quitRequested_ = false;
    Platform* previous_ = nullptr;
};

} // namespace platform
