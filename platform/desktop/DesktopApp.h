#pragma once

#include "platform/core/Color.h"

#include <string>

namespace platform {

struct DesktopRun {
    std::string Title = "Guide";
    std::string Scene;     // loaded first
    int WindowWidth = 405; // screen pixels; the canvas is 360 units wide whatever the size
    int WindowHeight = 720;
    Color ClearColor = Color::White();
};

// The desktop program: a portrait window on the current platform, real input and real time,
// frames until the window closes or the application asks to quit. Returns a process exit code;
// failures (no display, a scene that does not load) are logged.
int RunDesktop(const DesktopRun& run);

// Whether a display is there to open a window on.
bool DisplayAvailable();

} // namespace platform
