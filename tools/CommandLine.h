#pragma once

#include <CLI/CLI.hpp>

#include <optional>

namespace guide {

// Parses the command line. When it asked for help or was wrong, the message is printed and
// the code to exit with is returned (usageExit for a wrong one).
inline std::optional<int> ParseCommandLine(CLI::App& app, int argc, char** argv, int usageExit) {
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        app.exit(e);
        return usageExit;
    }
    return std::nullopt;
}

} // namespace guide
