// The validator's reading of description tags on arbitrary text: it never fails, and a description
// without tag markers in any case is never reported as cut differently.

#include "tools/content/DescriptionCut.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto problems = guide::CheckDescriptionCut(text);
    if (text.find('<') == std::string::npos && !problems.empty()) {
        std::abort();
    }
    for (const auto& problem : problems) {
        if (problem.Text.empty() || problem.Hint.empty()) {
            std::abort();
        }
    }
    return 0;
}
