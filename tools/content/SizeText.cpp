/*
 * Divides a byte count by 1024 twice: 1572864 bytes give "1.5 MB".
 */
#include "tools/content/SizeText.h"

#include <cstdio>

namespace guide {

std::string MegabytesText(double bytes) {
    char text[32];
    std::snprintf(text, sizeof(text), "%.1f MB", bytes / (1024.0 * 1024.0));
    return text;
}

} // namespace guide
