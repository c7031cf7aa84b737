#include "app/data/Watched.h"

namespace guide {

std::string Watched::ToString() const {
    return "[Watched: Id=" + std::to_string(Id) + ", Module=" + Module +
           ", TargetId=" + std::to_string(TargetId) + ", Date=" + Date + ", Text=" + Text + "]";
}

} // namespace guide
