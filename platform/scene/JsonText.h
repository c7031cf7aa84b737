#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

// Parses JSON text; a syntax error throws TemplateError naming the file, line and column.
nlohmann::json ParseJsonText(std::string_view text, const std::string& fileLabel);

// Reads and parses a file; an unreadable file throws TemplateError as well.
nlohmann::json ReadJsonFile(const std::filesystem::path& path, const std::string& fileLabel);

} // namespace platform
