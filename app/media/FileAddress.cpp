/*
 * Rewrites a file address byte by byte after its scheme, turning backslashes into slashes and
 * escaping what a parser would misread.
 */
#include "app/media/FileAddress.h"

#include <cstdio>

namespace guide {

std::string FileAddressForRequest(const std::string& address) {
    constexpr std::string_view scheme = "file://";
    if (!address.starts_with(scheme)) {
        return address;
    }
    std::string result(scheme);
    for (size_t i = scheme.size(); i < address.size(); ++i) {
        // Unsigned, so bytes from 0x80 up compare as large numbers and are copied unescaped.
        unsigned char c = static_cast<unsigned char>(address[i]);
        if (c == '\\') {
            c = '/'; // content names packaged files with either separator
        }
        // "%" is escaped as well: a file named "a%20b" becomes "a%2520b".
        const bool unsafe = c <= 0x20 || c == 0x7f || c == '#' || c == '?' || c == '%' || c == '"' ||
                            c == '<' || c == '>' || c == '^' || c == '`' || c == '{' || c == '|' || c == '}';
        if (unsafe) {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            result += escaped;
        } else {
            result += static_cast<char>(c);
        }
    }
    return result;
}

} // namespace guide
