/*
 * Runs the command-line programs as child processes and checks what they print and how they exit.
 * A table of wrong command lines is run first, each in a fresh home folder, comparing the exit
 * code and the start of standard error and looking for files left behind. The second test asks
 * each program for its version and each command for its help, expecting an example that can be
 * copied.
 */
#include "tests/support/TempDir.h"
#include "tests/tools/ToolRunner.h"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using tools_test::RunProgram;

// One wrong command line with its expected outcome. Only the start of the line is compared, so
// FirstLine may stop before a list that grows, such as "the commands are: build,".
struct UsageCase {
    std::string Program;
    std::vector<std::string> Args;
    int Exit;
    std::string FirstLine; // the start of what the program printed first on standard error
};

// Every program follows one convention: a usage error exits with 2 and its first line names the
// unknown option, command, edition or scene (listing the valid names), before anything else.
TEST(CommandLineTest, UsageErrorsNameTheCulpritFirstAndExitWithTwo) {
    // The order of checks matters in several rows: where a line has more than one mistake, or
    // names folders that do not exist, the text shows which mistake has to be reported first.
    const std::vector<UsageCase> cases = {
        {"guide-content", {"build", "--fo", "x"}, 2, "guide-content build: unknown option \"--fo\""},
        // The unknown option comes first, even with the source folder missing as well.
        {"guide-content", {"build", "--fo"}, 2, "guide-content build: unknown option \"--fo\""},
        {"guide-content", {"biuld"}, 2, "guide-content: unknown command \"biuld\"; the commands are: build,"},
        {"guide-content",
         {"install", "--app-id", "hu.tarvesta.nowhere", "--data-dir", "d"},
         2,
         "guide-content install: --app-id: unknown edition \"hu.tarvesta.nowhere\"; the editions are: "
         "hu.tarvesta.velmorinov, hu.tarvesta.ostrevanabbey, hu.tarvesta.ostrevanjubilee"},
        {"guide-content", {"find", "x.db", "--lang", "en"}, 2, "guide-content find: give --code or --id"},
        {"guide-content", {"build", "src"}, 2, "guide-content build: --output is required"},
        {"guide-server", {"serve", "--root", "r", "--port", "99999"}, 2, "guide-server serve: --port:"},
        {"guide-server",
         {"serve", "--root", "r", "--verbose"},
         2,
         "guide-server serve: unknown option \"--verbose\""},
        {"guide-server", {"add-usr"}, 2, "guide-server: unknown command \"add-usr\""},
        {"guide-server", {}, 2, "guide-server: a command is required; the commands are: serve, add-user"},
        {"guide-device", {"updat"}, 2, "guide-device: unknown command \"updat\"; the commands are: update,"},
        // The edition is checked before the device's folders are made.
        {"guide-device",
         {"update", "--app-id", "x", "--data-dir", "d"},
         2,
         "guide-device update: --app-id: unknown edition \"x\"; the editions are: "},
        {"guide-device",
         {"send-stats", "--data-dir", "d", "--yes"},
         2,
         "guide-device send-stats: unknown option \"--yes\""},
        {"guide", {"--bogus"}, 2, "guide: unknown option \"--bogus\""},
        {"guide",
         {"--app-id", "Velmorin"},
         2,
         "guide: --app-id: unknown edition \"Velmorin\"; the editions are:"},
        {"guide", {"--headless", "--scene", "nope"}, 2, "guide: unknown scene \"nope\"; the scenes are: "},
        {"guide", {"--headless", "--open", "DETAILS,10"}, 2, "guide: --open: \"DETAILS,10\" is not LIST,"},
        {"guide", {"--headless", "--open", "MAP,-1"}, 2, "guide: --open: \"MAP,-1\" is not LIST,"},
    };
    for (const UsageCase& c : cases) {
        // A new folder for each case, so that whatever one run leaves behind cannot be blamed on
        // the next.
        testing_support::TempDir home;
        // Nothing is made on disk for a line that was not accepted: no data, cache or other folder.
        const std::vector<std::string> environment = {
            "HOME=" + home.Path().string(), "XDG_DATA_HOME=" + (home / "data").string(),
            "XDG_CACHE_HOME=" + (home / "cache").string(), "GUIDE_DATA_DIR=", "GUIDE_CACHE_DIR="};
        tools_test::ToolResult run = RunProgram(c.Program, c.Args, environment);
        // Without a line break find returns npos, and substr then takes the whole text.
        std::string line = run.Err.substr(0, run.Err.find('\n'));
        SCOPED_TRACE(c.Program + " " + (c.Args.empty() ? "" : c.Args[0]) + ": " + run.Err);
        EXPECT_EQ(run.ExitCode, c.Exit);
        // rfind with position 0 can match only at the start, so this means "begins with
        // FirstLine"; a match further in gives npos.
        EXPECT_EQ(line.rfind(c.FirstLine, 0), 0u) << line;
        EXPECT_TRUE(fs::is_empty(home.Path()));
        // The relative folder names that the cases pass as --data-dir and --root, looked up in the
        // test's own working directory.
        EXPECT_FALSE(fs::exists("d"));
        EXPECT_FALSE(fs::exists("r"));
    }
}

TEST(CommandLineTest, VersionAndHelpWithAnExampleForEachCommand) {
    // A command added to a program must be added here too, or its help goes untested. An empty
    // list means a program without commands.
    const std::vector<std::pair<std::string, std::vector<std::string>>> programs = {
        {"guide-content",
         {"build", "validate", "inspect", "find", "unpack", "install", "publish", "preview"}},
        {"guide-device", {"update", "send-stats"}},
        {"guide-server", {"serve", "add-user"}},
        {"guide", {}},
    };
    for (const auto& [program, commands] : programs) {
        SCOPED_TRACE(program);
        tools_test::ToolResult version = RunProgram(program, {"--version"});
        EXPECT_EQ(version.ExitCode, 0);
        // The whole output is compared, so nothing may be printed besides this one line.
        EXPECT_EQ(version.Out, program + " " + GUIDE_APP_VERSION + "\n");
        // Without commands the inner loop below does not run, so the program's own help is checked
        // here.
        if (commands.empty()) {
            tools_test::ToolResult help = RunProgram(program, {"--help"});
            EXPECT_EQ(help.ExitCode, 0);
            EXPECT_NE(help.Out.find("Example"), std::string::npos) << help.Out;
        }
        for (const std::string& command : commands) {
            tools_test::ToolResult help = RunProgram(program, {command, "--help"});
            EXPECT_EQ(help.ExitCode, 0) << command;
            // The search for the command starts at "Example", so its mention in a usage line above
            // does not count. If the word is missing, example is npos, the second search finds
            // nothing and the check fails.
            const size_t example = help.Out.find("Example");
            EXPECT_NE(help.Out.find(program + " " + command, example), std::string::npos) << command << ":\n"
                                                                                          << help.Out;
        }
    }
}

} // namespace
