#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

using FormFields = std::vector<std::pair<std::string, std::string>>;

// "application/x-www-form-urlencoded" of UTF-8 text: fields joined by "&", in the given order.
std::string FormEncode(const FormFields& fields);
std::string FormEscape(std::string_view text);

// The fields of a form body in order as they stand, not unescaped (empty pairs skipped).
struct RawFormField {
    std::string_view Name;
    std::string_view Value;
};
std::vector<RawFormField> FormSplit(std::string_view body);

// The fields of a form body in order; empty when a percent escape is malformed.
std::optional<FormFields> FormDecode(std::string_view body);
std::optional<std::string> FormUnescape(std::string_view text);

} // namespace platform
