#pragma once

#include "platform/storage/ZipLimits.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace guide {

// Values supplied with the build or at run time rather than written in code: the content
// server address, and per edition the privacy-policy address, the API password and whether
// its project asks the content server for updates before it opens.
// Read from a JSON settings file (see docs/settings.md); GUIDE_SERVER_URL and
// GUIDE_API_PASS override the file for the running edition. The password is never logged.
class SiteSettings {
public:
    struct Edition {
        std::string PrivacyPolicyUrl;
        std::string ApiPass;
        bool Online = false; // the project passes the update window first
        // An edition file (see EditionFile), as written: relative to the settings file's folder.
        std::string EditionFile;
    };

    std::string ServerUrl;
    std::map<std::string, Edition> Editions; // by application identifier
    // What a content archive may unpack into ("Archives" in the file).
    platform::ZipLimits ArchiveLimits;
    std::string RunningAppId;
    std::optional<std::string> ApiPassOverride;
    // The folder of the settings file, against which edition files are found.
    std::filesystem::path Folder;

    // The process-wide settings: loaded on first use from the file named by GUIDE_SETTINGS,
    // else "settings/guide-settings.json" in the packaged assets.
    static const SiteSettings& Current();
    // Loads the settings from a file (missing or malformed: logged, defaults kept) and makes them current.
    static const SiteSettings& Load(const std::filesystem::path& file, const std::string& runningAppId);
    static void Set(SiteSettings settings);

    static SiteSettings FromJsonText(const std::string& text, const std::string& origin,
                                     const std::string& runningAppId);

    std::string PrivacyPolicyUrlFor(const std::string& appId) const;
    std::string ApiPassFor(const std::string& appId) const;
    bool HasApiPassFor(const std::string& appId) const { return !ApiPassFor(appId).empty(); }
    bool OnlineFor(const std::string& appId) const;
    // The edition file of an application identifier, or empty when it has none.
    std::filesystem::path EditionFileFor(const std::string& appId) const;

    static std::filesystem::path DefaultFile();
};

} // namespace guide
