/*
 * Turns the source location carried by an exception into one line of text for the log, with a
 * fixed wording when it has none.
 */
#include "app/widgets/FailureText.h"

#include "platform/core/Failure.h"

namespace guide {

std::string FailureTrace(const std::exception& e) {
    const std::source_location* where = platform::WhereOf(e);
    if (!where) {
        return "unknown place";
    }
    return std::string(where->file_name()) + ":" + std::to_string(where->line()) + ":" +
           std::to_string(where->column()) + " in " + where->function_name();
}

} // namespace guide
