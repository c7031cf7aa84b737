/*
 * Turns request text and times into parts of a log line; both functions work on their arguments
 * alone and share no state.
 */
#include "tools/server/LogText.h"

#include <cstdio>
#include <ctime>

namespace guide::server {

std::string LogText(std::string_view text) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    auto escape = [&out](unsigned char c) {
        out += "\\x";
        out += digits[c >> 4];
        out += digits[c & 15];
    };
    for (size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
        // In UTF-8 a C1 control is two bytes, C2 80 to C2 9F, so the pair is escaped together:
        // U+0085 becomes \xc2\x85. Other bytes from 80 up pass unchanged, which keeps accented
        // letters readable.
        if (c == 0xC2 && next >= 0x80 && next <= 0x9F) {
            escape(c);
            escape(next);
            ++i;
        } else if (c < 0x20 || c == 0x7F || c == '\\') {
            // Without escaping the backslash, a request that sends the four characters \x0a would
            // look like an escaped line feed.
            escape(c);
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string UtcTimestamp(std::chrono::system_clock::time_point time) {
    const auto millis = std::chrono::floor<std::chrono::milliseconds>(time);
    const std::time_t seconds = std::chrono::system_clock::to_time_t(millis);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[32];
    std::strftime(text, sizeof(text), "%Y-%m-%dT%H:%M:%S", &utc);
    const auto fraction = (millis.time_since_epoch() % std::chrono::seconds(1)).count();
    char full[48];
    std::snprintf(full, sizeof(full), "%s.%03dZ", text,
                  static_cast<int>(fraction < 0 ? fraction + 1000 : fraction));
    return full;
}

} // namespace guide::server
