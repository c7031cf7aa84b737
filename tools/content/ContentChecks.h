#pragma once

#include "tools/content/ContentRows.h"
#include "tools/content/Findings.h"
#include "tools/content/MediaReferences.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace guide {

// The app reads at most six levels of the POI tree.
inline constexpr int MaxTreeLevels = 6;

// Checks rows against what the app relies on, language by language, as they pass: rows in every
// table, non-zero and unique ids, GroupId / Category / Parent naming rows of the same language,
// trees of at most six levels, unique codes, map indexes within the category's maps, and
// descriptions within the rich-text subset. It keeps a few numbers per row (ids, parents,
// references) and no texts but the codes, and collects the media files the rows name.
class ContentChecker : public ContentRowSink {
public:
    ContentChecker();
    ~ContentChecker() override;

    void AddGroup(const Groups& row) override;
    void AddCategory(const Categories& row) override;
    void AddPOI(const POIs& row) override;

    // Adds what the rows showed to findings; called once, after the last row.
    void Finish(Findings& findings);

    // Every media file the rows name: the first mention of each path, in the order first named.
    const std::vector<MediaReference>& Media() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Why the app could not use the media file at a project-relative path, or nothing when it can.
using MediaFileCheck = std::function<std::optional<std::string>(const std::string& path, MediaKind kind)>;

// Checks every media file of the list with check, one after the other, in the order of the list.
void CheckContentMedia(const std::vector<MediaReference>& media, const MediaFileCheck& check,
                       Findings& findings);
// The same for files relative to the project directory root, decoded on a few threads at once.
void CheckContentMedia(const std::vector<MediaReference>& media, const std::filesystem::path& root,
                       Findings& findings);

} // namespace guide
