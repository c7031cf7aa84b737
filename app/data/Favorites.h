#pragma once

#include <string>

namespace guide {

// A favourite mark: one row of the local table "Favorites".
struct Favorites {
    int Id = 0;
    std::string Module;
    int TargetId = 0;
    std::string Text;
    std::string Date;

    // "[Favorites: Id=.., Module=.., TargetId=.., Date=.., Text=..]"
    std::string ToString() const;
};

} // namespace guide
