#pragma once

#include "tools/content/ContentRows.h"
#include "tools/content/Findings.h"
#include "tools/content/MediaReferences.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace guide {

// The app reads at most six levels of the POI tree.
inline constexpr int MaxTreeLevels = 6;

// Checks the rows against what the app relies on, language by language: rows in every table,
// non-zero and unique ids, GroupId / Category / Parent naming rows of the same language, trees
// of at most six levels, unique codes, map indexes within the category's maps, and
// descriptions within the rich-text subset.
void CheckContentRows(const ContentRows& rows, Findings& findings);

// Why the app could not use the media file at a project-relative path, or nothing when it can.
using MediaFileCheck = std::function<std::optional<std::string>(const std::string& path, MediaKind kind)>;

// Checks every media file the rows name, each path once.
void CheckContentMedia(const ContentRows& rows, const MediaFileCheck& check, Findings& findings);
// The same for files relative to the project directory root.
void CheckContentMedia(const ContentRows& rows, const std::filesystem::path& root, Findings& findings);

} // namespace guide
