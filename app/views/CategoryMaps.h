#pragma once

#include "app/data/CategoryDataRow.h"

#include <string>
#include <vector>

namespace guide {

// The maps of a category in level order, with their labels: Map1 to Map3, each taken when it is
// not blank, and none at all when Map1 is blank. A blank label reads "n/a".
struct CategoryMaps {
    std::vector<std::string> Paths;
    std::vector<std::string> Labels;

    static constexpr const char* MissingLabel = "n/a";

    static CategoryMaps Of(const CategoryFields& category);
    // The label of map level j, "n/a" beyond the labels.
    std::string Label(size_t j) const;
};

} // namespace guide
