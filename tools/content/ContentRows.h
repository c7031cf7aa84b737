#pragma once

#include "app/data/Categories.h"
#include "app/data/Groups.h"
#include "app/data/POIs.h"

#include <vector>

namespace guide {

// The rows of a content file, one per item and language.
struct ContentRows {
    std::vector<Groups> GroupRows;
    std::vector<Categories> CategoryRows;
    std::vector<POIs> POIRows;
};

} // namespace guide
