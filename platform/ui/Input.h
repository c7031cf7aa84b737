#pragma once

#include "platform/ui/Vec2.h"

#include <deque>
#include <map>
#include <vector>

namespace platform {

enum class InputEventKind {
    PointerDown,
    PointerMove,
    PointerUp,
    Wheel,   // Delta in wheel notches (y up = away from the user)
    BackKey, // the platform back key (Escape on the desktop)
    Cancel,  // focus lost: every pointer is released where it is
};

enum class KeyModifiers { None = 0, Control = 1 };

// One raw input event. Positions are canvas units, origin bottom-left, y up. Pointer 0 is the
// primary pointer (mouse or first finger); further fingers have ids 1, 2, ...
struct InputEvent {
    InputEventKind Kind = InputEventKind::PointerMove;
    int PointerId = 0;
    Vec2 Position;
    Vec2 Delta;
    KeyModifiers Modifiers = KeyModifiers::None;
};

// Two-finger pinch or control + wheel, as seen in one frame.
struct PinchState {
    bool Active = false;   // two pointers are down (a wheel zoom is active for one frame)
    bool Began = false;    // this frame
    bool Ended = false;    // this frame
    Vec2 Center;           // canvas units
    float ScaleFactor = 1; // spread this frame relative to the last one
};

// The input of one canvas: backends push events at any time; each frame's input phase turns the
// queue into this frame's state. A frame takes at most one press and one release edge of the
// primary pointer, so a press and release queued together become a one-frame tap.
class Input {
public:
    void Push(const InputEvent& event);
    void Clear(); // drops queued events and releases everything (no edges reported)

    // Consumes queued events for a new frame and returns the ones it applied, in order.
    std::vector<InputEvent> BeginFrame();

    // Primary pointer.
    bool PointerPressed() const { return pressed_; }   // went down this frame
    bool PointerHeld() const { return held_; }         // is down
    bool PointerReleased() const { return released_; } // went up this frame
    Vec2 PointerPosition() const { return position_; }
    Vec2 PointerDelta() const { return delta_; }

    // The back key was pressed this frame.
    bool BackPressed() const { return back_; }
    Vec2 WheelDelta() const { return wheel_; }
    const PinchState& Pinch() const { return pinch_; }
    int PointerCount() const { return int(down_.size()); }

    // Spread change of one control + wheel notch.
    static constexpr float WheelZoomStep = 1.1f;

private:
    std::deque<InputEvent> queue_;
    std::map<int, Vec2> down_; // pointers that are down
    Vec2 position_;
    Vec2 delta_;
    Vec2 wheel_;
    bool pressed_ = false, held_ = false, released_ = false, back_ = false;
    PinchState pinch_;
    float pinchDistance_ = 0;
};

} // namespace platform
