/*
 * Translates SDL mouse, touch, key and focus events into the canvas's input queue, with positions
 * in canvas units. Mouse positions are window coordinates and go through the pixel ratio, while
 * touch positions are fractions of the window and are scaled by the canvas's pixel size. The
 * finger map lives from a finger's touch to its lift or to a loss of focus, and gives each finger
 * a steady pointer id in between. The last mouse position is kept for wheel events.
 */
#include "platform/desktop/SdlInputAdapter.h"

#include "platform/ui/Canvas.h"

#include <SDL.h>

namespace platform {

SdlInputAdapter::SdlInputAdapter(Canvas& canvas) : canvas_(&canvas) {}

Vec2 SdlInputAdapter::ToCanvas(float windowX, float windowY) const {
    // With a ratio of 2, the window point (100, 50) is the output pixel (200, 100), which the
    // canvas then turns into its own units.
    return canvas_->PixelToCanvas(windowX * pixelRatio_, windowY * pixelRatio_);
}

bool SdlInputAdapter::Handle(const SDL_Event& event) {
    Input& input = canvas_->GetInput();
    switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        // SDL repeats touches as mouse events under this id; taking both would press pointer 0
        // twice for one finger.
        if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) {
            return false;
        }
        lastMouse_ = ToCanvas(float(event.button.x), float(event.button.y));
        input.Push(
            {event.type == SDL_MOUSEBUTTONDOWN ? InputEventKind::PointerDown : InputEventKind::PointerUp, 0,
             lastMouse_});
        return true;
    }
    case SDL_MOUSEMOTION:
        if (event.motion.which == SDL_TOUCH_MOUSEID) {
            return false;
        }
        lastMouse_ = ToCanvas(float(event.motion.x), float(event.motion.y));
        input.Push({InputEventKind::PointerMove, 0, lastMouse_});
        return true;
    case SDL_MOUSEWHEEL: {
        if (event.wheel.which == SDL_TOUCH_MOUSEID) {
            return false;
        }
        float dx = event.wheel.preciseX;
        float dy = event.wheel.preciseY;
        // A flipped wheel reports its amounts with the opposite sign, so they are turned back to
        // give one direction on every system.
        if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) {
            dx = -dx;
            dy = -dy;
        }
        bool control = (SDL_GetModState() & KMOD_CTRL) != 0;
        input.Push({InputEventKind::Wheel,
                    0,
                    lastMouse_,
                    {dx, dy},
                    control ? KeyModifiers::Control : KeyModifiers::None});
        return true;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        const Vec2 size{float(canvas_->PixelWidth()), float(canvas_->PixelHeight())};
        Vec2 position = canvas_->PixelToCanvas(event.tfinger.x * size.X, event.tfinger.y * size.Y);
        SDL_FingerID finger = event.tfinger.fingerId;
        if (event.type == SDL_FINGERDOWN) {
            // The first finger down is the primary pointer; later ones take the lowest free id.
            int id = 0;
            // Tries ids from 0 upwards until no finger holds one. With 0 and 2 in use, 0 is taken,
            // 1 is free and the loop breaks before the next increment, leaving id at 1.
            for (bool taken = true; taken; ++id) {
                taken = false;
                for (auto& [f, used] : fingers_) {
                    taken = taken || used == id;
                }
                if (!taken) {
                    break;
                }
            }
            fingers_[finger] = id;
            input.Push({InputEventKind::PointerDown, id, position});
            return true;
        }
        auto it = fingers_.find(finger);
        // A finger whose press is not in the map, such as one held down while focus was lost, has
        // no pointer to move or lift.
        if (it == fingers_.end()) {
            return false;
        }
        int id = it->second;
        if (event.type == SDL_FINGERUP) {
            fingers_.erase(it);
            input.Push({InputEventKind::PointerUp, id, position});
        } else {
            input.Push({InputEventKind::PointerMove, id, position});
        }
        return true;
    }
    case SDL_KEYDOWN:
        // Key repeats are left out, so holding the key down goes back once.
        if (event.key.repeat == 0 &&
            (event.key.keysym.sym == SDLK_ESCAPE || event.key.keysym.sym == SDLK_AC_BACK)) {
            input.Push({InputEventKind::BackKey});
            return true;
        }
        return false;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
            input.Push({InputEventKind::Cancel});
            // The cancel ends the pointers on the canvas side; clearing the map with it keeps
            // later events of those fingers from reaching the canvas.
            fingers_.clear();
            return true;
        }
        return false;
    default:
        return false;
    }
}

} // namespace platform
