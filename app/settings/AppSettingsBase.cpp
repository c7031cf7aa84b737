/*
 * Gives a settings record its defaults and fills it from the edition that matches an application
 * identifier. The server address is taken from the site settings at construction, so a later
 * change to them does not reach an existing record.
 */
#include "app/settings/AppSettingsBase.h"

#include "app/settings/AppIDHandler.h"
#include "app/settings/SiteSettings.h"
#include "platform/core/Failure.h"

namespace guide {

// The lists start empty but not null, so edition constructors and EditionFile can append without a
// check.
AppSettingsBase::AppSettingsBase()
    : ServerUrl(SiteSettings::Current().ServerUrl), ListOfProjects(std::make_shared<std::vector<ProjectData>>()),
      ListOfProjectTypes(std::make_shared<std::vector<ProjectTypeData>>()) {}

void AppSettingsBase::GetTheCorrectSettings(const std::string& projectID) {
    std::unique_ptr<AppSettingsBase> edition = AppIDHandler::GetSettingsByProjectID(projectID);
    if (!edition) {
        throw platform::Failure("No edition has the application identifier \"" + projectID + "\"");
    }
    // Copied field by field: a field added to the class needs its line here, or the running
    // settings keep its default.
    POIViewTemplate = edition->POIViewTemplate;
    POIMarkerTemplate = edition->POIMarkerTemplate;
    ProjectLoaderFile = edition->ProjectLoaderFile;
    ProjectHomeDirectory = edition->ProjectHomeDirectory;
    FavoritesEnabled = edition->FavoritesEnabled;
    AudioGuideEnabled = edition->AudioGuideEnabled;
    UseNativeToasts = edition->UseNativeToasts;
    QRButtonEnabled = edition->QRButtonEnabled;
    NumbersButtonEnabled = edition->NumbersButtonEnabled;
    PopupViewsBackgroundColor = edition->PopupViewsBackgroundColor;
    MapsBackgroundColor = edition->MapsBackgroundColor;
    ProjectBackgroundColor = edition->ProjectBackgroundColor;
    ServerUrl = edition->ServerUrl;
    PrivacyPolicyUrl = edition->PrivacyPolicyUrl;
    // Only the pointers are copied; the lists outlive the temporary edition because this object
    // now shares them.
    ListOfProjects = edition->ListOfProjects;
    ListOfProjectTypes = edition->ListOfProjectTypes;
}

platform::Color HtmlColor(const std::string& text) {
    auto c = platform::Color::ParseHtml(text);
    if (!c) {
        throw platform::Failure("Not an HTML colour: \"" + text + "\"");
    }
    return *c;
}

} // namespace guide
