#pragma once

#include "app/data/MarkFields.h"

#include <string>

namespace guide {

// A favourite mark: one row of the local table "Favorites".
struct Favorites : MarkFields {
    // "[Favorites: Id=.., Module=.., TargetId=.., Date=.., Text=..]"
    std::string ToString() const;
};

} // namespace guide
