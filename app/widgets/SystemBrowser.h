#pragma once

#include <string>

namespace guide {

// Opens an address in the system's web browser.
void OpenInSystemBrowser(const std::string& url);

} // namespace guide
