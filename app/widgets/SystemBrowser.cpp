#include "app/widgets/SystemBrowser.h"

#include "platform/core/Log.h"

namespace guide {

void OpenInSystemBrowser(const std::string& url) {
    // The platform offers no browser service yet; the address is logged so the request is seen.
    platform::Log::Warning("No system browser is available to open " + url);
}

} // namespace guide
