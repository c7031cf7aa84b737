#include "tools/server/StatStore.h"

#include <charconv>

namespace guide::server {

std::optional<StatStore::Line> StatStore::ParseLine(std::string_view text) {
    std::string_view fields[10];
    int count = 0;
    while (true) {
        size_t comma = text.find(',');
        if (count == 10) {
            return std::nullopt;
        }
        fields[count++] = text.substr(0, comma);
        if (comma == std::string_view::npos) {
            break;
        }
        text.remove_prefix(comma + 1);
    }
    if (count != 10 || fields[0].empty()) {
        return std::nullopt;
    }
    Line line;
    line.Module = std::string(fields[0]);
    std::int64_t* numbers[] = {&line.ViewedId, &line.Start,     &line.End,
                               &line.ViewTime, &line.QR,        &line.Number,
                               &line.Beacon,   &line.ProjectId, &line.ProjectVersionCode};
    for (int i = 0; i < 9; ++i) {
        std::string_view field = fields[i + 1];
        auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), *numbers[i]);
        if (field.empty() || error != std::errc() || end != field.data() + field.size()) {
            return std::nullopt;
        }
    }
    return line;
}

} // namespace guide::server
