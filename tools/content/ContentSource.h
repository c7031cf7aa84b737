#pragma once

#include "tools/content/ContentRows.h"
#include "tools/content/Findings.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace guide {

// Reads an edition's content as editors write it, SRC/content.json (the format is described in
// docs/content-format.md), and passes its rows to `rows` as it goes: one item of the file is in
// memory at a time. Every problem is recorded. Returns the languages in the order the file lists
// them, or nothing when the file cannot be read or has errors; the rows passed so far are then
// incomplete and are to be thrown away.
std::optional<std::vector<std::string>> ReadContentSource(const std::filesystem::path& folder,
                                                          Findings& findings, ContentRowSink& rows);

} // namespace guide
