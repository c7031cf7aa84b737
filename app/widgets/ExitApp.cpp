/*
 * Says goodbye in the log, then asks the current platform to quit.
 */
#include "app/widgets/ExitApp.h"

#include "platform/core/Log.h"
#include "platform/core/Platform.h"

namespace guide {

void ExitApp::Run() {
    platform::Log::Info("Bye!");
    platform::Platform::Current().RequestQuit();
}

} // namespace guide
