#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace platform {

// The texts of log lines for caught failures. Two layouts:
//
// - A line that begins with the class and operation, the failure's message and, in most lines,
//   where it arose in parentheses:
//       Log::Error(FailureLine("StatPusher error: ", e));
//       "StatPusher error: No internet! (StatPusher.cpp | Method: guide::StatPusher::Run | Line: 41 | ...)"
//   FailureText gives the same line without the place.
// - The local database's and the shell's Log(msg, e, logAsError): msg, then the place with the
//   repository path of the file, then the message unless msg already holds it:
//       LogWithPlace("Saving failed", &e, true);
//       "Saving failed (app/data/Database.cpp | Method: guide::Database::Save | ... | Message: disk full)"

// "guide::Translations::Get" out of "std::string guide::Translations::Get(const std::string&) const".
std::string ShortMethodName(std::string_view signature);

// The path from the repository's own folders on: "app/data/Database.cpp" out of an absolute path.
std::string RepositoryPath(std::string_view file);

// Where e arose: "Translations.cpp | Method: guide::Translations::Get | Line: 63 | Column: 17",
// or "unknown place" when e carries no place.
std::string StackTrace(const std::exception& e);

// The source line where e arose, or -1 when it carries no place.
long FailureLineNumber(const std::exception& e);

// what + e's message.
std::string FailureText(std::string_view what, const std::exception& e);

// what + e's message + " (" + StackTrace(e) + ")".
std::string FailureLine(std::string_view what, const std::exception& e);

// The second layout; msg unchanged without e or when e carries no place.
std::string MessageWithPlace(std::string_view msg, const std::exception* e);

// Writes MessageWithPlace as an error when logAsError, else as information.
void LogWithPlace(std::string_view msg, const std::exception* e, bool logAsError);

} // namespace platform
