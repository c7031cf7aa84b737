#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace guide {

// The tags a POI description may use: pictures (<img … src='…' …>), the rule (<hr>) and headings
// (<h1 … title='…' …>). Letter case is ignored; "." stops at a line break, so a tag written over
// several lines is not one of them.
inline constexpr const char* RichTextTagPattern =
    "(<img.+?src=[\"'](.+?)[\"'].*?>|<hr>|<h1.+?title=[\"'](.+?)[\"'].*?>)";

// One match of the pattern, as byte offsets into the searched text.
struct RichTextTag {
    size_t Position = 0;
    size_t Length = 0;
    std::string Source; // the picture's src, empty for other tags
    std::string Title;  // the heading's title, empty for other tags

    bool operator==(const RichTextTag&) const = default;
};

// Every non-overlapping match, left to right (RE2: linear time, no recursion, any length).
std::vector<RichTextTag> FindRichTextTags(std::string_view text);

} // namespace guide
