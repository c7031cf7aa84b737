#pragma once

#include "tools/content/MediaReferences.h"

#include <filesystem>
#include <optional>
#include <string>

namespace guide {

// What the check of one media file found.
struct MediaCheckResult {
    std::optional<std::string> Problem; // why the app could not use it; nothing when it can
    int Width = 0;                      // a decoded picture's size
    int Height = 0;
    std::string Format; // a picture's format ("PNG", "JPEG", "WebP")
};

// Checks the file as the app would use it (missing, empty, or not decodable as the kind it is
// named for). Pictures are decoded, MP3 audio is decoded through.
MediaCheckResult CheckMediaFile(const std::filesystem::path& file, MediaKind kind);

} // namespace guide
