/*
 * Turns scripted pointer, wheel and back-key actions into events pushed on an Input. The first
 * pointer has id 0 and the second id 1, each with its own remembered position.
 */
#include "platform/ui/SimInput.h"

namespace platform {

void SimInput::PressAt(Vec2 position) {
    position_ = position;
    held_ = true;
    input_->Push({InputEventKind::PointerDown, 0, position});
}

void SimInput::MoveTo(Vec2 position) {
    position_ = position;
    input_->Push({InputEventKind::PointerMove, 0, position});
}

void SimInput::Release() {
    held_ = false;
    // Goes up at the last position given, so a drag ends where MoveTo left it.
    input_->Push({InputEventKind::PointerUp, 0, position_});
}

void SimInput::Tap(Vec2 position) {
    PressAt(position);
    Release();
}

void SimInput::Back() {
    input_->Push({InputEventKind::BackKey});
}

void SimInput::Wheel(Vec2 notches, KeyModifiers modifiers) {
    // Happens at the first pointer's last position; call MoveTo beforehand to choose what is under
    // the wheel.
    input_->Push({InputEventKind::Wheel, 0, position_, notches, modifiers});
}

void SimInput::SecondPressAt(Vec2 position) {
    secondPosition_ = position;
    secondHeld_ = true;
    input_->Push({InputEventKind::PointerDown, 1, position});
}

void SimInput::SecondMoveTo(Vec2 position) {
    secondPosition_ = position;
    input_->Push({InputEventKind::PointerMove, 1, position});
}

void SimInput::SecondRelease() {
    secondHeld_ = false;
    input_->Push({InputEventKind::PointerUp, 1, secondPosition_});
}

} // namespace platform
