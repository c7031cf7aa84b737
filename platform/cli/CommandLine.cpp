/*
 * Turns a CLI11 parse into either a go-ahead or an exit code, with messages that name the
 * offending argument and list the known commands. SetUpCommandLine has the parser collect unknown
 * arguments; ParseCommandLine looks at those first and only then at the parse error it held back.
 * Usage errors, including those a program reports later through UsageError, go through one
 * printing function, which follows the chosen subcommands to show where the user was.
 */
#include "platform/cli/CommandLine.h"

#include <iostream>

namespace platform {

namespace {

// "guide-content build": the program and the chosen commands, for messages.
std::string CommandPath(const CLI::App& app) {
    std::string path = app.get_name();
    const CLI::App* at = &app;
    // Without an argument, get_subcommands gives the commands used on the line, so the walk ends
    // where none was chosen. If several were chosen at one level, the first is followed.
    while (true) {
        auto chosen = at->get_subcommands();
        if (chosen.empty()) {
            break;
        }
        at = chosen.front();
        path += " " + at->get_name();
    }
    return path;
}

const CLI::App* Deepest(const CLI::App& app) {
    const CLI::App* at = &app;
    while (!at->get_subcommands().empty()) {
        at = at->get_subcommands().front();
    }
    return at;
}

std::string Names(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) {
        text += (text.empty() ? "" : ", ") + name;
    }
    return text;
}

// What the first argument nobody took is: an option, a command or a stray value.
std::string UnknownArgumentMessage(const CLI::App& app, const std::string& argument) {
    const CLI::App* at = Deepest(app);
    // A lone "-" is not treated as an option; it is reported below as a command or a value.
    if (argument.rfind("-", 0) == 0 && argument.size() > 1) {
        return "unknown option \"" + argument + "\"";
    }
    std::vector<std::string> commands;
    // The empty filter gives the declared subcommands, unlike the call without arguments, which
    // gives the ones used.
    for (const CLI::App* command : at->get_subcommands({})) {
        commands.push_back(command->get_name());
    }
    if (!commands.empty()) {
        return "unknown command \"" + argument + "\"; the commands are: " + Names(commands);
    }
    return "unexpected argument \"" + argument + "\"";
}

void PrintUsageError(const CLI::App& app, const std::string& message) {
    std::cerr << CommandPath(app) << ": " << message << "\n"
              << "Run \"" << CommandPath(app) << " --help\" for the options and examples.\n";
}

} // namespace

void SetUpCommandLine(CLI::App& app, const std::string& version) {
    app.set_version_flag("--version", app.get_name() + " " + version);
    // Unknown arguments are collected rather than thrown at once, so that the first of them can
    // be named before anything else that is wrong with the line.
    app.allow_extras();
}

void AddExamples(CLI::App& command, const std::vector<std::string>& examples) {
    std::string footer = examples.size() == 1 ? "Example:" : "Examples:";
    for (const std::string& example : examples) {
        footer += "\n  " + example;
    }
    command.footer(footer + "\n");
}

CLI::Validator OneOf(std::vector<std::string> names, const std::string& what, const std::string& whats) {
    return CLI::Validator(
        [names, what, whats](std::string& value) -> std::string {
            // CLI11 takes an empty string as acceptance and other text as the error. The lambda
            // holds copies, because the validator is used after this function has returned.
            for (const std::string& name : names) {
                if (name == value) {
                    return {};
                }
            }
            return "unknown " + what + " \"" + value + "\"; the " + whats + " are: " + Names(names);
        },
        what);
}

std::optional<int> ParseCommandLine(CLI::App& app, int argc, char** argv) {
    std::optional<std::string> error;
    try {
        // The help and version exceptions derive from ParseError, so their handlers must come
        // first. For them, exit prints the text and returns 0.
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        error = e.what();
    }
    // The argument true includes what subcommands left over. A mistyped required command causes
    // both a leftover word and a missing-command error; checking leftovers first reports the word
    // itself.
    std::vector<std::string> unknown = app.remaining(true);
    if (!unknown.empty()) {
        PrintUsageError(app, UnknownArgumentMessage(app, unknown.front()));
        return ExitUsage;
    }
    if (error) {
        const CLI::App* at = Deepest(app);
        std::vector<std::string> commands;
        for (const CLI::App* command : at->get_subcommands({})) {
            commands.push_back(command->get_name());
        }
        // CLI11 says "A subcommand is required"; name them instead.
        if (at->get_require_subcommand_min() > 0 && at->get_subcommands().empty() && !commands.empty()) {
            error = "a command is required; the commands are: " + Names(commands);
        }
        PrintUsageError(app, *error);
        return ExitUsage;
    }
    return std::nullopt;
}

int UsageError(const CLI::App& app, const std::string& message) {
    PrintUsageError(app, message);
    return ExitUsage;
}

} // namespace platform
