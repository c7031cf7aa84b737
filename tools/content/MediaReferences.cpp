/*
 * Turns content rows into a list of the distinct media files they name. The MentionMedia overloads
 * walk a row's columns and report each path that is not blank through a callback;
 * MediaReferenceList::Mention has the arguments of that callback and merges repeated paths into
 * one entry. The path check stands apart and looks at the text alone, not at the disk.
 */
#include "tools/content/MediaReferences.h"

#include "platform/core/TextHelpers.h"
#include "tools/content/RichTextScan.h"

#include <algorithm>

namespace guide {

bool IsProjectRelativePath(const std::string& path) {
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string::npos ||
        path.find(':') != std::string::npos) {
        return false;
    }
    size_t start = 0;
    // The bound is <= so that the empty part after a trailing slash is seen too: "a/" has size 2,
    // the first part "a" moves start to 2, and the second part is empty, so the path is rejected.
    // For "a" start becomes 2, past the size 1, and the loop ends.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) {
            end = path.size();
        }
        std::string part = path.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") {
            return false;
        }
        start = end + 1;
    }
    return true;
}

void MentionMedia(const Categories& row, const MediaMention& mention) {
    // The place holds the language as a view, so a callback that keeps it must copy it, as
    // MediaReferenceList does.
    auto add = [&](const std::string& path, const char* column, const char* detail, PictureUse use) {
        if (!platform::IsBlank(path)) {
            mention(path, MediaKind::Picture,
                    {RowTable::Categories, row.Id, row.Language, column, detail, 0, use});
        }
    };
    add(row.Image, "Image", "tile picture", PictureUse::Picture);
    // The maps stop at the first empty one; later ones are never shown.
    if (!platform::IsBlank(row.Map1)) {
        add(row.Map1, "Map1", "map", PictureUse::Map);
        add(row.Map2, "Map2", "map", PictureUse::Map);
        add(row.Map3, "Map3", "map", PictureUse::Map);
    }
}

void MentionMedia(const POIs& row, const RichTextScan& description, const MediaMention& mention) {
    auto add = [&](std::string_view path, MediaKind kind, const char* column, const char* detail,
                   int piece = 0, PictureUse use = PictureUse::Picture) {
        if (!platform::IsBlank(path)) {
            mention(path, kind, {RowTable::POIs, row.Id, row.Language, column, detail, piece, use});
        }
    };
    // The marker in the name decides two things: the use reported for the image itself, and
    // whether a second, full picture is derived from it below.
    const bool thumbnail = row.Image.find("_thumbnail") != std::string::npos;
    add(row.Image, MediaKind::Picture, "Image", "thumbnail", 0,
        thumbnail ? PictureUse::Thumbnail : PictureUse::Picture);
    if (thumbnail) {
        std::string full = row.Image;
        // Each occurrence is cut out, 10 being the length of "_thumbnail": "a_thumbnail.png" gives
        // "a.png". The result is a local string, so the path view given to the callback ends with
        // this block.
        for (size_t at; (at = full.find("_thumbnail")) != std::string::npos;) {
            full.erase(at, 10);
        }
        add(full, MediaKind::Picture, "Image",
            "full picture of the details page, named after the thumbnail without \"_thumbnail\"");
    }
    std::string_view files = row.MediaFiles;
    // Pieces are numbered from 1 by position, and blank ones still count: "a.png||c.png" mentions
    // a.png as piece 1 and c.png as piece 3. Without a further bar, substr takes the whole rest
    // and the loop ends after it.
    for (int piece = 1;; ++piece) {
        size_t bar = files.find('|');
        add(files.substr(0, bar), MediaKind::Picture, "MediaFiles", "gallery picture", piece);
        if (bar == std::string_view::npos) {
            break;
        }
        files.remove_prefix(bar + 1);
    }
    add(row.AudioGuideFile, MediaKind::Audio, "AudioGuideFile", "audio guide");
    add(row.Video, MediaKind::Video, "Video", "video");
    for (const std::string& source : description.ImageSources) {
        add(source, MediaKind::Picture, "Description", "picture in the description");
    }
}

void MediaReferenceList::Mention(std::string_view path, MediaKind kind, const MediaMentionPlace& place) {
    auto found = index_.find(path);
    if (found == index_.end()) {
        // The index stores a position, which stays valid when the vector grows, where a pointer
        // might not. It must be taken before the push_back, while size() is still the place of the
        // new entry.
        index_.emplace(std::string(path), references_.size());
        references_.push_back({std::string(path),
                               kind,
                               place.Table,
                               place.Id,
                               place.Column,
                               place.DetailText(),
                               {std::string(place.Language)},
                               place.Use});
        return;
    }
    MediaReference& reference = references_[found->second];
    // The enumerators of PictureUse run from small to large, so max keeps the most demanding use:
    // a file first named as Picture and later as Map ends as Map. This holds for mentions from any
    // row, while kind, table, id, column and detail stay those of the first mention.
    reference.Use = std::max(reference.Use, place.Use);
    // The same row in another language: one finding names both.
    if (reference.Table == place.Table && reference.Id == place.Id && reference.Column == place.Column &&
        std::find(reference.Languages.begin(), reference.Languages.end(), place.Language) ==
            reference.Languages.end()) {
        reference.Languages.emplace_back(place.Language);
    }
}

} // namespace guide
