#pragma once

#include "app/data/MarkFields.h"

#include <string>

namespace guide {

// A visited mark: one row of the local table "Watched".
struct Watched : MarkFields {
    // "[Watched: Id=.., Module=.., TargetId=.., Date=.., Text=..]"
    std::string ToString() const;
};

} // namespace guide
