#include "platform/core/Failure.h"

namespace platform {

// Recovers the place a Failure recorded; the pointer is valid only while e lives.
const std::source_location* WhereOf(const std::exception& e) {
    if (auto* f = dynamic_cast<const Failure*>(&e)) {
        return &f->Where();
    }
    return nullptr;
}

} // namespace platform
