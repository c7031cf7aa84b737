/*
 * Packs text into a single line and restores it, and splits a command line into verb and argument.
 * Unescaping reverses escaping exactly.
 */
#include "platform/core/LineCodec.h"

namespace platform {

std::string EscapeLine(std::string_view text) {
    std::string line;
    line.reserve(text.size());
    for (char c : text) {
        switch (c) {
        // The backslash must be doubled, or a literal backslash followed by "n" would come back as
        // a line feed.
        case '\\':
            line += "\\\\";
            break;
        case '\n':
            line += "\\n";
            break;
        case '\r':
            line += "\\r";
            break;
        default:
            line += c;
        }
    }
    return line;
}

std::string UnescapeLine(std::string_view line) {
    std::string text;
    text.reserve(line.size());
    for (size_t i = 0; i < line.size(); ++i) {
        // A lone backslash at the end has nothing to escape and is kept.
        if (line[i] != '\\' || i + 1 == line.size()) {
            text += line[i];
            continue;
        }
        const char next = line[++i];
        // Any other escaped character stands for itself, which also restores a doubled backslash.
        text += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
    }
    return text;
}

LineCommand LineCommand::Parse(std::string_view line) {
    const size_t space = line.find(' ');
    if (space == std::string_view::npos) {
        return {std::string(line), {}};
    }
    // Later spaces stay in the argument: "log a b" gives "log" and "a b".
    return {std::string(line.substr(0, space)), std::string(line.substr(space + 1))};
}

} // namespace platform
