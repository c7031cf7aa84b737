#pragma once

#include "tools/content/ContentRows.h"
#include "tools/content/Findings.h"
#include "tools/content/RowPlaces.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace guide {

// Reads an edition's content as editors write it, SRC/content.json (the format is described in
// docs/content-format.md), and passes its rows to `rows` as it goes: one item of the file is in
// memory at a time. Every problem is recorded, and an item with errors is left out or passed
// without its faulty fields, so that the checks of the rows still find the rest in the same run.
// The JSON pointer of each item passed is recorded in pointers (when given) before its rows.
// Returns the languages in the order the file lists them, or nothing when the file cannot be
// read as content at all.
std::optional<std::vector<std::string>> ReadContentSource(const std::filesystem::path& folder,
                                                          Findings& findings, ContentRowSink& rows,
                                                          SourcePointers* pointers = nullptr);

} // namespace guide
