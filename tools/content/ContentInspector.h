#pragma once

#include "app/data/ContentDatabase.h"

#include <nlohmann/json.hpp>

#include <string>

namespace guide {

// What the app reads for one language, as JSON: {"groups": [...], "categories": [...],
// "pois": [...] or null}, with the fields of the app's rows; children under "Childrens"
// (null for a POI without a child list).
nlohmann::ordered_json InspectContent(ContentDatabase& database, const std::string& lang);

nlohmann::ordered_json CategoryRowJson(const CategoryDataRow& row);
nlohmann::ordered_json POIRowJson(const POIDataRow& row);

} // namespace guide
