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
};

} // namespace platform
