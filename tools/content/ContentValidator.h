#pragma once

#include "tools/content/ContentRows.h"
#include "tools/content/Findings.h"
#include "tools/content/MediaReferences.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace guide {

struct ValidateOptions {
    // The edition the content is for: its languages are checked against the content's. Empty:
    // no edition check.
    std::string AppId;
};

// Validates a content database file, a project directory holding "database.db", a content
// source folder (with content.json), or a content archive, and reports every problem found in
// one run. Media paths are taken relative to the directory the database lives in (for a source
// folder: the folder; for an archive: its entries as the app's packaged install writes them, held
// to the same limits and read one at a time, so no more than one entry's size is written to
// temporary files).
Findings ValidateContent(const std::filesystem::path& path, const ValidateOptions& options = {});

// The checks of a database file whose media live below root.
void ValidateDatabaseFile(const std::filesystem::path& file, const std::filesystem::path& root,
                          const ValidateOptions& options, Findings& findings);

// What the checks of a source folder read.
struct SourceCheck {
    std::vector<std::string> Languages;
    std::vector<MediaReference> Media; // every file the rows name, once
};

// The checks of a source folder: the source itself, its rows, their media (pictures larger than a
// phone shows are fine: the build scales them; a missing thumbnail is made from its full picture),
// the edition's languages, and files that no row names (warnings). Every row is also passed to
// `rows` as it is read (a build's database). Nothing when content.json cannot be read as content.
std::optional<SourceCheck> CheckSourceFolder(const std::filesystem::path& folder,
                                             const ValidateOptions& options, Findings& findings,
                                             ContentRowSink* rows = nullptr);

// Warns about files in a source folder that no row names (they stay out of the archive).
void WarnUnusedFiles(const std::filesystem::path& folder, const std::vector<MediaReference>& media,
                     Findings& findings);

// The languages the edition of appId offers against those of the content.
void CheckEditionLanguages(const std::vector<std::string>& contentLanguages, const FindingPlace& place,
                           const std::string& appId, Findings& findings);

bool LooksLikeZip(const std::filesystem::path& file);

} // namespace guide
