#pragma once

#include "tools/content/ContentRows.h"

#include <string>
#include <vector>

namespace guide {

enum class MediaKind { Picture, Audio, Video };

struct MediaReference {
    std::string Path; // project-relative, as stored
    MediaKind Kind;
    std::string Where; // the row and column that names it
};

// Every file the app would load for these rows: category pictures and maps, POI thumbnails
// and the full pictures the details page derives from them (without "_thumbnail"), gallery
// pictures, audio guide files, videos and the pictures inside descriptions.
std::vector<MediaReference> CollectMediaReferences(const ContentRows& rows);

// A project-relative path that stays inside the project directory ("/" between folders).
bool IsProjectRelativePath(const std::string& path);

} // namespace guide
