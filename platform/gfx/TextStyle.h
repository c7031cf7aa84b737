#pragma once

#include <string>

namespace platform {

// Font sizes are given in the text system's own size scale; one size unit is this many layout
// units. Size 10 (body text) is thus 16 units, 16 px on a 360-pixel-wide canvas.
constexpr float LayoutUnitsPerFontSize = 1.6f;

enum class TextAlignH { Left, Center, Right };
enum class TextAlignV { Top, Middle, Bottom };
enum class TextWrap { Wrap, NoWrap };  // NoWrap keeps each paragraph on one line
enum class TextMarkup { Rich, Plain }; // Plain shows tags as typed

// Everything about how a text is set except its colour (which is given when drawing).
struct TextStyle {
    std::string Family = "Sans"; // "Sans" or "Serif" (a font folder may add more)
    float Size = 10;             // size scale, see LayoutUnitsPerFontSize
    bool Bold = false;
    bool Italic = false;
    TextAlignH AlignH = TextAlignH::Left;
    TextAlignV AlignV = TextAlignV::Top;
    float LineSpacing = 1;   // multiplier of the font's line height
    float LetterSpacing = 0; // extra layout units after every character
    TextWrap Wrap = TextWrap::Wrap;
    TextMarkup Markup = TextMarkup::Rich;

    bool operator==(const TextStyle&) const = default;
};

} // namespace platform
