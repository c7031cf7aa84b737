/*
 * Checks the service that passes application events such as pause and quit to its subscribers. A
 * handler stays registered as long as its subscription object does, so the tests add, move, reset
 * and drop subscriptions between calls to Raise and compare what was heard. They also cover
 * changes and failures inside a handler, and the one event that is delivered a single time.
 */
#include "platform/core/AppEvents.h"
#include "platform/core/Log.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform {
namespace {

TEST(AppEventsTest, NamesRoundTrip) {
    for (AppEvent event :
         {AppEvent::Pause, AppEvent::Resume, AppEvent::FocusLost, AppEvent::FocusGained, AppEvent::Quit}) {
        EXPECT_EQ(AppEventFromName(AppEventName(event)), event);
    }
    EXPECT_EQ(AppEventName(AppEvent::FocusLost), "focus_lost");
    // Lookup is case-sensitive, and an unknown or empty name gives no event instead of a default
    // one.
    EXPECT_EQ(AppEventFromName("Pause"), std::nullopt);
    EXPECT_EQ(AppEventFromName(""), std::nullopt);
}

TEST(AppEventsTest, HandlersRunInOrderUntilTheirSubscriptionGoes) {
    AppEvents events;
    std::vector<std::string> heard;
    auto first = events.Subscribe([&](AppEvent e) { heard.push_back("1:" + std::string(AppEventName(e))); });
    // The optional lets the test destroy this subscription early, with no explicit Reset on it.
    std::optional<CallbackSubscription> second =
        events.Subscribe([&](AppEvent e) { heard.push_back("2:" + std::string(AppEventName(e))); });
    events.Raise(AppEvent::Pause);
    second.reset();
    events.Raise(AppEvent::Resume);
    EXPECT_EQ(heard, (std::vector<std::string>{"1:pause", "2:pause", "1:resume"}));

    // A moved subscription still holds; a reset one and one that outlives the service are harmless.
    CallbackSubscription moved = std::move(first);
    EXPECT_TRUE(moved);
    events.Raise(AppEvent::FocusLost);
    EXPECT_EQ(heard.back(), "1:focus_lost");
    moved.Reset();
    events.Raise(AppEvent::FocusGained);
    EXPECT_EQ(heard.size(), 4u);
    EXPECT_EQ(events.SubscriberCount(), 0u);

    // Held in an optional so that the service can be destroyed while its subscription still
    // exists.
    std::optional<AppEvents> gone{std::in_place};
    auto late = gone->Subscribe([](AppEvent) {});
    gone.reset();
    EXPECT_FALSE(late);
}

TEST(AppEventsTest, HandlersMayChangeTheListAndFailWithoutStoppingOthers) {
    AppEvents events;
    LogCapture log;
    std::vector<std::string> heard;
    // Declared ahead of the handlers because the first one changes both through its reference
    // capture.
    CallbackSubscription third, added;
    auto first = events.Subscribe([&](AppEvent e) {
        heard.push_back("first");
        if (e == AppEvent::Pause) {
            third.Reset(); // removed before its turn: not called
            // A handler added during a raise waits for the next one: it is missing after the pause
            // and heard last on the resume.
            added = events.Subscribe([&](AppEvent) { heard.push_back("added"); });
            // Thrown after both changes, so they must stand, and the second handler must still get
            // its turn.
            throw std::runtime_error("disk full");
        }
    });
    auto second = events.Subscribe([&](AppEvent) { heard.push_back("second"); });
    third = events.Subscribe([&](AppEvent) { heard.push_back("third"); });

    events.Raise(AppEvent::Pause);
    EXPECT_EQ(heard, (std::vector<std::string>{"first", "second"}));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "AppEvents: the pause handler failed: disk full"));
    heard.clear();
    events.Raise(AppEvent::Resume);
    EXPECT_EQ(heard, (std::vector<std::string>{"first", "second", "added"}));
}

TEST(AppEventsTest, QuitIsDeliveredOnce) {
    AppEvents events;
    int quits = 0;
    // The comparison adds 1 for a quit and 0 for other events.
    auto sub = events.Subscribe([&](AppEvent e) { quits += e == AppEvent::Quit; });
    EXPECT_FALSE(events.QuitRaised());
    events.Raise(AppEvent::Quit);
    events.Raise(AppEvent::Quit);
    EXPECT_EQ(quits, 1);
    EXPECT_TRUE(events.QuitRaised());
}

} // namespace
} // namespace platform
