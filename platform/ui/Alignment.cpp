/*
 * Holds the table that pairs each alignment with its name in files.
 */
#include "platform/ui/Alignment.h"

namespace platform {

const std::vector<std::pair<std::string, Alignment>>& AlignmentNames() {
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference. The order follows the enum.
    static const std::vector<std::pair<std::string, Alignment>> names = {
        {"UpperLeft", Alignment::UpperLeft},       {"UpperCenter", Alignment::UpperCenter},
        {"UpperRight", Alignment::UpperRight},     {"MiddleLeft", Alignment::MiddleLeft},
        {"MiddleCenter", Alignment::MiddleCenter}, {"MiddleRight", Alignment::MiddleRight},
        {"LowerLeft", Alignment::LowerLeft},       {"LowerCenter", Alignment::LowerCenter},
        {"LowerRight", Alignment::LowerRight},
    };
    return names;
}

} // namespace platform
