/*
 * Reads the site settings from JSON text, lays the environment variables over them and keeps one
 * current object for the process. Current loads that object on first use from DefaultFile, or from
 * plain defaults when there is no file to name; Load and Set replace it. Bad settings are logged
 * and do not stop the program: the affected value keeps its default. A reference from Current is
 * good only until the next Set or Load.
 */
#include "app/settings/SiteSettings.h"

#include "platform/core/Log.h"
#include "platform/core/Platform.h"

#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <type_traits>

namespace guide {

namespace fs = std::filesystem;
using platform::Log;

namespace {

// Guards the pointer alone and is not held while a file is read: Load goes through Set and
// Current, which take this lock themselves, and it is not recursive.
std::mutex settingsLock;
std::unique_ptr<SiteSettings> current;

std::string PlatformAppId() {
    return platform::Platform::HasCurrent() ? platform::Platform::Current().Device().ApplicationIdentifier
                                            : "";
}

// Runs after the JSON has been read, so a variable wins over the file; an empty variable counts as
// unset.
void ApplyEnvironment(SiteSettings& s) {
    if (const char* url = std::getenv("GUIDE_SERVER_URL"); url && *url) {
        s.ServerUrl = url;
    }
    if (const char* pass = std::getenv("GUIDE_API_PASS"); pass && *pass) {
        s.ApiPassOverride = pass;
    }
    // Applies to an address from either source: "host/guide//" becomes "host/guide".
    while (!s.ServerUrl.empty() && s.ServerUrl.back() == '/') {
        s.ServerUrl.pop_back();
    }
}

// The result only decides about a warning; a password of another form is still used.
bool LooksLikePassword(const std::string& pass) {
    if (pass.size() != 32) {
        return false;
    }
    for (char c : pass) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    return true;
}

} // namespace

// An empty path means that neither the variable nor a platform names a file; Current takes it as
// the sign to use the defaults.
fs::path SiteSettings::DefaultFile() {
    if (const char* file = std::getenv("GUIDE_SETTINGS"); file && *file) {
        return file;
    }
    if (platform::Platform::HasCurrent()) {
        return platform::Platform::Current().GetPaths().AssetsDir / "settings" / "guide-settings.json";
    }
    return {};
}

SiteSettings SiteSettings::FromJsonText(const std::string& text, const std::string& origin,
                                        const std::string& runningAppId) {
    SiteSettings s;
    s.RunningAppId = runningAppId;
    auto doc = nlohmann::json::parse(text, nullptr, false);
    // A value of another type than the key takes is logged (never the value: it may be a
    // password) and the default stays.
    auto wrongType = [&](const std::string& key, const char* wanted) {
        Log::Warning("Settings: " + origin + ": " + key + " must be " + wanted + "; the default stays");
    };
    auto readText = [&](const nlohmann::json& object, const char* name, const std::string& key,
                        std::string& out) {
        auto it = object.find(name);
        // A missing key is normal and stays silent; only a value of the wrong type is logged.
        if (it == object.end()) {
            return;
        }
        if (it->is_string()) {
            out = it->get<std::string>();
        } else {
            wrongType(key, "a text");
        }
    };
    if (doc.is_discarded() || !doc.is_object()) {
        Log::Error("Settings: " + origin +
                   " is not a JSON object; the server address and passwords stay unset");
    } else {
        readText(doc, "ServerUrl", "ServerUrl", s.ServerUrl);
        if (auto eds = doc.find("Editions"); eds != doc.end() && !eds->is_object()) {
            wrongType("Editions", "an object keyed by application identifier");
        } else if (eds != doc.end()) {
            for (auto& [appId, value] : eds->items()) {
                const std::string key = "Editions." + appId;
                if (!value.is_object()) {
                    wrongType(key, "an object");
                    continue;
                }
                Edition e;
                readText(value, "PrivacyPolicyUrl", key + ".PrivacyPolicyUrl", e.PrivacyPolicyUrl);
                readText(value, "ApiPass", key + ".ApiPass", e.ApiPass);
                readText(value, "EditionFile", key + ".EditionFile", e.EditionFile);
                if (auto online = value.find("Online"); online != value.end()) {
                    if (online->is_boolean()) {
                        e.Online = online->get<bool>();
                    } else {
                        wrongType(key + ".Online", "true or false");
                    }
                }
                // Stored even when one of its values was of the wrong type: that value keeps its
                // default and the others count.
                s.Editions[appId] = e;
            }
        }
        // Each limit is a number within its range; "Archives" itself an object.
        auto readLimit = [&](const nlohmann::json& archives, const char* name, auto& out, double least,
                             double most) {
            auto it = archives.find(name);
            if (it == archives.end()) {
                return;
            }
            // The range is checked before the cast because converting a double that the target
            // type cannot hold is undefined. A limit of 0 lies below the least value, is logged
            // and leaves the default.
            if (it->is_number() && it->get<double>() >= least && it->get<double>() <= most) {
                // As out is a reference, decltype names a reference type; stripping it gives the
                // field's own type to convert to.
                out = static_cast<std::remove_reference_t<decltype(out)>>(it->get<double>());
            } else {
                const std::string wanted = "a number from " + std::to_string(static_cast<long long>(least)) +
                                           " to " + std::to_string(static_cast<long long>(most));
                wrongType(std::string("Archives.") + name, wanted.c_str());
            }
        };
        if (auto archives = doc.find("Archives"); archives != doc.end() && !archives->is_object()) {
            wrongType("Archives", "an object of limits");
        } else if (archives != doc.end()) {
            // The upper bound 9.0e18 lies just below the largest signed 64-bit number, about
            // 9.22e18, so it also fits the long long used in the message.
            readLimit(*archives, "MaxUnpackedBytes", s.ArchiveLimits.MaxUnpackedBytes, 1, 9.0e18);
            readLimit(*archives, "MaxEntries", s.ArchiveLimits.MaxEntries, 1, 9.0e18);
            readLimit(*archives, "MaxEntryRatio", s.ArchiveLimits.MaxEntryRatio, 1, 1.0e9);
        }
    }
    // Outside the branches above, so the environment still supplies address and password when the
    // text is not a JSON object.
    ApplyEnvironment(s);
    for (auto& [appId, e] : s.Editions) {
        // An empty password means that none is set and gives no warning. The one from the
        // environment is not checked here.
        if (!e.ApiPass.empty() && !LooksLikePassword(e.ApiPass)) {
            Log::Warning("Settings: the API password of " + appId +
                         " is not 32 lowercase hexadecimal characters");
        }
    }
    return s;
}

const SiteSettings& SiteSettings::Load(const fs::path& file, const std::string& runningAppId) {
    std::string text;
    std::ifstream in(file, std::ios::binary);
    if (in) {
        std::stringstream buffer;
        buffer << in.rdbuf();
        text = buffer.str();
    } else {
        Log::Warning("Settings: no settings file at " + file.string());
        // An empty object takes the same path as a real file, so a missing file still yields
        // defaults with the environment applied.
        text = "{}";
    }
    SiteSettings settings = FromJsonText(text, file.string(), runningAppId);
    // Set before the object is published, because EditionFileFor resolves relative names against
    // it.
    settings.Folder = file.parent_path();
    Set(std::move(settings));
    return Current();
}

void SiteSettings::Set(SiteSettings settings) {
    std::lock_guard lock(settingsLock);
    // Destroys the former object, which ends references to it; callers that keep settings across a
    // Set need a copy.
    current = std::make_unique<SiteSettings>(std::move(settings));
}

const SiteSettings& SiteSettings::Current() {
    {
        // The inner block releases the lock before anything is loaded; Set would otherwise wait
        // for it forever.
        std::lock_guard lock(settingsLock);
        if (current) {
            return *current;
        }
    }
    fs::path file = DefaultFile();
    if (file.empty()) {
        // No platform and no GUIDE_SETTINGS (a tool that needs no server): the defaults.
        Set(FromJsonText("{}", "the defaults", PlatformAppId()));
        return Current();
    }
    return Load(file, PlatformAppId());
}

std::string SiteSettings::PrivacyPolicyUrlFor(const std::string& appId) const {
    auto it = Editions.find(appId);
    return it == Editions.end() ? "" : it->second.PrivacyPolicyUrl;
}

bool SiteSettings::OnlineFor(const std::string& appId) const {
    auto it = Editions.find(appId);
    // An identifier without an entry counts as offline.
    return it != Editions.end() && it->second.Online;
}

fs::path SiteSettings::EditionFileFor(const std::string& appId) const {
    auto it = Editions.find(appId);
    if (it == Editions.end() || it->second.EditionFile.empty()) {
        return {};
    }
    // Relative to the settings file: with that file in conf, "editions/a.json" gives
    // conf/editions/a.json. An absolute name replaces the folder.
    return Folder / it->second.EditionFile;
}

std::string SiteSettings::ApiPassFor(const std::string& appId) const {
    // The password from the environment is for the running application alone; another edition
    // built in the same process gets the one from its own entry, or an empty text.
    if (ApiPassOverride && appId == RunningAppId) {
        return *ApiPassOverride;
    }
    auto it = Editions.find(appId);
    return it == Editions.end() ? "" : it->second.ApiPass;
}

} // namespace guide
