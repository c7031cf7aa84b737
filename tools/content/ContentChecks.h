#pragma once

#include "tools/content/ContentRows.h"
#include "tools/content/Findings.h"
#include "tools/content/MediaCheck.h"
#include "tools/content/MediaReferences.h"
#include "tools/content/RowPlaces.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace guide {

// The app reads at most six levels of the POI tree.
inline constexpr int MaxTreeLevels = 6;

// The maps of one category in one language (blank paths left out).
struct CategoryMapSet {
    int Id = 0;
    std::string Language;
    std::vector<std::string> Maps;
};

// Checks rows against what the app relies on, language by language, as they pass: rows in every
// table, non-zero and unique ids, group, category and parent references naming rows of the same
// language, trees of at most six levels, codes a visitor can tell apart (as the markers show
// them), marker positions on the map, map levels within the category's maps, and descriptions
// the guide cuts as they were written. It keeps a few numbers per row (ids, parents, references)
// and no texts but the codes, and collects the media files the rows name. Each finding says where
// it is through places, which must outlive the checker.
class ContentChecker : public ContentRowSink {
public:
    explicit ContentChecker(const RowPlaces& places);
    ~ContentChecker() override;

    void AddGroup(const Groups& row) override;
    void AddCategory(const Categories& row) override;
    void AddPOI(const POIs& row) override;

    // Adds what the rows showed to findings; called once, after the last row.
    void Finish(Findings& findings);

    // Every media file the rows name: the first mention of each path, in the order first named.
    const std::vector<MediaReference>& Media() const;
    // The languages of the rows, in the order they first appeared.
    const std::vector<std::string>& Languages() const;
    // The categories with more than one map.
    const std::vector<CategoryMapSet>& MapSets() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// The check of the media file at a project-relative path.
using MediaFileCheck = std::function<MediaCheckResult(const std::string& path, MediaKind kind)>;

enum class PictureSizes {
    Report, // pictures larger than a phone shows are warned about
    Derived // the build scales them (a source folder), so they are fine
};

// What the media checks need besides the list: where findings are, whether large pictures are
// reported, and the maps of each category, whose levels must share one size and one format.
struct MediaCheckContext {
    const RowPlaces& Places;
    PictureSizes Sizes;
    const std::vector<CategoryMapSet>& MapSets;
};

// Checks every media file of the list with check, one after the other, in the order of the list.
void CheckContentMedia(const std::vector<MediaReference>& media, const MediaFileCheck& check,
                       const MediaCheckContext& context, Findings& findings);
// The same with check run on a few threads at once (the decoders are safe side by side).
void CheckContentMediaInParallel(const std::vector<MediaReference>& media, const MediaFileCheck& check,
                                 const MediaCheckContext& context, Findings& findings);

} // namespace guide
