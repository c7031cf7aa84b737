#pragma once

#include "platform/core/Sequence.h"
#include "platform/net/WebRequest.h"

#include <memory>

namespace platform {

// For step sequences: `co_await UntilDone(request)` resumes in the first frame that finds the
// request done. The condition is made here, outside the sequence's own co_await expression.
detail::WaitAwaiter UntilDone(std::shared_ptr<WebRequest> request);

} // namespace platform
