#include "tools/server/StatForm.h"

#include "platform/core/Hex.h"
#include "platform/net/FormEncoding.h"

#include <optional>

namespace guide::server {

namespace {

bool EscapesAreWellFormed(std::string_view raw) {
    for (size_t i = raw.find('%'); i != std::string_view::npos; i = raw.find('%', i + 3)) {
        if (i + 2 >= raw.size() || platform::HexByteValue(raw[i + 1], raw[i + 2]) < 0) {
            return false;
        }
    }
    return true;
}

StatFormResult Refused(std::string text) {
    return {false, std::move(text)};
}

} // namespace

StatFormResult StoreStatForm(std::string_view body, const std::string& user, const std::string& project,
                             StatStore& store) {
    std::optional<std::string_view> lines, device;
    for (const auto& field : platform::FormSplit(body)) {
        auto name = platform::FormUnescape(field.Name);
        if (!name || !EscapesAreWellFormed(field.Value)) {
            return Refused("The form needs the fields s and d\n");
        }
        if (*name == "s" && !lines) {
            lines = field.Value;
        } else if (*name == "d" && !device) {
            device = field.Value;
        }
    }
    std::optional<std::string> deviceText = device ? platform::FormUnescape(*device) : std::nullopt;
    if (!lines || !deviceText || deviceText->empty()) {
        return Refused("The form needs the fields s and d\n");
    }

    auto writer = store.Begin(user, project, *deviceText);
    std::string line;
    int number = 1;
    auto take = [&]() {
        auto parsed = StatStore::ParseLine(line);
        if (!parsed) {
            return false;
        }
        writer->Add(*parsed);
        line.clear();
        ++number;
        return true;
    };
    std::string_view raw = *lines;
    for (size_t i = 0; i < raw.size(); ++i) {
        char c = raw[i];
        if (c == '+') {
            c = ' ';
        } else if (c == '%') {
            c = static_cast<char>(platform::HexByteValue(raw[i + 1], raw[i + 2]));
            i += 2;
        }
        if (c == '|') {
            if (!take()) {
                return Refused("Malformed statistics line " + std::to_string(number) + "\n");
            }
        } else {
            line += c;
        }
    }
    if (!take()) {
        return Refused("Malformed statistics line " + std::to_string(number) + "\n");
    }
    writer->Commit();
    return {true, {}};
}

} // namespace guide::server
