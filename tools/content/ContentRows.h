#pragma once

#include "app/data/Categories.h"
#include "app/data/Groups.h"
#include "app/data/POIs.h"

#include <string>
#include <vector>

namespace guide {

// The rows of a content file, one per item and language.
struct ContentRows {
    std::vector<Groups> GroupRows;
    std::vector<Categories> CategoryRows;
    std::vector<POIs> POIRows;
};

// How the checks name a row in what they report: "POIs Id 5 (hu)".
std::string RowName(const std::string& table, int id, const std::string& lang);

} // namespace guide
