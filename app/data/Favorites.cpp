#include "app/data/Favorites.h"

namespace guide {

std::string Favorites::ToString() const {
    return "[Favorites: Id=" + std::to_string(Id) + ", Module=" + Module +
           ", TargetId=" + std::to_string(TargetId) + ", Date=" + Date + ", Text=" + Text + "]";
}

} // namespace guide
