#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// MD5 of the bytes, as 32 lowercase hexadecimal digits.
std::string Md5Hex(std::string_view bytes);

std::string Base64Encode(std::string_view bytes);
// Empty when the text is not valid Base64.
std::optional<std::string> Base64Decode(std::string_view text);

} // namespace platform
