#pragma once

#include <string>

namespace guide {

// The number a visitor sees for a POI (list rows, map markers, the details page): its Codename,
// with a "0" in front of a one-digit number ("7" is shown "07"; "007", "12" and "B2" stay).
std::string POINumber(const std::string& codename);

} // namespace guide
