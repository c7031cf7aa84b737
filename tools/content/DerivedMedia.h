#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace guide {

// The pictures a build makes from the editor's originals, so that editors never resize by hand:
// a thumbnail that the source names but does not hold is cut (the middle square) from the full
// picture and scaled to the list's size, and a picture larger than a phone shows is scaled to
// fit (maps keep more, as they are zoomed). Other files go into the archive as they are.
class DerivedMedia {
public:
    // Made files are written below workFolder.
    DerivedMedia(std::filesystem::path sourceFolder, std::filesystem::path workFolder);

    enum class Use { Picture, Thumbnail, Map, Other };

    // The file to pack for a project-relative path, or nothing when neither it nor a picture to
    // make it from exists. Each path is made once.
    std::optional<std::filesystem::path> FileFor(const std::string& path, Use use);

    int ThumbnailsMade() const { return thumbnails_; }
    int PicturesScaled() const { return scaled_; }

    // The full picture a missing thumbnail would be made from, when the source holds it.
    static std::optional<std::string> ThumbnailOrigin(const std::filesystem::path& sourceFolder,
                                                      const std::string& path);

private:
    std::filesystem::path Made(const std::string& path) const;

    std::filesystem::path source_;
    std::filesystem::path work_;
    std::map<std::string, std::optional<std::filesystem::path>> done_;
    int thumbnails_ = 0;
    int scaled_ = 0;
};

} // namespace guide
