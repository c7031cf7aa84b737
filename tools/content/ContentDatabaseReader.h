#pragma once

#include "tools/content/ContentRows.h"
#include "tools/content/Findings.h"

#include <filesystem>

namespace guide {

// Reads every row of a content file as stored, table by table, and passes each to `rows`,
// recording what the app would trip over: a file that is not SQLite, missing tables or columns,
// and NULL values (NULL texts read as ""). False when the file cannot be read as a database.
bool ReadContentDatabase(const std::filesystem::path& file, Findings& findings, ContentRowSink& rows);

} // namespace guide
