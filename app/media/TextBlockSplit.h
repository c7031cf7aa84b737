#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace guide {

// Text blocks longer than this many bytes are shown as several text elements, so a long
// description never makes one element whose glyph picture is thousands of pixels high, and the
// parts off screen cost nothing to draw. About twenty lines of body text on a phone.
inline constexpr size_t MaxTextBlockBytes = 1000;

// The block in parts of at most maxBytes where the text allows, cut preferably at a line break
// (which the cut then stands for), else after a sentence, else at a space (the spaces at the cut
// are dropped), never inside a markup span (<b>…</b>, <i>…</i>, <size=…>…</size>,
// <color=…>…</color>) or a UTF-8 character. Stacked, the parts show the same lines as the
// whole block, apart from the line that ends a part cut inside a paragraph. A block that fits
// is returned as it is.
std::vector<std::string> SplitTextBlock(std::string_view text, size_t maxBytes = MaxTextBlockBytes);

} // namespace guide
