#pragma once

#include <string>

namespace guide {

// The columns of a mark row, which the tables "Favorites" and "Watched" share.
struct MarkFields {
    int Id = 0;
    std::string Module;
    int TargetId = 0;
    std::string Text;
    std::string Date;

    // "[<record>: Id=.., Module=.., TargetId=.., Date=.., Text=..]"
    std::string TextForm(const char* record) const;
};

} // namespace guide
