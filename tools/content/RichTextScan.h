#pragma once

#include <string>
#include <vector>

namespace guide {

struct RichTextScan {
    std::vector<std::string> ImageSources; // src of every picture tag, as written
    std::vector<std::string> Problems;     // tags the details page would show wrongly
};

// Reads a description as the details page lays it out: pictures (<img src='...'>), rules
// (<hr>), headings (<h1 title='...'>) and the text styles <b>, <i>, <size=N>, <color=#rrggbb>.
RichTextScan ScanRichText(const std::string& text);

} // namespace guide
