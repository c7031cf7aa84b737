#pragma once

#include <string>

namespace guide {

// One row of the content table "Groups".
struct Groups {
    int Id = 0;
    std::string Name;
    std::string Language;
};

} // namespace guide
