/*
 * Plain records for an edition's projects and project types, filled by the edition constructors or
 * from an edition file.
 */
#pragma once

#include <map>
#include <string>
#include <vector>

namespace guide {

// One guide project of an edition.
struct ProjectData {
    int Id = 0;
    std::map<std::string, std::string> Name; // language code -> display name
    std::string Place;
    std::string BrandImage;
    std::string SplashImage;
    std::string LogoImage;
    std::vector<std::string> CustomActionsInMenu;
    int VersionCode = 0;
    std::string AppBuildVersion;
    std::string Color;
    std::string SecondaryColor;
    bool HasBrandBackground = false;
    // The built-in editions set 1, the Id of the type they add beside the project.
    int Type = 0;
    bool Active = false;
    std::vector<std::string> Languages;
    // The one stored state; IsOnline is its opposite, so the two cannot disagree.
    bool Offline = false;
    std::string ApiUser;
    std::string ApiPass;

    bool IsOffline() const { return Offline; }
    bool IsOnline() const { return !Offline; }
};

struct ProjectTypeData {
    int Id = 0;
    bool Active = false;
    std::map<std::string, std::string> Name;
};

} // namespace guide
