#pragma once

#include "platform/core/AppEvents.h"

#include <optional>

union SDL_Event;

namespace platform {

// The lifecycle notification an SDL event stands for: minimised → pause, restored or shown after
// that → resume, input focus lost and gained, and the system's background and foreground events
// (phones). Restoring from a maximised size is no return from the background. Closing the window
// is SDL's quit request, which the run loop turns into the quit notification.
class SdlAppEvents {
public:
    std::optional<AppEvent> From(const SDL_Event& event);

private:
    bool minimised_ = false;
};

} // namespace platform
