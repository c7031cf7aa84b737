#pragma once

#include "tools/content/ContentRows.h"
#include "tools/content/Findings.h"

#include <filesystem>
#include <optional>

namespace guide {

// Reads every row of a content file as stored, recording what the app would trip over:
// a file that is not SQLite, missing tables or columns, and NULL values (NULL texts read
// as ""). Empty when the file cannot be opened as a database.
std::optional<ContentRows> ReadContentDatabase(const std::filesystem::path& file, Findings& findings);

} // namespace guide
