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

AppEvents::AppEvents() : self_(std::make_shared<AppEvents*>(this)) {}

AppEvents::~AppEvents() = default;

AppEvents::Subscription AppEvents::Subscribe(Handler handler) {
    int id = nextId_++;
    handlers_.emplace(id, std::move(handler));
    return Subscription(self_, id);
}

void AppEvents::Raise(AppEvent event) {
    if (event == AppEvent::Quit) {
        if (quitRaised_) {
            return;
        }
        quitRaised_ = true;
    }
    Log::Info("AppEvents: " + std::string(AppEventName(event)));
    // Walk by id: handlers added during the walk have higher ids and wait for the next event,
    // removed ones are skipped.
    const int last = nextId_ - 1;
    int previous = 0;
    while (true) {
        auto it = handlers_.upper_bound(previous);
        if (it == handlers_.end() || it->first > last) {
            break;
        }
        previous = it->first;
        Handler handler = it->second;
        try {
            handler(event);
        } catch (const std::exception& e) {
            Log::Error(
                FailureText("AppEvents: the " + std::string(AppEventName(event)) + " handler failed: ", e));
        }
    }
}

AppEvents::Subscription::Subscription(Subscription&& other) noexcept
    : events_(std::move(other.events_)), id_(std::exchange(other.id_, 0)) {}

AppEvents::Subscription& AppEvents::Subscription::operator=(Subscription&& other) noexcept {
    if (this != &other) {
        Reset();
        events_ = std::move(other.events_);
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

AppEvents::Subscription::~Subscription() {
    Reset();
}

void AppEvents::Subscription::Reset() {
    if (id_ != 0) {
        if (auto events = events_.lock()) {
            (*events)->Unsubscribe(id_);
        }
        id_ = 0;
    }
    events_.reset();
}

bool AppEvents::Subscription::Active() const {
    return id_ != 0 && !events_.expired();
}

} // namespace platform
