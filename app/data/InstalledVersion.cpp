/*
 * Builds the preferences key for a project's content version and reads the stored version through
 * that same key.
 */
#include "app/data/InstalledVersion.h"

#include "app/settings/AppSettings.h"
#include "platform/core/Platform.h"

namespace guide {

std::string InstalledVersionKey(const std::string& appID, int projectId) {
    // With appID ".guide" and project 3 the key is "VersionCode.guide3".
    return "VersionCode" + appID + std::to_string(projectId);
}

std::string InstalledVersionKey(const ProjectData& project) {
    return InstalledVersionKey(AppSettings::GetAppID(true), project.Id);
}

int InstalledVersion(const ProjectData& project) {
    return platform::Platform::Current().Prefs().GetInt(InstalledVersionKey(project), -1);
}

} // namespace guide
