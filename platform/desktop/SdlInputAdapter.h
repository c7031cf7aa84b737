#pragma once

#include "platform/ui/Input.h"

#include <cstdint>
#include <map>

union SDL_Event;

namespace platform {

class Canvas;

// Desktop input: turns SDL events into canvas input. The mouse is the primary pointer; fingers
// of a touch screen are pointers by their order of arrival (the mouse events SDL makes from
// touches are skipped); Escape and the Android back key are the back key; control + wheel zooms.
// Window coordinates are converted to canvas units with the canvas's pixel size.
class SdlInputAdapter {
public:
    SdlInputAdapter(Canvas& canvas);

    // Output pixels per window coordinate (above 1 on high-density screens).
    void SetPixelRatio(float ratio) { pixelRatio_ = ratio; }
    // Translates one event; true when it was an input event that it used.
    bool Handle(const SDL_Event& event);

private:
    Vec2 ToCanvas(float windowX, float windowY) const;

    Canvas* canvas_;
    float pixelRatio_ = 1;
    std::map<std::int64_t, int> fingers_; // SDL finger id -> pointer id
    Vec2 lastMouse_;
};

} // namespace platform
