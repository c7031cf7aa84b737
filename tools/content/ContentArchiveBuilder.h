#pragma once

#include "tools/content/Findings.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace guide {

enum class BuildMode {
    Checked, // no archive when validation finds errors
    Forced,  // the archive is written anyway, without the files that are missing
};

// What a build wrote.
struct BuildSummary {
    bool Written = false;
    std::filesystem::path Archive;
    int Entries = 0;
    std::uintmax_t Bytes = 0;
    int ThumbnailsMade = 0; // list thumbnails cut from full pictures
    int PicturesScaled = 0; // pictures larger than a phone shows, scaled to fit
    struct Counts {
        int Groups = 0, Categories = 0, POIs = 0;
    };
    std::vector<std::pair<std::string, Counts>> Languages; // in the source's order
};

// Builds "database.db" from a source folder, validates it with its media (and, with an appId,
// against that edition's languages), and packs both into a content archive, with thumbnails and
// phone-sized pictures made from the editor's originals (DerivedMedia) (paths relative to
// the project directory, directories as entries of their own). Returns what validation found;
// the archive is written only when it was allowed to, and summary says what it holds.
Findings BuildContentArchive(const std::filesystem::path& source, const std::filesystem::path& archive,
                             BuildMode mode, BuildSummary* summary = nullptr, const std::string& appId = {});

} // namespace guide
