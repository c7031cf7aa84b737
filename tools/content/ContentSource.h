#pragma once

#include "tools/content/ContentRows.h"
#include "tools/content/Findings.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace guide {

// An edition's content as editors write it: SRC/content.json plus the media files it names
// (the format is described in docs/content-format.md).
struct ContentSource {
    std::filesystem::path Folder;
    std::vector<std::string> Languages;
    ContentRows Rows;
};

// Reads SRC/content.json into rows (languages in the order the file lists them). Every problem
// is recorded; the result is empty when the file cannot be read or has errors.
std::optional<ContentSource> ReadContentSource(const std::filesystem::path& folder, Findings& findings);

} // namespace guide
