/*
 * Flattens parents and their children into one list of rows, numbered in a single run across the
 * categories.
 */
#include "app/views/POIListing.h"

namespace guide {

std::vector<ListedPOI> ListedPOIs(const POIList& pois) {
    std::vector<ListedPOI> rows;
    if (!pois) {
        return rows;
    }
    int index = 0;
    for (const auto& poi : *pois) {
        if (!poi) {
            continue;
        }
        if (poi->GroupChilds == 1 && poi->MapOpenIndex == 0) {
            rows.push_back({poi, poi->Category, index++});
            continue;
        }
        if (!poi->HasChildren()) {
            continue;
        }
        for (const auto& child : *poi->Childrens) {
            // With MapIndex 2, a MapOpenIndex of 0 or 2 is listed and 3 is not; skipped children
            // use up no index.
            if (child && (child->MapOpenIndex < 1 || child->MapOpenIndex == child->MapIndex)) {
                rows.push_back({child, poi->Category, index++});
            }
        }
    }
    return rows;
}

} // namespace guide
