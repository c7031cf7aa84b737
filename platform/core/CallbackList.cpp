/*
 * Moves and ends subscriptions through a weak link, so ending one after its list has gone does
 * nothing.
 */
#include "platform/core/CallbackList.h"

namespace platform {

CallbackSubscription::CallbackSubscription(CallbackSubscription&& other) noexcept
    : core_(std::move(other.core_)), id_(std::exchange(other.id_, 0)) {}

CallbackSubscription& CallbackSubscription::operator=(CallbackSubscription&& other) noexcept {
    if (this != &other) {
        // Ends the subscription held so far; otherwise its callback would stay in the list with
        // nothing left to remove it.
        Reset();
        core_ = std::move(other.core_);
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

void CallbackSubscription::Reset() {
    if (id_ != 0) {
        if (auto core = core_.lock()) {
            core->Remove(id_);
        }
        id_ = 0;
    }
    core_.reset();
}

} // namespace platform
