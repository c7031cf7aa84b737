#pragma once

#include "app/settings/AppSettingsBase.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace guide {

class AppIDHandler {
public:
    // Edition directory name -> application identifier, in table order.
    static const std::vector<std::pair<std::string, std::string>>& projectList();
    // The application identifiers of projectList, in table order, then those that the settings file
    // at its usual place (GUIDE_SETTINGS, else the packaged assets) describes in edition files: what
    // the programs' option checks accept.
    static std::vector<std::string> AppIDs();

    // A new edition object for the identifier (exact, case-sensitive), or none.
    static std::unique_ptr<AppSettingsBase> GetSettingsByProjectID(const std::string& projectID);
    // The identifier of an edition directory name; empty for an unknown name.
    static std::string GetAppIDByProjectName(const std::string& project);
};

} // namespace guide
