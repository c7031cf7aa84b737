/*
 * Describes the device to the application. The desktop description is put together from the
 * machine id file and the locale environment variables, and whatever cannot be read keeps the
 * default from the struct. The locale's language part is then matched against a fixed list of
 * supported languages.
 */
#include "platform/core/DeviceInfo.h"

#include "platform/core/Hash.h"

#include <cstdlib>
#include <fstream>

namespace platform {

const char* PlatformKindName(PlatformKind kind) {
    switch (kind) {
    case PlatformKind::Desktop:
        return "desktop";
    case PlatformKind::Android:
        return "android";
    case PlatformKind::IPhone:
        return "iphone";
    case PlatformKind::Simulation:
        return "simulation";
    }
    return "?";
}

int SystemLanguageFromLocale(const std::string& locale) {
    // "hu_HU.UTF-8" is cut at the underscore to "hu"; a name without any of these separators is
    // kept whole.
    std::string lang = locale.substr(0, locale.find_first_of("_.@"));
    if (lang == "en" || lang == "C" || lang == "POSIX") {
        return SystemLanguage::English;
    }
    if (lang == "de") {
        return SystemLanguage::German;
    }
    if (lang == "hu") {
        return SystemLanguage::Hungarian;
    }
    if (lang == "ro") {
        return SystemLanguage::Romanian;
    }
    if (lang == "sk") {
        return SystemLanguage::Slovak;
    }
    if (lang == "fr") {
        return SystemLanguage::French;
    }
    return SystemLanguage::Unknown;
}

DeviceInfo DeviceInfo::Desktop(const std::string& appId, const std::string& appVersion) {
    DeviceInfo d;
    d.Kind = PlatformKind::Desktop;
    d.ApplicationIdentifier = appId;
    d.ApplicationVersion = appVersion;
    std::ifstream in("/etc/machine-id");
    std::string machineId;
    // When the file is missing or blank the extraction fails and the identifier stays "n/a".
    if (in >> machineId && !machineId.empty()) {
        // Not the raw machine id: each application sees its own identifier.
        d.DeviceUniqueIdentifier = Md5Hex(machineId + ":" + appId);
    }
    const char* locale = std::getenv("LC_ALL");
    // An LC_ALL that is set but empty counts as unset, so LANG decides.
    if (!locale || !*locale) {
        locale = std::getenv("LANG");
    }
    // With neither variable set, "C" selects English.
    d.SystemLanguage = SystemLanguageFromLocale(locale ? locale : "C");
    return d;
}

} // namespace platform
