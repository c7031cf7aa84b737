#include "app/data/POINumber.h"

namespace guide {

std::string POINumber(const std::string& codename) {
    // A code shorter than two characters parses as an integer only when it is one digit.
    if (codename.size() == 1 && codename[0] >= '0' && codename[0] <= '9') {
        return "0" + codename;
    }
    return codename;
}

} // namespace guide
