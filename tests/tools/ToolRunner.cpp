/*
 * Runs built programs through the shell for the tests and hands back their exit code and printed
 * text. RunProgram joins environment settings, program path and quoted arguments into one command
 * line, sends both output streams to files in a temporary directory and reads them back once the
 * command has ended. The rest are small file helpers and the path to an edition's sample content.
 */
#include "tests/tools/ToolRunner.h"

#include "tests/support/TempDir.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sys/wait.h>

namespace tools_test {

namespace {

// A single quote inside the word closes the quoting, is added escaped and opens it again: it's
// becomes 'it'\''s', which the shell reads as one word.
std::string Quote(const std::string& word) {
    std::string quoted = "'";
    for (char c : word) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

} // namespace

std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteFile(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
}

std::filesystem::path EditionSource(const std::string& edition) {
    return std::filesystem::path(GUIDE_SOURCE_DIR) / "content" / edition;
}

ToolResult RunGuideContent(const std::vector<std::string>& args,
                           const std::vector<std::string>& environment) {
    return RunProgram("guide-content", args, environment);
}

ToolResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::vector<std::string>& environment) {
    testing_support::TempDir output;
    std::string command;
    for (const std::string& setting : environment) {
        command += setting + " ";
    }
    command += Quote((std::filesystem::path(GUIDE_BIN_DIR) / program).string());
    for (const std::string& arg : args) {
        command += " " + Quote(arg);
    }
    command +=
        " >" + Quote((output / "out").string()) + " 2>" + Quote((output / "err").string()) + " </dev/null";
    int status = std::system(command.c_str());
    ToolResult result;
    // Without a normal exit of the shell there is no code to read, so the result is -1.
    result.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.Out = ReadFile(output / "out");
    result.Err = ReadFile(output / "err");
    return result;
}

} // namespace tools_test
