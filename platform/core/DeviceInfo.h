#pragma once

#include <string>

namespace platform {

enum class PlatformKind { Desktop, Android, IPhone, Simulation };

const char* PlatformKindName(PlatformKind kind);

// Numbers of the device language enumeration the application receives.
namespace SystemLanguage {
inline constexpr int English = 10;
inline constexpr int French = 14;
inline constexpr int German = 15;
inline constexpr int Hungarian = 18;
inline constexpr int Romanian = 29;
inline constexpr int Slovak = 32;
inline constexpr int Unknown = 42;
} // namespace SystemLanguage

struct DeviceInfo {
    std::string DeviceUniqueIdentifier = "n/a"; // "n/a" when the device has none
    PlatformKind Kind = PlatformKind::Desktop;
    std::string ApplicationIdentifier;
    std::string ApplicationVersion;
    int SystemLanguage = SystemLanguage::English;
    int ScreenWidth = 360;
    int ScreenHeight = 640;
    float ScreenDpi = 160;

    // The desktop answer: an id derived from the machine id, the language from LANG.
    static DeviceInfo Desktop(const std::string& appId, const std::string& appVersion);
};

// Maps a locale name such as "hu_HU.UTF-8" to the language enumeration.
int SystemLanguageFromLocale(const std::string& locale);

} // namespace platform
