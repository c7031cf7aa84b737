#pragma once

#include "platform/ui/Input.h"
#include "platform/ui/Vec2.h"

namespace platform {

// Deterministic input for tests and headless runs: queues events on a canvas's input, in canvas
// units (y up). Each frame's input phase takes them; a press and a release queued together are
// seen in two frames (a one-frame tap). Moves between frames make drags.
class SimInput {
public:
    explicit SimInput(Input& input) : input_(&input) {}

    void PressAt(Vec2 position);
    void MoveTo(Vec2 position);
    void Release();
    // Press and release at a point.
    void Tap(Vec2 position);
    void Back();
    // A wheel turn at the pointer; with KeyModifiers::Control it zooms.
    void Wheel(Vec2 notches, KeyModifiers modifiers = KeyModifiers::None);
    // A second finger, for pinches: down, moved, up.
    void SecondPressAt(Vec2 position);
    void SecondMoveTo(Vec2 position);
    void SecondRelease();

    Vec2 Position() const { return position_; }
    bool Held() const { return held_; }

private:
    Input* input_;
    Vec2 position_;
    Vec2 secondPosition_;
    bool held_ = false;
    bool secondHeld_ = false;
};

} // namespace platform
