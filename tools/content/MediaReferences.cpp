#include "tools/content/MediaReferences.h"

#include "platform/core/TextHelpers.h"
#include "tools/content/RichTextScan.h"

namespace guide {

bool IsProjectRelativePath(const std::string& path) {
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string::npos ||
        path.find(':') != std::string::npos) {
        return false;
    }
    size_t start = 0;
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

namespace {

void Mention(const MediaMention& mention, std::string_view path, MediaKind kind, const std::string& table,
             int id, const std::string& lang, const char* column, int piece = 0) {
    if (platform::IsBlank(path)) {
        return;
    }
    mention(path, kind, [&] {
        std::string where = RowName(table, id, lang) + " " + column;
        return piece > 0 ? where + " " + std::to_string(piece) : where;
    });
}

} // namespace

void MentionMedia(const Categories& row, const MediaMention& mention) {
    auto add = [&](const std::string& path, const char* column) {
        Mention(mention, path, MediaKind::Picture, "Categories", row.Id, row.Language, column);
    };
    add(row.Image, "Image");
    // The maps stop at the first empty one; later ones are never shown.
    if (!platform::IsBlank(row.Map1)) {
        add(row.Map1, "Map1");
        add(row.Map2, "Map2");
        add(row.Map3, "Map3");
    }
}

void MentionMedia(const POIs& row, const RichTextScan& description, const MediaMention& mention) {
    auto add = [&](std::string_view path, MediaKind kind, const char* column, int piece = 0) {
        Mention(mention, path, kind, "POIs", row.Id, row.Language, column, piece);
    };
    add(row.Image, MediaKind::Picture, "Image");
    if (row.Image.find("_thumbnail") != std::string::npos) {
        std::string full = row.Image;
        for (size_t at; (at = full.find("_thumbnail")) != std::string::npos;) {
            full.erase(at, 10);
        }
        add(full, MediaKind::Picture, "Image (full picture of the details page)");
    }
    std::string_view files = row.MediaFiles;
    for (int piece = 1;; ++piece) {
        size_t bar = files.find('|');
        add(files.substr(0, bar), MediaKind::Picture, "MediaFiles piece", piece);
        if (bar == std::string_view::npos) {
            break;
        }
        files.remove_prefix(bar + 1);
    }
    add(row.AudioGuideFile, MediaKind::Audio, "AudioGuideFile");
    add(row.Video, MediaKind::Video, "Video");
    for (const std::string& source : description.ImageSources) {
        add(source, MediaKind::Picture, "Description picture");
    }
}

} // namespace guide
