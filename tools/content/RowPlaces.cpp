/*
 * Turns a table, a row id and a column name into the place that a finding points to. For a
 * database the place is put together from the table, the id and the column; for a source folder it
 * is the JSON pointer recorded for the row, with the field behind the column added. An empty
 * column stands for the whole row in both forms. Nothing here fails on an unknown id or column:
 * each lookup has a fallback, so a finding still gets a usable place.
 */
#include "tools/content/RowPlaces.h"

namespace guide {

namespace {

// POIs breaks out to the last return, which thus also answers for a value outside the enumerators.
const char* TableName(RowTable table) {
    switch (table) {
    case RowTable::Groups:
        return "Groups";
    case RowTable::Categories:
        return "Categories";
    case RowTable::POIs:
        break;
    }
    return "POIs";
}

// The leading slash makes each result a JSON pointer from the document's root, ready for further
// parts to be added.
const char* SourceList(RowTable table) {
    switch (table) {
    case RowTable::Groups:
        return "/groups";
    case RowTable::Categories:
        return "/categories";
    case RowTable::POIs:
        break;
    }
    return "/pois";
}

} // namespace

std::string ItemName(RowTable table, int id) {
    const char* kind = table == RowTable::Groups       ? "group"
                       : table == RowTable::Categories ? "category"
                                                       : "POI";
    return std::string(kind) + " " + std::to_string(id);
}

FindingPlace DatabasePlaces::Of(RowTable table, int id, std::string_view column) const {
    // POIs, 5 and "Codename" give "POIs Id 5 Codename"; with an empty column the text ends after
    // the id.
    std::string field = std::string(TableName(table)) + " Id " + std::to_string(id);
    if (!column.empty()) {
        field += " " + std::string(column);
    }
    return {file_, field};
}

FindingPlace DatabasePlaces::OfTable(RowTable table) const {
    return {file_, std::string("table ") + TableName(table)};
}

// Gives one of three results: the mapped field, an empty string for a column with no field of its
// own, or the column's own name when neither map knows it.
std::string SourcePlaces::SourceField(RowTable table, std::string_view column) {
    static const std::map<std::string_view, std::string_view> common = {
        {"Id", "id"}, {"Name", "name"}, {"Alt", "alt"}, {"Image", "image"}, {"Language", ""}};
    // The values are pointer parts below the item, so they may hold slashes. Columns count maps
    // from 1 and the JSON array from 0: Map2Text becomes maps/1/label.
    static const std::map<std::string_view, std::string_view> categories = {
        {"GroupId", "group"},         {"Map1", "maps/0/image"},
        {"Map1Text", "maps/0/label"}, {"Map2", "maps/1/image"},
        {"Map2Text", "maps/1/label"}, {"Map3", "maps/2/image"},
        {"Map3Text", "maps/2/label"}, {"Maps", "maps"}};
    static const std::map<std::string_view, std::string_view> pois = {{"Category", "category"},
                                                                      {"MediaFiles", "gallery"},
                                                                      {"MediaFilesTexts", "gallery"},
                                                                      {"AudioGuideFile", "audio"},
                                                                      {"CoordX", "position"},
                                                                      {"CoordY", "position"},
                                                                      {"Description", "description"},
                                                                      {"iBeacon", "ibeacon"},
                                                                      {"Codename", "code"},
                                                                      {"Number", "number"},
                                                                      {"CategoryName", "categoryName"},
                                                                      {"Parent", ""},
                                                                      {"Sequence", "sequence"},
                                                                      {"GroupChilds", "groupChildren"},
                                                                      {"Action", "action"},
                                                                      {"WebsiteLink", "website/link"},
                                                                      {"WebsiteLinkText", "website/text"},
                                                                      {"Video", "video"},
                                                                      {"MapIndex", "map"},
                                                                      {"MapOpenIndex", "opensMap"}};
    // The common columns are tried first, so an entry there would win over one of the same name in
    // the table's own map.
    for (const auto* table_ : {&common, table == RowTable::Categories ? &categories : &pois}) {
        if (auto found = table_->find(column); found != table_->end()) {
            return std::string(found->second);
        }
    }
    return std::string(column);
}

FindingPlace SourcePlaces::Of(RowTable table, int id, std::string_view column) const {
    // The map belongs to the caller and must outlive this object. A row with no recorded pointer
    // is placed at its table's list.
    auto found = pointers_.find({table, id});
    std::string pointer = found == pointers_.end() ? SourceList(table) : found->second;
    std::string field = column.empty() ? "" : SourceField(table, column);
    // The slash is added only before a real field, because a JSON pointer ending in a slash names
    // a member with an empty key. With /categories/0 recorded, Map1 gives
    // /categories/0/maps/0/image, while Language stays at /categories/0.
    if (!field.empty()) {
        pointer += "/" + field;
    }
    return {file_, pointer};
}

FindingPlace SourcePlaces::OfTable(RowTable table) const {
    return {file_, SourceList(table)};
}

} // namespace guide
