#include "platform/core/Color.h"

#include "platform/core/Hex.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace platform {

std::optional<Color> Color::ParseHtml(std::string_view text) {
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
    char text[10];
    std::snprintf(text, sizeof text, "#%02x%02x%02x%02x", channel(R), channel(G), channel(B), channel(A));
    return text;
}

} // namespace platform
