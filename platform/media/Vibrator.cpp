/*
 * Stands in for a motor by counting and logging each request.
 */
#include "platform/media/Vibrator.h"

#include "platform/core/Log.h"

namespace platform {

void LogVibrator::Vibrate() {
    ++count_;
    Log::Info("Vibrate");
}

} // namespace platform
