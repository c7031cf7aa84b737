#pragma once

#include <CLI/CLI.hpp>

#include <optional>
#include <string>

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

// The options of a command that runs the app's code on a device's directories: --app-id,
// --data-dir (required) and --assets.
inline void AddDeviceOptions(CLI::App* command, std::string& appId, std::string& dataDir, std::string& assets,
                             const char* dataDirHelp, const char* assetsHelp) {
    command->add_option("--app-id", appId, "Application identifier of the edition");
    command->add_option("--data-dir", dataDir, dataDirHelp)->required();
    command->add_option("--assets", assets, assetsHelp);
}

} // namespace guide
