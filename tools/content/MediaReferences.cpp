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

std::vector<MediaReference> CollectMediaReferences(const ContentRows& rows) {
    std::vector<MediaReference> references;
    auto add = [&](const std::string& path, MediaKind kind, std::string where) {
        if (!platform::IsBlank(path)) {
            references.push_back({path, kind, std::move(where)});
        }
    };
    for (const Categories& row : rows.CategoryRows) {
        std::string name = RowName("Categories", row.Id, row.Language);
        add(row.Image, MediaKind::Picture, name + " Image");
        // The maps stop at the first empty one; later ones are never shown.
        if (!platform::IsBlank(row.Map1)) {
            add(row.Map1, MediaKind::Picture, name + " Map1");
            add(row.Map2, MediaKind::Picture, name + " Map2");
            add(row.Map3, MediaKind::Picture, name + " Map3");
        }
    }
    for (const POIs& row : rows.POIRows) {
        std::string name = RowName("POIs", row.Id, row.Language);
        add(row.Image, MediaKind::Picture, name + " Image");
        if (auto at = row.Image.find("_thumbnail"); at != std::string::npos) {
            std::string full = row.Image;
            while ((at = full.find("_thumbnail")) != std::string::npos) {
                full.erase(at, 10);
            }
            add(full, MediaKind::Picture, name + " Image (full picture of the details page)");
        }
        size_t start = 0;
        int piece = 1;
        while (true) {
            size_t bar = row.MediaFiles.find('|', start);
            add(row.MediaFiles.substr(start, bar == std::string::npos ? std::string::npos : bar - start),
                MediaKind::Picture, name + " MediaFiles piece " + std::to_string(piece++));
            if (bar == std::string::npos) {
                break;
            }
            start = bar + 1;
        }
        add(row.AudioGuideFile, MediaKind::Audio, name + " AudioGuideFile");
        add(row.Video, MediaKind::Video, name + " Video");
        for (const std::string& source : ScanRichText(row.Description).ImageSources) {
            add(source, MediaKind::Picture, name + " Description picture");
        }
    }
    return references;
}

} // namespace guide
