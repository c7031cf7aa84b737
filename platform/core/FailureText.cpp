/*
 * Builds log texts for caught exceptions. WhereOf supplies the source location if the exception
 * carries one, Place formats it, and the two layouts differ in how they shorten the file:
 * StackTrace keeps the bare file name, MessageWithPlace the path within the repository. Without a
 * location the first layout says "unknown place" and the second returns the message alone.
 */
#include "platform/core/FailureText.h"

#include "platform/core/Failure.h"
#include "platform/core/Log.h"

namespace platform {

namespace {

std::string FileName(std::string_view file) {
    // Accepts both separators, as the compiler decides how the path is spelled.
    auto slash = file.find_last_of("/\\");
    return std::string(slash == std::string_view::npos ? file : file.substr(slash + 1));
}

std::string Place(const std::source_location& where, const std::string& file) {
    return file + " | Method: " + ShortMethodName(where.function_name()) +
           " | Line: " + std::to_string(where.line()) + " | Column: " + std::to_string(where.column());
}

} // namespace

std::string ShortMethodName(std::string_view signature) {
    // The name ends at the first parenthesis outside template arguments; the return type ends at
    // the last space before it outside template arguments ("std::pair<int, int> f()").
    int depth = 0;
    size_t start = 0;
    size_t end = signature.size();
    for (size_t i = 0; i < signature.size(); ++i) {
        char c = signature[i];
        if (c == '<') {
            // Inside template arguments spaces and parentheses are ignored, so the space in
            // "pair<int, int>" does not move start.
            ++depth;
        } else if (c == '>' && depth > 0) {
            // The depth never drops below zero; if it did, no later space or parenthesis would
            // count as outside.
            --depth;
        } else if (depth == 0 && c == ' ') {
            // Each space moves start on, so the last one before the parenthesis wins.
            start = i + 1;
        } else if (depth == 0 && c == '(') {
            end = i;
            break;
        }
    }
    // Without a parenthesis end is still the full length, and the text after the last outer space
    // is returned.
    return std::string(signature.substr(start, end - start));
}

std::string RepositoryPath(std::string_view file) {
    size_t best = std::string_view::npos;
    for (std::string_view root : {"/app/", "/platform/", "/tools/"}) {
        auto at = file.rfind(root);
        // The rightmost root wins, so a checkout folder of the same name does no harm:
        // "/home/app/x/platform/core/Log.cpp" gives "platform/core/Log.cpp".
        if (at != std::string_view::npos && (best == std::string_view::npos || at > best)) {
            best = at;
        }
    }
    return std::string(best == std::string_view::npos ? file : file.substr(best + 1));
}

std::string StackTrace(const std::exception& e) {
    const std::source_location* where = WhereOf(e);
    return where ? Place(*where, FileName(where->file_name())) : "unknown place";
}

long FailureLineNumber(const std::exception& e) {
    const std::source_location* where = WhereOf(e);
    return where ? static_cast<long>(where->line()) : -1L;
}

std::string FailureText(std::string_view what, const std::exception& e) {
    return std::string(what) + e.what();
}

std::string FailureLine(std::string_view what, const std::exception& e) {
    return FailureText(what, e) + " (" + StackTrace(e) + ")";
}

std::string MessageWithPlace(std::string_view msg, const std::exception* e) {
    const std::source_location* where = e ? WhereOf(*e) : nullptr;
    // Covers both a null e and an exception without a place; below this check e is not null.
    if (!where) {
        return std::string(msg);
    }
    std::string line = std::string(msg) + " (" + Place(*where, RepositoryPath(where->file_name()));
    std::string_view message = e->what();
    // An empty message is found in any text, so no bare "Message:" label is added for it.
    if (msg.find(message) == std::string_view::npos) {
        line += " | Message: ";
        line += message;
    }
    return line + ")";
}

void LogWithPlace(std::string_view msg, const std::exception* e, bool logAsError) {
    Log::Write(logAsError ? LogLevel::Error : LogLevel::Info, MessageWithPlace(msg, e));
}

} // namespace platform
