/*
 * Turns a POI's code name and position into the padded texts the details page shows, without
 * touching any page state.
 */
#include "app/views/ProjectDetailsTexts.h"

#include <charconv>
#include <cstdio>

namespace guide {

namespace {

bool ParsesAsInteger(const std::string& text) {
    int value = 0;
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    // One sign is skipped by hand because from_chars rejects a leading plus; a lone "+" then
    // leaves nothing and fails.
    if (begin != end && (*begin == '-' || *begin == '+')) {
        ++begin;
    }
    const auto [ptr, ec] = std::from_chars(begin, end, value);
    return begin != end && ec == std::errc() && ptr == end;
}

// Characters of UTF-8 text (continuation bytes not counted), so "é1" underlines two places.
size_t CharacterCount(const std::string& text) {
    size_t count = 0;
    for (const unsigned char c : text) {
        if ((c & 0xC0) != 0x80) {
            ++count;
        }
    }
    return count;
}

} // namespace

std::string DetailsNumberText(const std::string& codename) {
    std::string number = codename;
    // "7" becomes "07" with two underscores; "-5" already has two characters and stays.
    if (ParsesAsInteger(number) && number.size() < 2) {
        number = "0" + number;
    }
    return number + "\n" + std::string(CharacterCount(number), '_');
}

std::string DetailsPositionText(int index) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d", index);
    return buffer;
}

} // namespace guide
