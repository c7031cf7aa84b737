/*
 * Feeds hand-made SDL events to a translator and compares the app notification that comes out,
 * where an empty result means nothing to report. The steps share one SdlAppEvents, which remembers
 * an earlier pause, so their order matters: RESTORED gives Resume only after MINIMIZED, and the
 * SHOWN that follows gives nothing.
 */
#include "platform/desktop/SdlAppEvents.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace platform {
namespace {

// The empty braces set the remaining fields to zero, so the result cannot depend on leftover
// memory.
SDL_Event Window(SDL_WindowEventID id) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = id;
    return event;
}

SDL_Event Of(SDL_EventType type) {
    SDL_Event event{};
    event.type = type;
    return event;
}

TEST(SdlAppEventsTest, WindowEventsBecomeLifecycleNotifications) {
    using E = std::optional<AppEvent>;
    struct Step {
        SDL_Event Event;
        E Expected;
    };
    SdlAppEvents events;
    const Step steps[] = {
        {Window(SDL_WINDOWEVENT_RESTORED), std::nullopt}, // from maximised: nothing to resume
        {Window(SDL_WINDOWEVENT_FOCUS_LOST), AppEvent::FocusLost},
        {Window(SDL_WINDOWEVENT_MINIMIZED), AppEvent::Pause},
        {Window(SDL_WINDOWEVENT_MOVED), std::nullopt},
        {Window(SDL_WINDOWEVENT_RESTORED), AppEvent::Resume},
        {Window(SDL_WINDOWEVENT_SHOWN), std::nullopt}, // resumed once only
        {Window(SDL_WINDOWEVENT_FOCUS_GAINED), AppEvent::FocusGained},
        {Of(SDL_APP_WILLENTERBACKGROUND), AppEvent::Pause},
        {Of(SDL_APP_DIDENTERFOREGROUND), AppEvent::Resume},
        {Of(SDL_KEYDOWN), std::nullopt},
        {Of(SDL_QUIT), std::nullopt}, // the run loop's quit request
    };
    int index = 0;
    for (const Step& step : steps) {
        // The index is needed in the message because the same event occurs in more than one step
        // with different results.
        EXPECT_EQ(events.From(step.Event), step.Expected) << "step " << index;
        ++index;
    }
}

} // namespace
} // namespace platform
