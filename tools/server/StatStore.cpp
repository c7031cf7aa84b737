/*
 * Parses upload lines and builds the summary query for the stores. ParseLine lets through only a
 * storable module text followed by nine whole numbers. SummarySql and SummarySeconds belong
 * together: the query compares start times in seconds, and the second method turns the asked days
 * into those bounds.
 */
#include "tools/server/StatStore.h"

#include <algorithm>
#include <charconv>

namespace guide::server {

namespace {

// Walks the text one character at a time: the lead byte tells how many bytes follow, and their
// bits are gathered into a code point whose range is checked last.
bool IsStorableText(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c == 0) {
            return false;
        }
        int follow = c < 0x80             ? 0
                     : (c & 0xE0) == 0xC0 ? 1
                     : (c & 0xF0) == 0xE0 ? 2
                     : (c & 0xF8) == 0xF0 ? 3
                                          : -1;
        // Also catches a sequence cut off by the end: E2 82 alone needs index 2 in a text of size
        // 2.
        if (follow < 0 || i + follow >= text.size()) {
            return false;
        }
        // The mask keeps the lead byte's own bits: 0x1F, 0x0F or 0x07 for one, two or three
        // following bytes. C3 A9 starts with 3, and the loop makes it (3 << 6) | 0x29 = 0xE9.
        std::uint32_t code = follow == 0 ? c : c & (0x3F >> follow);
        for (int k = 1; k <= follow; ++k) {
            auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) {
                return false;
            }
            code = (code << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and values above U+10FFFF are not UTF-8.
        static constexpr std::uint32_t least[] = {0, 0x80, 0x800, 0x10000};
        // C0 80 gathers to 0, below the 0x80 that two bytes must reach, so a NUL in a longer form
        // is refused as well.
        if (code < least[follow] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) {
            return false;
        }
        i += follow + 1;
    }
    return true;
}

} // namespace

std::optional<StatStore::Line> StatStore::ParseLine(std::string_view text) {
    std::string_view fields[10];
    int count = 0;
    while (true) {
        size_t comma = text.find(',');
        // Reached with ten fields only when a comma followed the tenth; stopping here keeps the
        // write below inside the array.
        if (count == 10) {
            return std::nullopt;
        }
        fields[count++] = text.substr(0, comma);
        if (comma == std::string_view::npos) {
            break;
        }
        text.remove_prefix(comma + 1);
    }
    if (count != 10 || fields[0].empty() || !IsStorableText(fields[0])) {
        return std::nullopt;
    }
    Line line;
    line.Module = std::string(fields[0]);
    auto numbers = line.Numbers();
    for (int i = 0; i < 9; ++i) {
        std::string_view field = fields[i + 1];
        auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), *numbers[i]);
        // The test of `end` refuses leftovers, such as 12x after 12 was read; `error` covers text
        // without a number and values beyond 64 bits.
        if (field.empty() || error != std::errc() || end != field.data() + field.size()) {
            return std::nullopt;
        }
    }
    return line;
}

std::string StatStore::DeviceKind(const std::string& device) {
    return !device.empty() && (device.back() == 'A' || device.back() == 'I') ? std::string(1, device.back())
                                                                             : std::string();
}

std::string StatStore::SummarySql(bool byItem) {
    // Viewing times outside 0 .. 2^31 - 1 seconds are a device's error and count as none, so that no
    // sum can overflow. Viewings dated before 1970 fall outside every day.
    std::string item = byItem ? ", l.Module, l.ViewedId" : "";
    // SQLite numbers these names by first appearance, so $1, $2 and $3 must first occur in this
    // order to match bindings 1 to 3. Devices are counted per row: one device active on two days
    // counts in both.
    return "SELECT u.Project, l.Start / 86400 AS Day" + item +
           ", COUNT(*), SUM(CASE WHEN l.ViewTime BETWEEN 0 AND 2147483647 THEN l.ViewTime ELSE 0 END),"
           " SUM(CASE WHEN l.QR <> 0 THEN 1 ELSE 0 END), SUM(CASE WHEN l.Number <> 0 THEN 1 ELSE 0 END),"
           " COUNT(DISTINCT u.Device)"
           " FROM StatLines l JOIN Uploads u ON u.Id = l.UploadId"
           " WHERE ($1 = '' OR u.Project = $1) AND l.Start >= $2 AND l.Start < $3"
           " GROUP BY u.Project, l.Start / 86400" +
           item + " ORDER BY u.Project, Day" + item;
}

std::pair<std::int64_t, std::int64_t> StatStore::SummarySeconds(const SummaryQuery& query) {
    constexpr std::int64_t day = 86400;
    // The end is exclusive: day 1 alone gives 86400 and 172800. Raising FromDay to 0 matters
    // because the division rounds towards zero and would put second -1 into day 0.
    return {std::max<std::int64_t>(query.FromDay, 0) * day, (query.ToDay + 1) * day};
}

} // namespace guide::server
