#pragma once

#include <string>
#include <vector>

namespace guide {

// A description tag that the guide cuts otherwise than the editor wrote it.
struct DescriptionCutProblem {
    std::string Text;
    std::string Hint;
};

// Reads the picture, rule and heading tags of a description as an editor means them (attribute
// values end at the quote they began with) and compares each with what the guide's own tag
// pattern makes of the text (FindRichTextTags): a title or source cut short at an apostrophe, a
// tag that swallows the text after it, a tag the guide shows as text or as a broken picture.
std::vector<DescriptionCutProblem> CheckDescriptionCut(const std::string& text);

} // namespace guide
