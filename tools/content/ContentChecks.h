#pragma once

#include "tools/content/ContentRows.h"
#include "tools/content/Findings.h"

#include <filesystem>

namespace guide {

// The app reads at most six levels of the POI tree.
inline constexpr int MaxTreeLevels = 6;

// Checks the rows against what the app relies on, language by language: rows in every table,
// non-zero and unique ids, GroupId / Category / Parent naming rows of the same language, trees
// of at most six levels, unique codes, map indexes within the category's maps, and
// descriptions within the rich-text subset.
void CheckContentRows(const ContentRows& rows, Findings& findings);

// Checks every media file the rows name, relative to the project directory root.
void CheckContentMedia(const ContentRows& rows, const std::filesystem::path& root, Findings& findings);

} // namespace guide
