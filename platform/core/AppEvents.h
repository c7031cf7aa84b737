#pragma once

#include "platform/core/CallbackList.h"

#include <optional>
#include <string_view>

namespace platform {

// What the operating system tells a running application about its life.
enum class AppEvent {
    Pause,       // sent to the background (window minimised, phone screen off)
    Resume,      // back in the foreground
    FocusLost,   // still visible, but another window has the input
    FocusGained, // has the input again
    Quit,        // about to exit; the last notification of a run
};

// "pause", "resume", "focus_lost", "focus_gained", "quit": the names scripts use.
std::string_view AppEventName(AppEvent event);
std::optional<AppEvent> AppEventFromName(std::string_view name);

// The application's lifecycle notifications. The desktop window raises them from its window
// events, headless runs from script steps. Components subscribe and keep the returned
// subscription as a member; it ends when destroyed. Main thread only, between frames.
class AppEvents {
public:
    [[nodiscard]] CallbackSubscription Subscribe(std::function<void(AppEvent)> handler) {
        return handlers_.Add(std::move(handler));
    }

    // Runs the handlers in the order they subscribed (the callback list's rules for changes while
    // it runs). An exception that escapes a handler is logged and the rest still run. Quit is
    // delivered once per run; a second one is ignored.
    void Raise(AppEvent event);
    bool QuitRaised() const { return quitRaised_; }
    size_t SubscriberCount() const { return handlers_.Size(); }

private:
    CallbackList<void(AppEvent)> handlers_;
    bool quitRaised_ = false;
};

} // namespace platform
