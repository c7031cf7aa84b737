#include "tools/CommandLine.h"
#include "tools/content/Commands.h"
#include "tools/content/ToolPlatform.h"

#include <CLI/CLI.hpp>

#include <iostream>

int main(int argc, char** argv) {
    CLI::App app{"guide-content: builds, validates and inspects guide content"};
    app.require_subcommand(1);

    std::string source, output, path, database, lang, archive, destination, appId = GUIDE_DEFAULT_APP_ID,
                                                                            dataDir, assets;
    std::optional<std::string> code;
    std::optional<int> id;
    bool force = false, stream = false;

    CLI::App* build = app.add_subcommand("build", "Build a content archive from a source folder");
    build->add_option("SRC", source, "Source folder holding content.json")->required();
    build->add_option("-o,--output", output, "Archive to write")->required();
    build->add_flag("--force", force, "Write the archive even when validation finds errors");

    CLI::App* validate = app.add_subcommand(
        "validate", "Validate a database.db, a project directory, a source folder or an archive");
    validate->add_option("PATH", path, "What to validate")->required();

    CLI::App* inspect = app.add_subcommand("inspect", "Print what the app reads for a language, as JSON");
    inspect->add_option("DB", database, "Content database file")->required();
    inspect->add_option("--lang", lang, "Language code")->required();

    CLI::App* find = app.add_subcommand("find", "Search a POI as the app does and print its Id");
    find->add_option("DB", database, "Content database file")->required();
    find->add_option("--lang", lang, "Language code")->required();
    CLI::Option* codeOption = find->add_option("--code", code, "Visitor-facing code");
    CLI::Option* idOption = find->add_option("--id", id, "POI id");
    codeOption->excludes(idOption);
    idOption->excludes(codeOption);

    CLI::App* unpack = app.add_subcommand("unpack", "Unpack an archive the way the app does");
    unpack->add_option("ARCHIVE", archive, "Zip archive")->required();
    unpack->add_option("DIR", destination, "Existing destination directory")->required();
    unpack->add_flag("--stream", stream, "Read the archive into memory first (packaged content form)");

    CLI::App* install =
        app.add_subcommand("install", "Install an edition's packaged content as the app does");
    guide::AddDeviceOptions(install, appId, dataDir, assets, "Data directory to install into",
                            "Packaged assets directory (holding Projects/)");

    if (auto exit = guide::ParseCommandLine(app, argc, argv, guide::ExitUsage)) {
        return *exit;
    }

    if (*build) {
        return guide::RunBuild(source, output, force);
    }
    if (*validate) {
        return guide::RunValidate(path);
    }
    if (*inspect) {
        return guide::RunInspect(database, lang);
    }
    if (*find) {
        if (!code && !id) {
            std::cerr << "find: give --code or --id\n";
            return guide::ExitUsage;
        }
        return guide::RunFind(database, lang, code, id);
    }
    if (*unpack) {
        return guide::RunUnpack(archive, destination, stream);
    }
    return guide::RunInstall(appId, dataDir, assets);
}
