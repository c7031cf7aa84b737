#pragma once

#include <functional>
#include <map>
#include <memory>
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
// subscription; destroying it ends the subscription, so a subscriber that goes hears nothing more.
// Main thread only, between frames.
class AppEvents {
public:
    using Handler = std::function<void(AppEvent)>;

    class Subscription {
    public:
        Subscription() = default;
        Subscription(Subscription&&) noexcept;
        Subscription& operator=(Subscription&&) noexcept;
        Subscription(const Subscription&) = delete;
        Subscription& operator=(const Subscription&) = delete;
        ~Subscription();
        void Reset();
        bool Active() const;

    private:
        friend class AppEvents;
        Subscription(std::weak_ptr<AppEvents*> events, int id) : events_(std::move(events)), id_(id) {}
        std::weak_ptr<AppEvents*> events_;
        int id_ = 0;
    };

    AppEvents();
    ~AppEvents();
    AppEvents(const AppEvents&) = delete;
    AppEvents& operator=(const AppEvents&) = delete;

    [[nodiscard]] Subscription Subscribe(Handler handler);

    // Runs the handlers in the order they subscribed. A handler may subscribe or unsubscribe
    // others while it runs; new ones hear the next event. An exception that escapes a handler is
    // logged and the rest still run. Quit is delivered once per run; a second one is ignored.
    void Raise(AppEvent event);
    bool QuitRaised() const { return quitRaised_; }
    size_t SubscriberCount() const { return handlers_.size(); }

private:
    void Unsubscribe(int id) { handlers_.erase(id); }

    std::shared_ptr<AppEvents*> self_;
    std::map<int, Handler> handlers_;
    int nextId_ = 1;
    bool quitRaised_ = false;
};

} // namespace platform
