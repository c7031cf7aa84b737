#pragma once

#include <CLI/CLI.hpp>

#include <optional>
#include <string>
#include <vector>

namespace platform {

// The exit code of a command line that was not accepted.
inline constexpr int ExitUsage = 2;

// The one command-line convention of the programs: "--version", "--help" with examples, unknown
// options and commands named first, usage errors exit with ExitUsage. Call before adding options
// and commands, so that they inherit it.
void SetUpCommandLine(CLI::App& app, const std::string& version);

// Adds "Examples:" lines to a command's help.
void AddExamples(CLI::App& command, const std::vector<std::string>& examples);

// A check that accepts only the given names and lists them otherwise:
// unknown edition "x"; the editions are: a, b, c
CLI::Validator OneOf(std::vector<std::string> names, const std::string& what, const std::string& whats);

// Parses the command line. Returns the exit code when the program should stop here: 0 after
// "--help" or "--version" (printed on standard output), ExitUsage after a usage error (printed on
// standard error, the first unknown option or command named first).
std::optional<int> ParseCommandLine(CLI::App& app, int argc, char** argv);

// The usage error line for a problem found after parsing (a name that only the program can check),
// printed like the parser's own; returns ExitUsage.
int UsageError(const CLI::App& app, const std::string& message);

} // namespace platform
