// guide-device: the device side of the content server, run from a command line. Kept apart from
// guide-content so that the content tool links no network or interface code.
#include "app/net/DeviceCommands.h"
#include "tools/CommandLine.h"
#include "tools/content/ToolPlatform.h"

#include <CLI/CLI.hpp>

#include <iostream>

// Both subcommands are declared before parsing, then the chosen one runs and its result becomes
// the exit code.
int main(int argc, char** argv) {
    CLI::App app{"guide-device: checks for and downloads content updates, and uploads statistics, as the app "
                 "does (see docs/editor-guide.md)",
                 "guide-device"};
    platform::SetUpCommandLine(app, GUIDE_APP_VERSION);
    // Exactly one subcommand must be given, which is why the code after parsing tests only for
    // update and takes send-stats otherwise.
    app.require_subcommand(1);
    // Both subcommands are set up with these same variables, which works because only one of them
    // runs. The app id keeps its built-in default unless the command line changes it.
    std::string appId = GUIDE_DEFAULT_APP_ID, dataDir, assets;
    bool yes = false;

    CLI::App* update = app.add_subcommand(
        "update", "Check the content server for updates and, with --yes, download them as the app does");
    guide::AddDeviceOptions(update, appId, dataDir, assets, "The device's data directory",
                            "Packaged assets directory (holding Projects/ and settings/)");
    update->add_flag("--yes", yes, "Download without asking");
    platform::AddExamples(*update,
                          {"guide-device update --app-id hu.tarvesta.ostrevanabbey --data-dir device "
                           "--assets build/assets --yes"});

    CLI::App* sendStats =
        app.add_subcommand("send-stats", "Upload the unsent statistics rows as the app does at a pause");
    guide::AddDeviceOptions(sendStats, appId, dataDir, assets, "The device's data directory",
                            "Packaged assets directory (holding Projects/ and settings/)");
    platform::AddExamples(*sendStats, {"guide-device send-stats --app-id hu.tarvesta.ostrevanabbey "
                                       "--data-dir device --assets build/assets"});

    // A value here means the program ends at once with that exit code, before any platform is set
    // up.
    if (auto exit = platform::ParseCommandLine(app, argc, argv)) {
        return *exit;
    }
    try {
        // Built inside the try block so that a failure during setup is also reported as an error
        // with exit code 1.
        guide::ToolPlatform platform(appId, dataDir, assets);
        // A CLI11 subcommand converts to true when it was given on the command line.
        if (*update) {
            guide::UpdateCommandOptions options;
            options.AssumeYes = yes;
            return guide::RunUpdateCommand(options, std::cout, std::cin);
        }
        return guide::RunSendStatsCommand(std::cout);
    } catch (const std::exception& e) {
        std::cerr << "error: " << e.what() << '\n';
        return 1;
    }
}
