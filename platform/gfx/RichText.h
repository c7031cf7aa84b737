#pragma once

#include "platform/core/Color.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The style of one run of text. Size is in the text system's size scale (see TextStyle.h).
struct TextRunStyle {
    bool Bold = false;
    bool Italic = false;
    float Size = 10;
    std::optional<Color> Colour; // set only inside <color=...>; otherwise the text's own colour

    bool operator==(const TextRunStyle&) const = default;
};

struct TextRun {
    std::string Text;
    TextRunStyle Style;

    bool operator==(const TextRun&) const = default;
};

// The rich-text subset of interface texts: <b>…</b>, <i>…</i>, <size=N>…</size> (N a positive
// number, absolute, in the size scale) and <color=#rrggbb>…</color> or <color=#rrggbbaa>…</color>.
// Tag names are lower case. A tag counts only when it is well-formed and has its partner with
// proper nesting; anything else (unknown tags, a close without an open, an open never closed,
// crossed tags) stays in the text literally. Never throws on any input.
class RichText {
public:
    // Runs in text order; neighbouring runs of equal style are merged; no empty runs.
    static std::vector<TextRun> Parse(std::string_view text, const TextRunStyle& base);
    // The text as one run, tags untouched.
    static std::vector<TextRun> Plain(std::string_view text, const TextRunStyle& base);
    // The text with the counted tags removed (what is shown).
    static std::string StripTags(std::string_view text);
};

} // namespace platform
