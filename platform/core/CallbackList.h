#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace platform {

namespace detail {
// The part of a callback list that a subscription reaches through a weak link.
class CallbackListCore {
public:
    virtual ~CallbackListCore() = default;
    virtual void Remove(std::uint64_t id) = 0;
};
} // namespace detail

// One callback's place in a CallbackList. Destroying it (or Reset) ends the subscription: the
// callback does not run again, and a run in progress finishes. Move-only; an empty one does
// nothing, and one that outlives its list has nothing left to end. Main thread only.
class CallbackSubscription {
public:
    CallbackSubscription() = default;
    CallbackSubscription(CallbackSubscription&& other) noexcept;
    CallbackSubscription& operator=(CallbackSubscription&& other) noexcept;
    CallbackSubscription(const CallbackSubscription&) = delete;
    CallbackSubscription& operator=(const CallbackSubscription&) = delete;
    ~CallbackSubscription() { Reset(); }

    void Reset();
    // True until Reset, a move away, or the end of its list.
    explicit operator bool() const { return id_ != 0 && !core_.expired(); }

private:
    template <typename Signature> friend class CallbackList;
    CallbackSubscription(std::weak_ptr<detail::CallbackListCore> core, std::uint64_t id)
        : core_(std::move(core)), id_(id) {}

    std::weak_ptr<detail::CallbackListCore> core_;
    std::uint64_t id_ = 0;
};

// The callbacks of one event, run in the order they were added:
//
//   CallbackList<void(int)> changed;
//   CallbackSubscription sub = changed.Add([](int value) { ... });
//   changed.Notify(3);      // runs the callback
//   sub.Reset();            // or let sub go out of scope
//
// Iteration is safe against what callbacks do while they run: a callback may end its own or
// any other subscription (a removed one that has not run yet is skipped), add callbacks (they
// first run at the next notification), notify again, or destroy the object that owns the list
// (the notification then stops; the callbacks' storage lives until it has returned).
template <typename Signature> class CallbackList;

template <typename... Args> class CallbackList<void(Args...)> {
public:
    using Callback = std::function<void(Args...)>;

    CallbackList() : state_(std::make_shared<State>()) {}
    ~CallbackList() { state_->RemoveAll(); }
    CallbackList(const CallbackList&) = delete;
    CallbackList& operator=(const CallbackList&) = delete;

    [[nodiscard]] CallbackSubscription Add(Callback callback) {
        const std::uint64_t id = state_->nextId++;
        state_->entries.push_back(std::make_unique<Entry>(Entry{id, std::move(callback), false}));
        return CallbackSubscription(state_, id);
    }

    // Runs every callback with the arguments. An exception from a callback ends the
    // notification and goes on to the caller; use ForEach to catch per callback.
    void Notify(Args... args) {
        ForEach([&](const Callback& callback) { callback(args...); });
    }

    // Hands each callback to run(callback), in order, with the same safety as Notify.
    template <typename Run> void ForEach(Run&& run) {
        std::shared_ptr<State> state = state_; // the list may be destroyed by a callback
        const size_t count = state->entries.size();
        ++state->notifying;
        struct Done {
            State& state;
            ~Done() {
                if (--state.notifying == 0) {
                    state.Compact();
                }
            }
        } done{*state};
        for (size_t i = 0; i < count && i < state->entries.size(); ++i) {
            Entry& entry = *state->entries[i];
            if (!entry.removed && entry.callback) {
                run(entry.callback);
            }
        }
    }

    size_t Size() const {
        return static_cast<size_t>(std::count_if(state_->entries.begin(), state_->entries.end(),
                                                 [](const auto& entry) { return !entry->removed; }));
    }
    bool Empty() const { return Size() == 0; }

private:
    struct Entry {
        std::uint64_t id;
        Callback callback;
        bool removed;
    };

    struct State : detail::CallbackListCore {
        // Entries stay where they are while a notification runs, so a running callback is never
        // moved or destroyed; removed ones are dropped once the last notification returns.
        std::vector<std::unique_ptr<Entry>> entries;
        std::uint64_t nextId = 1;
        int notifying = 0;

        void Remove(std::uint64_t id) override {
            auto it = std::lower_bound(entries.begin(), entries.end(), id,
                                       [](const auto& entry, std::uint64_t key) { return entry->id < key; });
            if (it == entries.end() || (*it)->id != id) {
                return;
            }
            if (notifying > 0) {
                (*it)->removed = true;
            } else {
                entries.erase(it);
            }
        }
        void RemoveAll() {
            for (auto& entry : entries) {
                entry->removed = true;
            }
            Compact();
        }
        void Compact() {
            if (notifying == 0) {
                std::erase_if(entries, [](const auto& entry) { return entry->removed; });
            }
        }
    };

    std::shared_ptr<State> state_;
};

} // namespace platform
