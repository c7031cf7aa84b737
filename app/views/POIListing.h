#pragma once

#include "app/data/POIDataRow.h"

#include <memory>
#include <vector>

namespace guide {

// One row of the POI lists: the POI it shows, the category whose list shows it (a child is
// listed with its top-level parent's category), and its position among the listed POIs of all
// categories, which decides its background.
struct ListedPOI {
    std::shared_ptr<POIDataRow> POI;
    int Category = 0;
    int Index = 0;
};

// The rows of every category's list, in list order. A group POI (GroupChilds 1, MapOpenIndex 0)
// is listed itself; any other POI with children lists each child that opens no other map than
// its own; POIs without children are only on the map. Grandchildren are never listed.
std::vector<ListedPOI> ListedPOIs(const POIList& pois);

} // namespace guide
