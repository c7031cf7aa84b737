/*
 * Exercises the list of callbacks whose entries last as long as the subscriptions returned by Add.
 * The tests notify the list and compare a log of which callbacks ran, in what order. Most of the
 * attention goes to what may happen during a notification: callbacks that remove or add entries,
 * destroy the list itself, or throw.
 */
#include "platform/core/CallbackList.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
namespace {

TEST(CallbackListTest, CallbacksRunInOrderUntilTheirSubscriptionEnds) {
    CallbackList<void(int)> list;
    std::vector<std::string> runs;
    auto a = list.Add([&](int v) { runs.push_back("a" + std::to_string(v)); });
    std::optional<CallbackSubscription> b = list.Add([&](int v) { runs.push_back("b" + std::to_string(v)); });
    list.Notify(1);
    b.reset();
    list.Notify(2);
    // Moving hands the registration over without a gap, so the callback still runs for 3.
    CallbackSubscription moved = std::move(a);
    EXPECT_FALSE(a) << "a moved-from subscription is empty";
    list.Notify(3);
    // Assigning an empty subscription releases the one held before, so nothing is logged for 4.
    moved = CallbackSubscription();
    list.Notify(4);
    EXPECT_EQ(runs, (std::vector<std::string>{"a1", "b1", "a2", "a3"}));
    EXPECT_TRUE(list.Empty());
}

// What a callback does to the list while it runs; each case notifies once, then once more.
struct Reentry {
    // Selects the branch taken inside the callback and also names the test case, so it must be
    // unique and limited to characters that GoogleTest accepts in names.
    const char* Name;
    std::vector<std::string> Expected;
};

class CallbackListReentryTest : public ::testing::TestWithParam<Reentry> {};

TEST_P(CallbackListReentryTest, ChangesDuringANotificationAreSafe) {
    const std::string name = GetParam().Name;
    CallbackList<void()> list;
    std::vector<std::string> runs;
    // Sized up front and captured by reference, so a callback can reset its own slot or another
    // one while the list is being notified.
    std::vector<CallbackSubscription> subs(3);
    subs[0] = list.Add([&] {
        runs.push_back("first");
        if (name == "RemovesItself") {
            subs[0].Reset();
        } else if (name == "RemovesTheNext") {
            subs[1].Reset();
        } else if (name == "AddsOne" && !subs[2]) {
            subs[2] = list.Add([&] { runs.push_back("added"); });
        }
    });
    subs[1] = list.Add([&] { runs.push_back("second"); });
    list.Notify();
    runs.push_back("|");
    list.Notify();
    EXPECT_EQ(runs, GetParam().Expected);
}

// An entry removed before its turn is skipped in the same round, while an added one first runs in
// the next round, after the bar.
INSTANTIATE_TEST_SUITE_P(
    Cases, CallbackListReentryTest,
    ::testing::Values(Reentry{"Nothing", {"first", "second", "|", "first", "second"}},
                      Reentry{"RemovesItself", {"first", "second", "|", "second"}},
                      Reentry{"RemovesTheNext", {"first", "|", "first"}},
                      Reentry{"AddsOne", {"first", "second", "|", "first", "second", "added"}}),
    [](const ::testing::TestParamInfo<Reentry>& info) { return std::string(info.param.Name); });

TEST(CallbackListTest, TheListMayDieInsideANotificationAndBeforeItsSubscriptions) {
    auto list = std::make_unique<CallbackList<void()>>();
    std::vector<std::string> runs;
    std::string captured = "kept alive while it runs";
    // The string is copied into the callback and read after the list is destroyed, so the running
    // callback must outlive its list. Notify must then stop without touching the list again, which
    // is why the second callback does not run.
    auto first = list->Add([&, captured] {
        list.reset();
        runs.push_back(captured);
    });
    auto second = list->Add([&] { runs.push_back("second"); });
    list->Notify();
    EXPECT_EQ(runs, (std::vector<std::string>{"kept alive while it runs"}));
    EXPECT_FALSE(first) << "its list is gone";
    // Ending a subscription after its list is gone must do nothing, whether by Reset or by
    // assignment.
    first.Reset();
    second = CallbackSubscription();
}

TEST(CallbackListTest, AThrowingCallbackEndsNotifyButForEachLetsTheCallerCatch) {
    CallbackList<void()> list;
    int after = 0;
    auto bad = list.Add([] { throw std::runtime_error("broken"); });
    auto good = list.Add([&] { ++after; });
    // Notify lets the exception out, so the callbacks behind the throwing one are not reached.
    EXPECT_THROW(list.Notify(), std::runtime_error);
    EXPECT_EQ(after, 0);
    int caught = 0;
    // ForEach hands over the callbacks one at a time, so a catch around the call lets the walk go
    // on to the next.
    list.ForEach([&](const std::function<void()>& callback) {
        try {
            callback();
        } catch (const std::exception&) {
            ++caught;
        }
    });
    EXPECT_EQ(caught, 1);
    EXPECT_EQ(after, 1);
    EXPECT_EQ(list.Size(), 2u) << "a throw leaves the list as it was";
}

} // namespace
} // namespace platform
