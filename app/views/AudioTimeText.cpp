#include "app/views/AudioTimeText.h"

#include <cctype>
#include <cmath>
#include <cstdio>

namespace guide {

std::string FormatAudioTime(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0) {
        seconds = 0;
    }
    // nearbyint rounds halves to the even neighbour in the default rounding mode.
    const long long total = static_cast<long long>(std::nearbyint(seconds));
    char text[8];
    std::snprintf(text, sizeof text, "%02lld:%02lld", (total / 60) % 60, total % 60);
    return text;
}

std::string AudioCodeLabel(const std::string& codename) {
    if (codename.size() == 1 && std::isdigit(static_cast<unsigned char>(codename[0]))) {
        return "0" + codename;
    }
    return codename;
}

} // namespace guide
