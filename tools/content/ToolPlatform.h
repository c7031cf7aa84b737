#pragma once

#include "platform/core/Platform.h"

#include <filesystem>
#include <memory>
#include <string>

namespace guide {

// The platform a command runs the app's code on: a desktop device with the given application
// identifier and the given directories, installed as current while the object lives.
class ToolPlatform {
public:
    ToolPlatform(const std::string& appId, const std::filesystem::path& dataDir,
                 const std::filesystem::path& assetsDir);
    ~ToolPlatform();

    platform::Platform& Get() { return *platform_; }

    // The application version the tool reports as the running one.
    static constexpr const char* AppVersion = GUIDE_APP_VERSION;

private:
    std::unique_ptr<platform::Platform> platform_;
};

} // namespace guide
