#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// MD5 of the bytes, as 32 lowercase hexadecimal digits.
std::string Md5Hex(std::string_view bytes);
// SHA-256 of the bytes, as 64 lowercase hexadecimal digits.
std::string Sha256Hex(std::string_view bytes);
// The same of a file's content, read in pieces; empty when the file cannot be read.
std::string Sha256HexOfFile(const std::filesystem::path& file);

std::string Base64Encode(std::string_view bytes);
// Empty when the text is not valid Base64.
std::optional<std::string> Base64Decode(std::string_view text);

} // namespace platform
