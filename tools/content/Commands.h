/*
 * Offers the commands of guide-content as functions that return the program's exit code. Each does
 * its whole work and prints its own outcome, so a caller passes in the arguments and returns the
 * number.
 */
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace guide {

// Exit codes of guide-content.
inline constexpr int ExitOk = 0;
inline constexpr int ExitFindings = 1; // findings with errors, nothing found, or a failure
// None of the Run functions returns this one.
inline constexpr int ExitUsage = 2;

enum class FindingsFormat { Text, Json };

int RunBuild(const std::filesystem::path& source, const std::filesystem::path& archive, bool force,
             const std::string& appId = {});
int RunValidate(const std::filesystem::path& path, const std::string& appId = {},
                FindingsFormat format = FindingsFormat::Text);
int RunInspect(const std::filesystem::path& database, const std::string& lang);
// Needs a code or an id; the code is used when both are given.
int RunFind(const std::filesystem::path& database, const std::string& lang,
            const std::optional<std::string>& code, const std::optional<int>& id);
int RunUnpack(const std::filesystem::path& archive, const std::filesystem::path& destination, bool stream);
int RunInstall(const std::string& appId, const std::filesystem::path& dataDir,
               const std::filesystem::path& assets);

} // namespace guide
