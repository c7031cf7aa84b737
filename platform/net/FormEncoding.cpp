/*
 * Converts between name and value pairs and the text of a web form. Encoding escapes each part and
 * joins them; decoding splits first and unescapes after, so an escaped "&" or "=" stays inside its
 * field.
 */
#include "platform/net/FormEncoding.h"

#include "platform/core/Hex.h"

namespace platform {

std::string FormEscape(std::string_view text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        // A plain char may be negative, which would make c >> 4 a negative index. As unsigned, the
        // two bytes of "é" give "%C3%A9".
        auto c = static_cast<unsigned char>(ch);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '_' || c == '.' || c == '*') {
            out += ch;
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string FormEncode(const FormFields& fields) {
    std::string out;
    for (const auto& [name, value] : fields) {
        // Each field adds at least "=", so out is empty only before the first one, even if names
        // are empty.
        if (!out.empty()) {
            out += '&';
        }
        out += FormEscape(name);
        out += '=';
        out += FormEscape(value);
    }
    return out;
}

std::optional<std::string> FormUnescape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%') {
            // Both digits must exist: "%4" has i + 2 = 2 and size 2, so it is refused, while "%41"
            // gives "A".
            if (i + 2 >= text.size()) {
                return std::nullopt;
            }
            int value = HexByteValue(text[i + 1], text[i + 2]);
            if (value < 0) {
                return std::nullopt;
            }
            out += static_cast<char>(value);
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

// The returned views point into body, so its text must outlive them.
std::vector<RawFormField> FormSplit(std::string_view body) {
    std::vector<RawFormField> fields;
    while (!body.empty()) {
        size_t amp = body.find('&');
        std::string_view pair = body.substr(0, amp);
        body = amp == std::string_view::npos ? std::string_view{} : body.substr(amp + 1);
        if (pair.empty()) {
            continue;
        }
        // Only the first "=" splits: "a=b=c" gives "a" and "b=c". Without one, the whole pair is
        // the name and the value is empty.
        size_t eq = pair.find('=');
        fields.push_back(
            {pair.substr(0, eq), eq == std::string_view::npos ? std::string_view{} : pair.substr(eq + 1)});
    }
    return fields;
}

std::optional<FormFields> FormDecode(std::string_view body) {
    FormFields fields;
    for (const auto& raw : FormSplit(body)) {
        auto name = FormUnescape(raw.Name);
        auto value = FormUnescape(raw.Value);
        // One malformed escape refuses the whole body, so no partial list is returned.
        if (!name || !value) {
            return std::nullopt;
        }
        fields.emplace_back(std::move(*name), std::move(*value));
    }
    return fields;
}

} // namespace platform
