#pragma once

#include <string>
#include <string_view>

namespace platform {

// Small text helpers. Blanks are the ASCII white space " \t\n\v\f\r"; case changes touch ASCII
// letters only, so UTF-8 text passes through unchanged.

std::string Trim(std::string_view text);
bool IsBlank(std::string_view text);
std::string Lower(std::string text);
std::string Upper(std::string text);
bool EqualsIgnoreCase(std::string_view a, std::string_view b);
// Upper case for display: ASCII and the accented letters of the Latin-1 and Latin Extended-A
// blocks (the guide's Hungarian, German, Romanian and Slovak texts: é → É, ő → Ő, č → Č);
// everything else, ß included, is kept as it is.
std::string UpperLetters(std::string_view text);
// Outside text for a log line: control bytes written as \xNN (so a text cannot start a line of
// its own), cut after maxBytes with "..." appended.
std::string LogExcerpt(std::string_view text, size_t maxBytes = 200);
// The text in double quotes, each quote inside doubled (an SQL identifier, a CSV field).
std::string DoubleQuoted(std::string_view text);

} // namespace platform
