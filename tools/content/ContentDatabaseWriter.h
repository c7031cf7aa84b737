#pragma once

#include "tools/content/ContentRows.h"

#include <filesystem>

namespace guide {

// Writes a new content file (replacing one at the path) with the three tables and the rows.
void WriteContentDatabase(const std::filesystem::path& file, const ContentRows& rows);

} // namespace guide
