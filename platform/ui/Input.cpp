/*
 * Turns queued raw events into the state of one frame. Push only appends; BeginFrame resets the
 * per-frame flags, applies events in order until one has to wait, then derives the movement and
 * the pinch. The pointers that are down, the held flag, the position and the pinch distance carry
 * over between frames, so BeginFrame must run once per frame for edges and deltas to be right.
 */
#include "platform/ui/Input.h"

#include <cmath>

namespace platform {

namespace {
bool IsPrimaryEdge(const InputEvent& e) {
    return e.PointerId == 0 && (e.Kind == InputEventKind::PointerDown || e.Kind == InputEventKind::PointerUp);
}
} // namespace

void Input::Push(const InputEvent& event) {
    queue_.push_back(event);
}

// Setting pinchDistance_ to 0 also keeps the next frame from reporting the end of a pinch. The
// last position stays.
void Input::Clear() {
    queue_.clear();
    down_.clear();
    held_ = pressed_ = released_ = back_ = false;
    wheel_ = delta_ = {};
    pinch_ = {};
    pinchDistance_ = 0;
}

std::vector<InputEvent> Input::BeginFrame() {
    pressed_ = released_ = back_ = false;
    wheel_ = {};
    Vec2 previous = position_;
    // A positive distance is the record that two pointers were down when the last frame ended.
    bool touchPinchBefore = pinchDistance_ > 0;
    pinch_.Began = pinch_.Ended = false;
    pinch_.ScaleFactor = 1;
    bool wheelZoom = false;
    std::vector<InputEvent> applied;
    bool primaryEdge = false;
    while (!queue_.empty()) {
        InputEvent e = queue_.front();
        // One edge of the primary pointer (and one back press) per frame: later ones wait, so a
        // tap queued at once is still seen as a press and then a release.
        if ((IsPrimaryEdge(e) && primaryEdge) || (e.Kind == InputEventKind::BackKey && back_)) {
            // The event stays at the front, so everything behind it waits too and order is kept.
            // Down, up, down queued together take three frames.
            break;
        }
        queue_.pop_front();
        switch (e.Kind) {
        case InputEventKind::PointerDown:
            down_[e.PointerId] = e.Position;
            if (e.PointerId == 0) {
                pressed_ = held_ = true;
                position_ = e.Position;
                primaryEdge = true;
            }
            break;
        case InputEventKind::PointerMove:
            // A hovering mouse moves without being down; adding it here would make it count as a
            // finger.
            if (down_.count(e.PointerId)) {
                down_[e.PointerId] = e.Position;
            }
            if (e.PointerId == 0) {
                position_ = e.Position;
            }
            break;
        case InputEventKind::PointerUp:
            down_.erase(e.PointerId);
            if (e.PointerId == 0) {
                // After a Cancel the late up event finds held_ false and reports no second
                // release.
                if (held_) {
                    released_ = true;
                }
                held_ = false;
                position_ = e.Position;
                primaryEdge = true;
            }
            break;
        case InputEventKind::Wheel:
            wheel_ += e.Delta;
            if (e.Modifiers == KeyModifiers::Control && e.Delta.Y != 0) {
                wheelZoom = true;
                // Notches multiply: two in one frame give 1.1 × 1.1 = 1.21, and a notch the other
                // way divides by 1.1.
                pinch_.ScaleFactor *= std::pow(WheelZoomStep, e.Delta.Y);
                pinch_.Center = position_;
            }
            break;
        case InputEventKind::BackKey:
            back_ = true;
            break;
        case InputEventKind::Cancel:
            if (held_) {
                released_ = true;
                // Counts as the primary edge, so a new press queued behind it waits for the next
                // frame.
                primaryEdge = true;
            }
            held_ = false;
            down_.clear();
            break;
        }
        applied.push_back(e);
    }
    delta_ = position_ - previous;

    // Two pointers down make a pinch: its spread change is the frame's scale factor.
    bool touchPinch = down_.size() >= 2;
    if (touchPinch) {
        // The map is ordered by id, so the two lowest ids form the pinch when more fingers are
        // down.
        auto first = down_.begin();
        auto second = std::next(first);
        Vec2 a = first->second;
        Vec2 b = second->second;
        float distance = (a - b).Length();
        pinch_.Center = (a + b) * 0.5f;
        // The first frame only records the distance, as there is nothing to compare with. Later, a
        // spread from 100 to 150 gives a factor of 1.5.
        if (!touchPinchBefore) {
            pinch_.Began = true;
        } else if (pinchDistance_ > 0 && distance > 0) {
            pinch_.ScaleFactor *= distance / pinchDistance_;
        }
        // The small floor keeps the distance positive when both fingers meet, so the pinch still
        // counts as running and the next division is valid.
        pinchDistance_ = std::max(distance, 1e-3f);
    } else {
        if (touchPinchBefore) {
            pinch_.Ended = true;
        }
        pinchDistance_ = 0;
        if (wheelZoom) {
            // A wheel zoom has no lasting state, so it begins and ends within its frame.
            pinch_.Began = pinch_.Ended = true;
        }
    }
    pinch_.Active = touchPinch || wheelZoom;
    return applied;
}

} // namespace platform
