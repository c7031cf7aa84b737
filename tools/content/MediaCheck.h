#pragma once

#include "tools/content/MediaReferences.h"

#include <filesystem>
#include <optional>
#include <string>

namespace guide {

// Why the app could not use the file (missing, empty, or not decodable as the kind it is
// named for), or nothing when it can. Pictures are decoded, MP3 audio is decoded through.
std::optional<std::string> CheckMediaFile(const std::filesystem::path& file, MediaKind kind);

} // namespace guide
