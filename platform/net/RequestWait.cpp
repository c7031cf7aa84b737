/*
 * Waits on a request while holding a reference that keeps it alive.
 */
#include "platform/net/RequestWait.h"

namespace platform {

detail::WaitAwaiter UntilDone(std::shared_ptr<WebRequest> request) {
    return WaitUntil([request = std::move(request)] { return request->IsDone(); });
}

} // namespace platform
