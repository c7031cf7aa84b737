/*
 * Fills the settings of the built-in editions in their constructors, each with one project and one
 * project type. The base constructor has already made the empty lists these constructors append
 * to. Privacy address, password and online state are looked up in the site settings by the
 * edition's identifier at construction, so the settings must be loaded, or loadable, by then. The
 * two Ostrevan editions share one helper, and the three editions share BaseProject and OtherType.
 */
#include "app/settings/Editions.h"

#include "app/settings/SiteSettings.h"

namespace guide {

namespace {

ProjectTypeData OtherType() {
    ProjectTypeData type;
    // BaseProject sets its Type to this same number; change them together, or the project points
    // at a type the edition does not list.
    type.Id = 1;
    type.Active = true;
    type.Name = {{"hu", "Egyéb"}};
    return type;
}

// The values every edition's single project shares.
ProjectData BaseProject(const std::string& appId) {
    ProjectData p;
    // Id 1 is therefore taken in each built-in edition, and a project that an edition file adds
    // needs another. It also names the project's folder: AppSettings::Path puts its files below 1
    // in the data directory.
    p.Id = 1;
    p.Type = 1;
    p.Active = true;
    // Every edition ships offline; a site with a content server switches its edition online in the settings.
    p.Offline = !SiteSettings::Current().OnlineFor(appId);
    p.HasBrandBackground = false;
    p.ApiPass = SiteSettings::Current().ApiPassFor(appId);
    return p;
}

} // namespace

Velmorin::Velmorin() {
    // Used as the exact key under "Editions" in the settings file. Without an entry there the
    // edition is offline and its privacy address is empty.
    const std::string appId = "hu.tarvesta.velmorinov";
    POIViewTemplate = "POIViewSimple";
    POIMarkerTemplate = "POIMarkerSimple";
    ProjectHomeDirectory = "Velmorin";
    FavoritesEnabled = false;
    AudioGuideEnabled = false;
    UseNativeToasts = false;
    QRButtonEnabled = true;
    NumbersButtonEnabled = false;
    PrivacyPolicyUrl = SiteSettings::Current().PrivacyPolicyUrlFor(appId);

    // The background colours are not set above, so this edition keeps the base defaults: clear for
    // popups, white for maps and projects.
    ProjectData p = BaseProject(appId);
    p.Name = {{"hu", "Velmorin Monastery"}, {"en", "Monastery of Velmorin"}};
    p.Place = "Velmorin";
    p.BrandImage = "Velmorin_home.jpg";
    p.SplashImage = "Velmorin_splash.jpg";
    p.LogoImage = "Velmorin_logo.png";
    p.CustomActionsInMenu = {"game_velmorin_snail",        "game_velmorin_maze",
                             "game_velmorin_stone_puzzle", "game_velmorin_saint_orvel",
                             "game_velmorin_plant_search", "game_velmorin_book_puzzle"};
    p.VersionCode = 0;
    p.Color = "#c69c58";
    p.SecondaryColor = "#e3ab4f";
    p.Languages = {"hu", "en"};
    p.ApiUser = "VelmorinMonasteryGuideAccountUsr";
    ListOfProjects->push_back(p);
    ListOfProjectTypes->push_back(OtherType());
}

namespace {

// The two Ostrevan editions differ only in name, colour, languages and account.
void OstrevanEdition(AppSettingsBase& s, const std::string& appId, const std::string& home,
                     const std::string& title, const std::string& color, std::vector<std::string> languages,
                     const std::string& user) {
    // Runs inside the constructors of the derived classes, after the base part is complete, so the
    // fields and lists of s may be used.
    s.POIViewTemplate = "POIViewSquareImageWithSecondaryTitle";
    s.POIMarkerTemplate = "POIMarkerBorderedSimple";
    s.ProjectHomeDirectory = home;
    s.FavoritesEnabled = false;
    s.AudioGuideEnabled = true;
    s.UseNativeToasts = false;
    s.QRButtonEnabled = false;
    s.NumbersButtonEnabled = true;
    // HtmlColor throws on malformed text, so a mistyped constant makes the edition fail on
    // construction instead of showing a wrong colour.
    s.PopupViewsBackgroundColor = HtmlColor("#1f1f1f");
    s.MapsBackgroundColor = HtmlColor("#1f1f1f");
    s.ProjectBackgroundColor = HtmlColor("#1f1f1f");
    s.PrivacyPolicyUrl = SiteSettings::Current().PrivacyPolicyUrlFor(appId);

    ProjectData p = BaseProject(appId);
    p.Name = {{"hu", title}, {"en", title}, {"de", title}};
    p.Place = "Ostrevan";
    // The home name serves as folder and as image prefix: "OstrevanAbbey" gives
    // "OstrevanAbbey_splash.jpg" and "OstrevanAbbey_logo.png". BrandImage stays empty.
    p.SplashImage = home + "_splash.jpg";
    p.LogoImage = home + "_logo.png";
    p.VersionCode = 18;
    p.Color = color;
    p.SecondaryColor = "#c69c58";
    p.Languages = std::move(languages);
    p.ApiUser = user;
    s.ListOfProjects->push_back(p);
    s.ListOfProjectTypes->push_back(OtherType());
}

} // namespace

OstrevanAbbey::OstrevanAbbey() {
    OstrevanEdition(*this, "hu.tarvesta.ostrevanabbey", "OstrevanAbbey", "Ostrevan - Abbey", "#206fb7",
                    {"hu", "en", "de"}, "ostrevanabbey");
}

OstrevanJubilee::OstrevanJubilee() {
    OstrevanEdition(*this, "hu.tarvesta.ostrevanjubilee", "OstrevanJubilee", "Ostrevan - Jubilee", "#c69c58",
                    {"hu", "en"}, "ostrevanjubilee");
}

} // namespace guide
