/*
 * Turns the text of the camera setting into a source and a path, ignoring surrounding space.
 */
#include "platform/media/CameraService.h"

#include "platform/core/TextHelpers.h"

namespace platform {

CameraSetting CameraSetting::Parse(const std::string& text) {
    CameraSetting setting;
    const std::string trimmed = Trim(text);
    if (trimmed.empty() || trimmed == "auto") {
        return setting;
    }
    if (trimmed == "none") {
        setting.Source = Kind::None;
    } else if (trimmed.starts_with("file:")) {
        setting.Source = Kind::Pictures;
        setting.Path = trimmed.substr(5);
    } else {
        // Any other text is taken as a device path without a check, even a mistyped "auto".
        setting.Source = Kind::Device;
        setting.Path = trimmed;
    }
    return setting;
}

} // namespace platform
