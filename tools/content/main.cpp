/*
 * Declares the subcommands with their options, parses the arguments and hands over to the one
 * command that was chosen. The options write into local variables, several of them shared between
 * subcommands, so the values count only after parsing and only for the chosen command. Publish and
 * preview collect most of theirs in a struct of their own, and the shared application identifier
 * is copied in just before they run. What the command returns becomes the exit code.
 */
#include "platform/cli/CommandLine.h"
#include "tools/CommandLine.h"
#include "tools/content/Commands.h"
#include "tools/content/PublishCommand.h"
#include "tools/content/preview/PreviewCommand.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <iostream>

int main(int argc, char** argv) {
    CLI::App app{"guide-content: builds, validates and inspects guide content (see docs/editor-guide.md)",
                 "guide-content"};
    platform::SetUpCommandLine(app, GUIDE_APP_VERSION);
    // Exactly one subcommand is required; the dispatch at the end relies on this, since its last
    // case is not tested.
    app.require_subcommand(1);

    // The parser keeps references to these variables, so they have to live until parsing is done.
    // Only appId starts with a value, which stays when no --app-id is given.
    std::string source, output, path, database, lang, archive, destination, appId = GUIDE_DEFAULT_APP_ID,
                                                                            dataDir, assets;
    // Optional, so that an option left out differs from any value given, such as --id 0. The code
    // stays text, which keeps the leading zero of 07.
    std::optional<std::string> code;
    std::optional<int> id;
    bool force = false, stream = false;
    const CLI::Validator edition = guide::EditionCheck();
    // Captures appId by reference, so the commands that use this share the one variable.
    auto addAppId = [&](CLI::App* command) { guide::AddAppIdOption(command, appId); };

    CLI::App* build = app.add_subcommand("build", "Build a content archive from a source folder");
    build->add_option("SRC", source, "Source folder holding content.json")->required();
    build->add_option("-o,--output", output, "Archive to write")->required();
    build->add_flag("--force", force, "Write the archive even when validation finds errors");
    // Here the edition is an extra check that may be left out, so whether the option was given
    // matters as well as its value.
    build->add_option("--app-id", appId, "Also check against this edition (its languages)")->check(edition);
    platform::AddExamples(*build, {"guide-content build content/Velmorin -o update_full.zip"});

    // Set before the option is declared, because capture_default_str copies the value of that
    // moment into the help text.
    std::string format = "text";
    CLI::App* validate = app.add_subcommand(
        "validate",
        "Validate a source folder, an archive, a database.db or a project directory: every problem in "
        "one run, one line each, with its file, field and a fix");
    validate->add_option("PATH", path, "What to validate")->required();
    validate->add_option("--app-id", appId, "Also check against this edition (its languages)")
        ->check(edition);
    validate->add_option("--format", format, "text, or json for scripts and CI")
        ->check(platform::OneOf({"text", "json"}, "format", "formats"))
        ->capture_default_str();
    platform::AddExamples(*validate,
                          {"guide-content validate --app-id hu.tarvesta.ostrevanabbey content/OstrevanAbbey",
                           "guide-content validate --format json update_full.zip"});

    CLI::App* inspect = app.add_subcommand("inspect", "Print what the app reads for a language, as JSON");
    inspect->add_option("DB", database, "Content database file")->required();
    inspect->add_option("--lang", lang, "Language code")->required();
    platform::AddExamples(*inspect, {"guide-content inspect device/1/database.db --lang en"});

    CLI::App* find = app.add_subcommand("find", "Search a POI as the app does and print its Id");
    find->add_option("DB", database, "Content database file")->required();
    find->add_option("--lang", lang, "Language code")->required();
    CLI::Option* codeOption = find->add_option("--code", code, "Visitor-facing code");
    CLI::Option* idOption = find->add_option("--id", id, "POI id");
    // Giving both options is refused while parsing. Giving neither passes the parser and is caught
    // before the search runs.
    codeOption->excludes(idOption);
    idOption->excludes(codeOption);
    platform::AddExamples(*find, {"guide-content find device/1/database.db --lang hu --code 07"});

    CLI::App* unpack = app.add_subcommand("unpack", "Unpack an archive the way the app does");
    unpack->add_option("ARCHIVE", archive, "Zip archive")->required();
    unpack->add_option("DIR", destination, "Existing destination directory")->required();
    unpack->add_flag("--stream", stream, "Read the archive into memory first (packaged content form)");
    platform::AddExamples(*unpack, {"guide-content unpack update_full.zip unpacked/ --stream"});

    CLI::App* install =
        app.add_subcommand("install", "Install an edition's packaged content as the app does");
    guide::AddDeviceOptions(install, appId, dataDir, assets, "Data directory to install into",
                            "Packaged assets directory (holding Projects/)");
    platform::AddExamples(*install,
                          {"guide-content install --app-id hu.tarvesta.ostrevanabbey --data-dir device "
                           "--assets build/assets"});

    // Declared at this level rather than in a block of its own, as the options below write into it
    // during parsing and the command reads it afterwards.
    guide::PublishOptions publishOptions;
    CLI::App* publish = app.add_subcommand(
        "publish", "Validate, build and publish content as the next version on a guide-server; the publisher "
                   "account's password is read from GUIDE_PUBLISH_PASSWORD or standard input");
    publish
        ->add_option("SOURCE", publishOptions.Input, "Source folder holding content.json, or a built archive")
        ->required()
        ->check(CLI::ExistingPath);
    publish->add_option("--server", publishOptions.Server, "The server's address, http://host:port")
        ->required();
    addAppId(publish);
    publish
        ->add_option("--user", publishOptions.User,
                     "The publisher account (guide-server add-user --publisher)")
        ->required();
    publish->add_flag("--dry-run", publishOptions.DryRun, "Check and say which version would be published");
    platform::AddExamples(*publish,
                          {"guide-content publish content/OstrevanAbbey --server http://guide.example:8080 "
                           "--app-id hu.tarvesta.ostrevanabbey --user editor"});

    guide::PreviewOptions previewOptions;
    CLI::App* preview = app.add_subcommand(
        "preview",
        "Draw every page of the content in each language with the real guide, headless, and a contact "
        "sheet (index.html) linking them");
    preview
        ->add_option("SOURCE", previewOptions.Input, "Source folder holding content.json, or a built archive")
        ->required()
        ->check(CLI::ExistingPath);
    addAppId(preview);
    preview->add_option("--out", previewOptions.Out, "Folder for the pictures and index.html")->required();
    preview->add_option("--size", previewOptions.Size, "The phone's screen in pixels, WIDTHxHEIGHT")
        ->check(CLI::Validator(
            [](std::string& value) {
                // The third conversion is there to catch trailing text: 412x915 fills two values
                // and is accepted, 412x915px fills three, and 412 alone fills one.
                int width = 0, height = 0;
                char end = 0;
                // An empty string tells the parser that the value is valid; other text is the
                // error it shows. Both sides must lie between 100 and 4000, so 99x640 is refused.
                return std::sscanf(value.c_str(), "%dx%d%c", &width, &height, &end) == 2 && width >= 100 &&
                               height >= 100 && width <= 4000 && height <= 4000
                           ? std::string()
                           : "a size is WIDTHxHEIGHT in pixels, such as 412x915";
            },
            "WIDTHxHEIGHT"))
        ->capture_default_str();
    preview->add_flag("--watch", previewOptions.Watch, "Keep going, and draw again the pages that change");
    platform::AddExamples(*preview,
                          {"guide-content preview content/OstrevanAbbey --app-id hu.tarvesta.ostrevanabbey "
                           "--out preview --watch"});

    // A value here means that the run ends now with that exit code; without one, parsing has
    // filled the variables and a command can run.
    if (auto exit = platform::ParseCommandLine(app, argc, argv)) {
        return *exit;
    }

    // A subcommand tests true when it was named on the command line.
    if (*build) {
        // The count tells a given --app-id from the default that appId holds anyway. Without the
        // option an empty identifier is passed, so the default edition is not taken for one the
        // user asked for.
        return guide::RunBuild(source, output, force, build->count("--app-id") ? appId : std::string());
    }
    if (*validate) {
        // The same distinction as for build: the default identifier must not pass for a chosen
        // one.
        return guide::RunValidate(path, validate->count("--app-id") ? appId : std::string(),
                                  format == "json" ? guide::FindingsFormat::Json
                                                   : guide::FindingsFormat::Text);
    }
    if (*inspect) {
        return guide::RunInspect(database, lang);
    }
    if (*find) {
        // Both options are optional to the parser, so this is where a search with nothing to
        // search for is turned away as a usage error.
        if (!code && !id) {
            return platform::UsageError(app, "give --code or --id");
        }
        return guide::RunFind(database, lang, code, id);
    }
    if (*unpack) {
        return guide::RunUnpack(archive, destination, stream);
    }
    if (*preview) {
        // Copied only now, because appId gets its final value during parsing.
        previewOptions.AppId = appId;
        return guide::RunPreview(previewOptions, std::cout);
    }
    if (*publish) {
        publishOptions.AppId = appId;
        return guide::RunPublish(publishOptions, std::cin, std::cout);
    }
    // Only install is left, as one subcommand is required and the others have returned above.
    return guide::RunInstall(appId, dataDir, assets);
}
