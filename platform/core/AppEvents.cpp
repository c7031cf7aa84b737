/*
 * Translates lifecycle events to and from their script names through one table, and delivers them
 * to the subscribed handlers. Raise logs the event by its table name before the handlers run.
 */
#include "platform/core/AppEvents.h"

#include "platform/core/FailureText.h"
#include "platform/core/Log.h"

#include <array>
#include <exception>
#include <string>
#include <utility>

namespace platform {

namespace {
constexpr std::array<std::pair<AppEvent, std::string_view>, 5> Names{{
    {AppEvent::Pause, "pause"},
    {AppEvent::Resume, "resume"},
    {AppEvent::FocusLost, "focus_lost"},
    {AppEvent::FocusGained, "focus_gained"},
    {AppEvent::Quit, "quit"},
}};
} // namespace

std::string_view AppEventName(AppEvent event) {
    for (const auto& [value, name] : Names) {
        if (value == event) {
            return name;
        }
    }
    return "unknown";
}

std::optional<AppEvent> AppEventFromName(std::string_view name) {
    for (const auto& [value, text] : Names) {
        if (text == name) {
            return value;
        }
    }
    return std::nullopt;
}

void AppEvents::Raise(AppEvent event) {
    if (event == AppEvent::Quit) {
        // The flag is set before delivery, so a handler that raises Quit again returns here
        // instead of recursing.
        if (quitRaised_) {
            return;
        }
        quitRaised_ = true;
    }
    Log::Info("AppEvents: " + std::string(AppEventName(event)));
    handlers_.ForEach([event](const std::function<void(AppEvent)>& handler) {
        // Caught per handler, because an exception leaving this lambda would end ForEach and skip
        // the remaining handlers.
        try {
            handler(event);
        } catch (const std::exception& e) {
            Log::Error(
                FailureText("AppEvents: the " + std::string(AppEventName(event)) + " handler failed: ", e));
        }
    });
}

} // namespace platform
