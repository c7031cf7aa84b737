#pragma once

namespace guide {

// The preferences-store keys of the project shell and the language chooser.
namespace ShellPreferences {
inline constexpr const char* Project = "Project";
inline constexpr const char* Lang = "Lang";
inline constexpr const char* SelectedCategory = "SelectedCategory";
inline constexpr const char* SelectedPOI = "SelectedPOI";
inline constexpr const char* OpenedCatStatId = "OpenedCatStatId";
inline constexpr const char* OpenedPOIStatId = "OpenedPOIStatId";
inline constexpr const char* StatsSendedInThisRun = "StatsSendedInThisRun";
inline constexpr const char* UpdateChecked = "UpdateChecked";
inline constexpr const char* ShowLanguageChooser = "ShowLanguageChooser";
inline constexpr const char* StatCollectEnabled = "StatCollectEnabled";
} // namespace ShellPreferences

} // namespace guide
