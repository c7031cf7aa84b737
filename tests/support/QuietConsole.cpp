#include "platform/core/Log.h"

namespace {
// Tests read the log through LogCapture; the console shows only warnings and errors.
const bool quiet = [] {
    platform::Log::SetConsoleMinimum(platform::LogLevel::Warning);
    return true;
}();
} // namespace
