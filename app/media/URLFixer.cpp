#include "app/media/URLFixer.h"

#include "platform/core/Platform.h"

namespace guide {

std::string URLFixer(const std::string& path, bool openFromStreamingAssets) {
    std::string result = path;
    const size_t http = result.find("http://");
    if (http != std::string::npos) {
        const size_t images = result.find("/Images/", http);
        if (images != std::string::npos) {
            result = result.substr(0, http) + result.substr(images + 1);
        }
    }
    if (openFromStreamingAssets) {
        std::string assets = platform::Platform::Current().GetPaths().AssetsDir.string();
        while (!assets.empty() && assets.back() == '/') {
            assets.pop_back();
        }
        // Exactly one slash is put in when the path has none.
        result = assets + (result.starts_with('/') ? "" : "/") + result;
    }
    if (result.find("file://") == std::string::npos) {
        result = "file://" + result;
    }
    return result;
}

} // namespace guide
