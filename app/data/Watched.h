#pragma once

#include <string>

namespace guide {

// A visited mark: one row of the local table "Watched".
struct Watched {
    int Id = 0;
    std::string Module;
    int TargetId = 0;
    std::string Text;
    std::string Date;

    // "[Watched: Id=.., Module=.., TargetId=.., Date=.., Text=..]"
    std::string ToString() const;
};

} // namespace guide
