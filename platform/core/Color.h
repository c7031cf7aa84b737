#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// RGBA colour, four floats from 0 to 1.
struct Color {
    float R = 0, G = 0, B = 0, A = 0;

    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }

    // "#rrggbb" (alpha 1) or "#rrggbbaa"; empty on anything else.
    static std::optional<Color> ParseHtml(std::string_view text);
    // "#rrggbbaa", channels rounded (and clamped) to bytes.
    std::string ToHtml() const;

    bool operator==(const Color&) const = default;

    // The same colour with another alpha.
    constexpr Color WithAlpha(float alpha) const { return {R, G, B, alpha}; }
};

// A tint between two colours: t 0 gives a, 1 gives b (alpha too).
Color Mix(const Color& a, const Color& b, float t);

// The WCAG contrast ratio of two opaque colours, from 1 (equal) to 21 (black on white).
float ContrastRatio(const Color& a, const Color& b);

} // namespace platform
