#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tools_test {

struct ToolResult {
    int ExitCode = -1;
    std::string Out;
    std::string Err;
};

// Runs the built guide-content with the arguments (each passed as one word) and collects what it
// printed. Extra environment settings ("NAME=value") go in front of the command.
ToolResult RunGuideContent(const std::vector<std::string>& args,
                           const std::vector<std::string>& environment = {});
// The same for another built program ("guide", "guide-server").
ToolResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::vector<std::string>& environment = {});

std::string ReadFile(const std::filesystem::path& file);
void WriteFile(const std::filesystem::path& file, const std::string& text);

// An edition's sample source folder in the source tree.
std::filesystem::path EditionSource(const std::string& edition);

} // namespace tools_test
