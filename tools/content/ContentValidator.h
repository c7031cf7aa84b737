#pragma once

#include "tools/content/ContentRows.h"
#include "tools/content/Findings.h"
#include "tools/content/MediaReferences.h"

#include <filesystem>
#include <optional>
#include <vector>

namespace guide {

// Validates a content database file, a project directory holding "database.db", a content
// source folder (with content.json), or a content archive. Media paths are taken relative
// to the directory the database lives in (for a source folder: the folder; for an archive:
// its entries as the app's packaged install writes them, held to the same limits and read one
// at a time, so no more than one entry's size is written to temporary files).
Findings ValidateContent(const std::filesystem::path& path);

// The checks of a database file whose media live below root.
void ValidateDatabaseFile(const std::filesystem::path& file, const std::filesystem::path& root,
                          Findings& findings);

// The checks of a source folder: the source itself, its rows, their media, and files in it that
// no row names (warnings).
void ValidateSourceFolder(const std::filesystem::path& folder, Findings& findings);

// The same checks, with every row also passed to `rows` as it is read (a build's database).
// Returns the media files the rows name; nothing when the source itself has errors, in which
// case the rows passed on are incomplete.
std::optional<std::vector<MediaReference>> CheckSourceFolder(const std::filesystem::path& folder,
                                                             Findings& findings, ContentRowSink* rows);

// Warns about files in a source folder that no row names (they stay out of the archive).
void WarnUnusedFiles(const std::filesystem::path& folder, const std::vector<MediaReference>& media,
                     Findings& findings);

bool LooksLikeZip(const std::filesystem::path& file);

} // namespace guide
