#pragma once

#include "app/settings/AppIDHandler.h"
#include "platform/cli/CommandLine.h"

#include <CLI/CLI.hpp>

#include <string>

namespace guide {

// Accepts the editions there are and lists them for an unknown one.
inline CLI::Validator EditionCheck() {
    return platform::OneOf(AppIDHandler::AppIDs(), "edition", "editions");
}

// --app-id checked against the editions, its default shown in the help.
inline CLI::Option* AddAppIdOption(CLI::App* command, std::string& appId) {
    return command->add_option("--app-id", appId, "Application identifier of the edition")
        ->check(EditionCheck())
        ->capture_default_str();
}

// The options of a command that runs the app's code on a device's directories: --app-id,
// --data-dir (required) and --assets.
inline void AddDeviceOptions(CLI::App* command, std::string& appId, std::string& dataDir, std::string& assets,
                             const char* dataDirHelp, const char* assetsHelp) {
    AddAppIdOption(command, appId);
    command->add_option("--data-dir", dataDir, dataDirHelp)->required();
    command->add_option("--assets", assets, assetsHelp);
}

} // namespace guide
