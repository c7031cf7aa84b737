#pragma once

#include <memory>

namespace guide {

// A link from a content record to the UI element that shows it. The element may be
// destroyed first, so the link is weak: it reads as empty once the element is gone.
using ElementLink = std::weak_ptr<void>;

} // namespace guide
