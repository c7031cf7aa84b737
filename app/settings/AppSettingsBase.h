#pragma once

#include "app/settings/ProjectData.h"
#include "platform/core/Color.h"

#include <memory>
#include <string>
#include <vector>

namespace guide {

using ProjectList = std::shared_ptr<std::vector<ProjectData>>;
using ProjectTypeList = std::shared_ptr<std::vector<ProjectTypeData>>;

// The settings record of an edition; the edition classes overwrite the defaults.
class AppSettingsBase {
public:
    AppSettingsBase();
    virtual ~AppSettingsBase() = default;

    std::string POIViewTemplate = "POIViewSimple";
    std::string POIMarkerTemplate = "POIMarkerSimple";
    std::string ProjectLoaderFile = "ProjectsData";
    std::string ProjectHomeDirectory;
    bool FavoritesEnabled = false;
    bool AudioGuideEnabled = false;
    bool UseNativeToasts = false;
    bool QRButtonEnabled = true;
    bool NumbersButtonEnabled = false;
    platform::Color PopupViewsBackgroundColor = platform::Color::Clear();
    platform::Color MapsBackgroundColor = platform::Color::White();
    platform::Color ProjectBackgroundColor = platform::Color::White();
    std::string ServerUrl;
    std::string PrivacyPolicyUrl;
    // Shared, not copied: the settings object and its edition record see the same lists.
    ProjectList ListOfProjects;
    ProjectTypeList ListOfProjectTypes;

    // Copies the fields of the edition with this application identifier; fails when there is none.
    void GetTheCorrectSettings(const std::string& projectID);
};

// "#rrggbb" as a colour with alpha 1 (fails on malformed text: edition values are constants).
platform::Color HtmlColor(const std::string& text);

} // namespace guide
