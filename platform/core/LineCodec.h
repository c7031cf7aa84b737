#pragma once

#include <string>
#include <string_view>

namespace platform {

// Text of any bytes as one line and back: "\" becomes "\\", a line feed "\n", a carriage return
// "\r". For line protocols between processes.
std::string EscapeLine(std::string_view text);
std::string UnescapeLine(std::string_view line);

// "verb rest of the line" split at the first space (rest empty without one).
struct LineCommand {
    std::string Verb;
    std::string Argument;

    static LineCommand Parse(std::string_view line);
};

} // namespace platform
