/*
 * Sets up a desktop platform on the given directories and resets the app's settings at both ends
 * of its life, so that none carry over from one platform to the next.
 */
#include "tools/content/ToolPlatform.h"

#include "app/settings/AppSettings.h"

namespace guide {

ToolPlatform::ToolPlatform(const std::string& appId, const std::filesystem::path& dataDir,
                           const std::filesystem::path& assetsDir) {
    platform::Paths::Overrides overrides;
    // Absolute paths keep their meaning if the working directory changes.
    overrides.DataDir = std::filesystem::absolute(dataDir);
    overrides.CacheDir = std::filesystem::absolute(dataDir) / "cache";
    // An empty path leaves the override unset.
    if (!assetsDir.empty()) {
        overrides.AssetsDir = std::filesystem::absolute(assetsDir);
    }
    platform::Platform::Config config;
    config.Paths = platform::Paths::Resolve(appId, overrides);
    config.Device = platform::DeviceInfo::Desktop(appId, AppVersion);
    platform_ = std::make_unique<platform::Platform>(std::move(config));
    // The settings remember the directories of the platform they were first used with.
    AppSettings::Reset();
}

ToolPlatform::~ToolPlatform() {
    // The settings go first, while the platform they were used with still exists.
    AppSettings::Reset();
    platform_.reset();
}

} // namespace guide
