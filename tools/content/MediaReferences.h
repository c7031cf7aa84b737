#pragma once

#include "tools/content/ContentRows.h"
#include "tools/content/RichTextScan.h"

#include <functional>
#include <string>
#include <string_view>

namespace guide {

enum class MediaKind { Picture, Audio, Video };

struct MediaReference {
    std::string Path; // project-relative, as stored
    MediaKind Kind;
    std::string Where; // the row and column that names it
};

// A file one row names: where() gives the row and column for a report, and is only worth
// calling for the first mention of a path.
using MediaMention =
    std::function<void(std::string_view path, MediaKind kind, const std::function<std::string()>& where)>;

// Every file the app would load for a row: category pictures and maps, POI thumbnails and the
// full pictures the details page derives from them (without "_thumbnail"), gallery pictures,
// audio guide files, videos and the pictures inside descriptions (`description` is the scan of
// the row's Description). Blank paths are no mention.
void MentionMedia(const Categories& row, const MediaMention& mention);
void MentionMedia(const POIs& row, const RichTextScan& description, const MediaMention& mention);

// A project-relative path that stays inside the project directory ("/" between folders).
bool IsProjectRelativePath(const std::string& path);

} // namespace guide
