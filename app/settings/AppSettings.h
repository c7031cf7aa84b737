#pragma once

#include "app/settings/AppSettingsBase.h"
#include "app/settings/ProjectData.h"

#include <mutex>
#include <optional>
#include <string>

namespace guide {

// The running edition's settings: one process-wide object made on first use.
class AppSettings : public AppSettingsBase {
public:
    static AppSettings& Instance();

    // The platform's persistent data directory, taken on first use.
    static const std::string& AssetsDir();
    static constexpr bool DebugMode = false;

    // The running application identifier; with true only its last part, from the last ".".
    static std::string GetAppID(bool justGetTheLastPart);

    // A project's installed file (data directory / Id / filePath), or without a project
    // a packaged file (Projects / home directory / filePath, relative to the assets).
    static std::string Path(const std::string& filePath, const ProjectData* project);

    // Drops the instance so that the next use builds it again (tools and tests switch editions).
    static void Reset();

private:
    AppSettings();
};

} // namespace guide
