/*
 * Turns the rows the app's ContentDatabase returns for a language into JSON objects whose keys
 * keep the order written here. InspectContent gathers groups, categories and POIs; a POI's
 * children are nested through POIListJson and POIRowJson, which call each other down the tree.
 */
#include "tools/content/ContentInspector.h"

namespace guide {

using json = nlohmann::ordered_json;

json CategoryRowJson(const CategoryDataRow& row) {
    return {{"Id", row.Id},
            {"Name", row.Name},
            {"Alt", row.Alt},
            {"Group", row.Group},
            {"Image", row.Image},
            {"Map1", row.Map1},
            {"Map1Text", row.Map1Text},
            {"Map2", row.Map2},
            {"Map2Text", row.Map2Text},
            {"Map3", row.Map3},
            {"Map3Text", row.Map3Text},
            {"Language", row.Language}};
}

namespace {

// Keeps a missing list apart from an empty one: no list gives null, a list without rows gives [].
json POIListJson(const POIList& list) {
    if (!list) {
        return nullptr;
    }
    // A default json value is null, so without array() an empty list would come out as null.
    json items = json::array();
    for (const auto& row : *list) {
        items.push_back(POIRowJson(*row));
    }
    return items;
}

} // namespace

// Childrens goes back through POIListJson, so one call writes the whole subtree below the row.
json POIRowJson(const POIDataRow& row) {
    return {{"Id", row.Id},
            {"Name", row.Name},
            {"Alt", row.Alt},
            {"Category", row.Category},
            {"Image", row.Image},
            {"MediaFiles", row.MediaFiles},
            {"MediaFilesTexts", row.MediaFilesTexts},
            {"AudioGuideFile", row.AudioGuideFile},
            {"CoordX", row.CoordX},
            {"CoordY", row.CoordY},
            {"Description", row.Description},
            {"iBeacon", row.iBeacon},
            {"Codename", row.Codename},
            {"Number", row.Number},
            {"CategoryName", row.CategoryName},
            {"Childrens", POIListJson(row.Childrens)},
            {"AssignedIndex", row.AssignedIndex},
            {"Language", row.Language},
            {"Parent", row.Parent},
            {"Sequence", row.Sequence},
            {"MapIndex", row.MapIndex},
            {"MapOpenIndex", row.MapOpenIndex},
            {"GroupChilds", row.GroupChilds},
            {"Action", row.Action},
            {"WebsiteLink", row.WebsiteLink},
            {"WebsiteLinkText", row.WebsiteLinkText},
            {"YoutubeLink", row.YoutubeLink},
            {"Video", row.Video}};
}

// Groups and categories start as arrays and stay [] when the language has no rows, while pois can
// be null. Groups arrive in the same row type as categories, hence the shared CategoryRowJson.
json InspectContent(ContentDatabase& database, const std::string& lang) {
    json groups = json::array();
    for (const auto& row : database.GetGroups(lang)) {
        groups.push_back(CategoryRowJson(*row));
    }
    json categories = json::array();
    for (const auto& row : database.GetCategories(lang)) {
        categories.push_back(CategoryRowJson(*row));
    }
    return {{"groups", groups}, {"categories", categories}, {"pois", POIListJson(database.GetPOIs(lang))}};
}

} // namespace guide
