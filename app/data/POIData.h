#pragma once

#include "app/data/POIDataRow.h"

namespace guide {

// A copy of a POI row held by a list entry or map marker.
struct POIData : POIFields {
    ElementLink ListObject;
    ElementLink MapObject;

    // Copies every field of the other row except its UI links; the child list stays shared.
    void Set(const POIFields& other) { static_cast<POIFields&>(*this) = other; }
};

} // namespace guide
