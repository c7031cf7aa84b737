#pragma once

#include <string>
#include <string_view>

namespace platform {

// Small text helpers. Blanks are the ASCII white space " \t\n\v\f\r"; case changes touch ASCII
// letters only, so UTF-8 text passes through unchanged.

std::string Trim(std::string_view text);
bool IsBlank(std::string_view text);
std::string Lower(std::string text);
std::string Upper(std::string text);
bool EqualsIgnoreCase(std::string_view a, std::string_view b);

} // namespace platform
