#pragma once

#include "app/settings/ProjectData.h"

#include <string>

namespace guide {

// The preferences key of a project's installed content version: "VersionCode" followed by the
// application identifier's last part (with its ".") and the project id.
std::string InstalledVersionKey(const std::string& appID, int projectId);
std::string InstalledVersionKey(const ProjectData& project);

// The content version installed for the project, as recorded after an installation or an
// update; -1 before the first.
int InstalledVersion(const ProjectData& project);

} // namespace guide
