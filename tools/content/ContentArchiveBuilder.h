#pragma once

#include "tools/content/Findings.h"

#include <filesystem>

namespace guide {

enum class BuildMode {
    Checked, // no archive when validation finds errors
    Forced,  // the archive is written anyway, without the files that are missing
};

// Builds "database.db" from a source folder, validates it with its media, and packs both into
// a content archive (paths relative to the project directory, directories as entries of their
// own). Returns what validation found; the archive is written only when it was allowed to.
Findings BuildContentArchive(const std::filesystem::path& source, const std::filesystem::path& archive,
                             BuildMode mode);

} // namespace guide
