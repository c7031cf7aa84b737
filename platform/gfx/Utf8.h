#pragma once

// Internal to platform/gfx: stepping through UTF-8 text by code points.

#include <cstddef>
#include <string>
#include <string_view>

namespace platform::utf8 {

// Decodes the code point at `at` and advances `at` past it. Malformed bytes count as one
// U+FFFD each, so every byte is consumed exactly once.
char32_t Next(std::string_view text, size_t& at);

// Appends the UTF-8 form of a code point.
void Append(std::string& out, char32_t codePoint);

// Number of code points (malformed bytes count one each).
size_t Length(std::string_view text);

} // namespace platform::utf8
