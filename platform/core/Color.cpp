/*
 * Converts colours to and from HTML hex text, blends them and measures their contrast. Parsing
 * divides each byte by 255 and formatting multiplies by 255 and rounds, so a parsed colour formats
 * back to the same digits, in lower case and with alpha written out.
 */
#include "platform/core/Color.h"

#include "platform/core/Hex.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace platform {

std::optional<Color> Color::ParseHtml(std::string_view text) {
    // With only these two lengths accepted, text[i + 1] below stays in range: 7 characters give
    // three pairs, 9 give four.
    if (text.empty() || text[0] != '#' || (text.size() != 7 && text.size() != 9)) {
        return std::nullopt;
    }
    float channels[4] = {0, 0, 0, 1};
    for (size_t i = 1, c = 0; i < text.size(); i += 2, ++c) {
        int value = HexByteValue(text[i], text[i + 1]);
        if (value < 0) {
            return std::nullopt;
        }
        channels[c] = static_cast<float>(value) / 255.0f;
    }
    return Color{channels[0], channels[1], channels[2], channels[3]};
}

std::string Color::ToHtml() const {
    auto channel = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    // Room for "#", eight digits and the terminating zero; the clamp holds each channel to two
    // digits.
    char text[10];
    std::snprintf(text, sizeof text, "#%02x%02x%02x%02x", channel(R), channel(G), channel(B), channel(A));
    return text;
}

Color Mix(const Color& a, const Color& b, float t) {
    auto lerp = [t](float x, float y) { return x + (y - x) * t; };
    return {lerp(a.R, b.R), lerp(a.G, b.G), lerp(a.B, b.B), lerp(a.A, b.A)};
}

namespace {
float Linear(float channel) {
    // Undoes the sRGB curve, since the luminance weights apply to linear light.
    return channel <= 0.04045f ? channel / 12.92f : std::pow((channel + 0.055f) / 1.055f, 2.4f);
}

float RelativeLuminance(const Color& c) {
    return 0.2126f * Linear(c.R) + 0.7152f * Linear(c.G) + 0.0722f * Linear(c.B);
}
} // namespace

float ContrastRatio(const Color& a, const Color& b) {
    float la = RelativeLuminance(a), lb = RelativeLuminance(b);
    // Black on white gives 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

} // namespace platform
