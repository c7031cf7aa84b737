#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace guide {

// The book puzzle's part names: the translation of its label key split at "|". A name may occur
// twice; its positions then belong to the two spots of that part.
std::vector<std::string> SplitLabels(std::string_view text);

// The label the visitor holds in the book puzzle: its position in the label list, its position
// in the slider and its text. There is none while the slider moves.
struct CurrentLabel {
    int ListIndex = -1;
    int SliderIndex = -1;
    std::string Text;

    bool Empty() const { return ListIndex < 0; }
    void Clear() { *this = CurrentLabel{}; }
};

} // namespace guide
