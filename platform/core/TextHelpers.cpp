/*
 * Byte-level text functions that do not depend on the locale. Most work on ASCII and copy other
 * bytes through, while UpperLetters also decodes two-byte UTF-8 letters, maps them through
 * UpperLatin and encodes them again. LogExcerpt and DoubleQuoted prepare text for output by
 * escaping or doubling particular characters.
 */
#include "platform/core/TextHelpers.h"

#include <algorithm>

namespace platform {

namespace {

constexpr std::string_view Blanks = " \t\n\v\f\r";

// Bytes of multi-byte UTF-8 characters lie outside A to Z whether char is signed or not, so they
// stay untouched.
char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

char UpperAscii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// The upper-case partner of a code point of U+00E0 to U+017F, or the code point itself.
char32_t UpperLatin(char32_t c) {
    // Small letters here sit 0x20 above their capitals: é U+00E9 becomes É U+00C9. U+00F7 is the
    // division sign and has no case.
    if ((c >= 0xE0 && c <= 0xFE && c != 0xF7)) {
        return c - 0x20;
    }
    if (c == 0xFF) {
        return 0x178;
    }
    // Dotless i must be handled before the pair rule, which would turn the odd 0x131 into 0x130,
    // the dotted capital.
    if (c == 0x131) {
        return 'I';
    }
    // In Latin Extended-A each capital is followed by its small letter, with the pairs starting
    // on even code points below U+0138 and from U+014A, on odd ones between.
    bool oddPairs = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    bool evenPairs = (c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177);
    // ő U+0151 is odd in an even-start range and gives U+0150; ž U+017E is even in an odd-start
    // range and gives U+017D. Capitals and code points outside the ranges fall through unchanged.
    if ((evenPairs && c % 2 == 1) || (oddPairs && c % 2 == 0)) {
        return c - 1;
    }
    return c;
}

} // namespace

std::string UpperLetters(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        auto lead = static_cast<unsigned char>(text[i]);
        // At the end of the text next is 0, which fails the continuation test, so a cut-off lead
        // byte is copied as it is.
        auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
        // U+00C0 to U+017F are the two-byte sequences led by 0xC3 to 0xC5.
        if (lead >= 0xC3 && lead <= 0xC5 && (next & 0xC0) == 0x80) {
            // Five bits come from the lead and six from the next byte: C3 A9 gives 0xE9, whose
            // capital 0xC9 is written back as C3 89.
            char32_t c = char32_t((lead & 0x1F) << 6 | (next & 0x3F));
            char32_t upper = UpperLatin(c);
            // Only dotless i gets here: its capital is plain I, so two bytes become one.
            if (upper < 0x80) {
                out += static_cast<char>(upper);
            } else {
                out += static_cast<char>(0xC0 | (upper >> 6));
                out += static_cast<char>(0x80 | (upper & 0x3F));
            }
            // Skips the continuation byte, which has already been used.
            ++i;
            continue;
        }
        out += UpperAscii(text[i]);
    }
    return out;
}

std::string Trim(std::string_view text) {
    auto first = text.find_first_not_of(Blanks);
    if (first == std::string_view::npos) {
        return {};
    }
    // For " a b " first is 1 and the last non-blank is 3, giving length 3 and "a b". The last one
    // exists because a first one was found.
    return std::string(text.substr(first, text.find_last_not_of(Blanks) - first + 1));
}

// Empty text counts as blank.
bool IsBlank(std::string_view text) {
    return text.find_first_not_of(Blanks) == std::string_view::npos;
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), LowerAscii);
    return text;
}

std::string Upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), UpperAscii);
    return text;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    // Sizes are compared first because std::equal takes no end for b and would read past a shorter
    // one.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

std::string LogExcerpt(std::string_view text, size_t maxBytes) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    size_t end = std::min(text.size(), maxBytes);
    // With maxBytes 4, "abcé" would be cut between C3 and A9; end steps back to 3 and the result
    // is "abc...".
    while (end > 0 && end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
        --end; // not inside a UTF-8 sequence
    }
    const std::string_view kept = text.substr(0, end);
    out.reserve(kept.size() + 3);
    for (char c : kept) {
        const auto byte = static_cast<unsigned char>(c);
        // A newline becomes the four characters \x0a. The limit counts input bytes, so escapes and
        // the dots can make the result longer than maxBytes.
        if (byte < 0x20 || byte == 0x7f) {
            out += "\\x";
            out += hex[byte >> 4];
            out += hex[byte & 15];
        } else {
            out += c;
        }
    }
    if (kept.size() < text.size()) {
        out += "...";
    }
    return out;
}

std::string DoubleQuoted(std::string_view text) {
    std::string quoted = "\"";
    for (char c : text) {
        quoted += c;
        // The text a"b becomes "a""b", and empty text becomes a bare pair of quotes.
        if (c == '"') {
            quoted += '"';
        }
    }
    return quoted + "\"";
}

} // namespace platform
