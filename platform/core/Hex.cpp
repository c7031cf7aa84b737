/*
 * Turns hex digits into numbers, with -1 as a failure mark that no valid result can equal.
 */
#include "platform/core/Hex.h"

namespace platform {

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

int HexByteValue(char high, char low) {
    int h = HexDigitValue(high), l = HexDigitValue(low);
    if (h < 0 || l < 0) {
        return -1;
    }
    // "a7" gives 10 * 16 + 7 = 167.
    return h * 16 + l;
}

} // namespace platform
