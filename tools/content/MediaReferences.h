#pragma once

#include "tools/content/ContentRows.h"
#include "tools/content/RichTextScan.h"
#include "tools/content/RowPlaces.h"

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace guide {

enum class MediaKind { Picture, Audio, Video };

// What a picture is shown as, from the smallest use to the largest.
enum class PictureUse { Thumbnail, Picture, Map };

// Where a row names a media file: its table, id, language and column, and what the file is for
// when the column does not say it ("gallery picture" with its piece number).
struct MediaMentionPlace {
    RowTable Table;
    int Id;
    std::string_view Language;
    const char* Column;
    const char* Detail;
    int Piece = 0;
    PictureUse Use = PictureUse::Picture;

    std::string DetailText() const { return Piece > 0 ? Detail + (" " + std::to_string(Piece)) : Detail; }
};

// A media file the rows name, at its first mention; Languages lists the languages in which that
// same row and column names it.
struct MediaReference {
    std::string Path; // project-relative, as stored
    MediaKind Kind;
    RowTable Table;
    int Id = 0;
    std::string Column;
    std::string Detail; // what the file is for ("the full picture of the details page")
    std::vector<std::string> Languages;
    PictureUse Use = PictureUse::Picture; // the largest use among all mentions
};

// A file one row names. Called for every mention; the place is cheap to make and to drop.
using MediaMention =
    std::function<void(std::string_view path, MediaKind kind, const MediaMentionPlace& place)>;

// Every file the app would load for a row: category pictures and maps, POI thumbnails and the
// full pictures the details page derives from them (without "_thumbnail"), gallery pictures,
// audio guide files, videos and the pictures inside descriptions (`description` is the scan of
// the row's Description). Blank paths are no mention.
void MentionMedia(const Categories& row, const MediaMention& mention);
void MentionMedia(const POIs& row, const RichTextScan& description, const MediaMention& mention);

// Keeps the first mention of each path, in the order first named.
class MediaReferenceList {
public:
    void Mention(std::string_view path, MediaKind kind, const MediaMentionPlace& place);
    const std::vector<MediaReference>& References() const { return references_; }

private:
    struct TextHash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    std::vector<MediaReference> references_;
    std::unordered_map<std::string, size_t, TextHash, std::equal_to<>> index_;
};

// A project-relative path that stays inside the project directory ("/" between folders).
bool IsProjectRelativePath(const std::string& path);

} // namespace guide
