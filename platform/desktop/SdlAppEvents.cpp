/*
 * Maps SDL events to lifecycle notifications, keeping one flag between calls so that a resume from
 * a window event follows only a minimise; events with no meaning here give an empty result.
 */
#include "platform/desktop/SdlAppEvents.h"

#include <SDL.h>

namespace platform {

std::optional<AppEvent> SdlAppEvents::From(const SDL_Event& event) {
    if (event.type == SDL_APP_WILLENTERBACKGROUND) {
        return AppEvent::Pause;
    }
    if (event.type == SDL_APP_DIDENTERFOREGROUND) {
        return AppEvent::Resume;
    }
    if (event.type != SDL_WINDOWEVENT) {
        return std::nullopt;
    }
    switch (event.window.event) {
    case SDL_WINDOWEVENT_MINIMIZED:
        minimised_ = true;
        return AppEvent::Pause;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SHOWN:
        // SDL also sends "shown" when a window first appears; without the flag that would count as
        // a resume.
        if (minimised_) {
            minimised_ = false;
            return AppEvent::Resume;
        }
        return std::nullopt;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        return AppEvent::FocusLost;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        return AppEvent::FocusGained;
    default:
        return std::nullopt;
    }
}

} // namespace platform
