/*
 * Splits a label text at its bars and keeps empty parts, so positions stay aligned.
 */
#include "app/games/BookLabels.h"

namespace guide {

std::vector<std::string> SplitLabels(std::string_view text) {
    std::vector<std::string> labels;
    // Without this check an empty text would give one empty label instead of none.
    if (text.empty()) {
        return labels;
    }
    size_t start = 0;
    while (true) {
        size_t bar = text.find('|', start);
        labels.emplace_back(
            text.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start));
        // The last part has no bar after it: "A||B" gives "A", "" and "B".
        if (bar == std::string_view::npos) {
            return labels;
        }
        start = bar + 1;
    }
}

} // namespace guide
