#pragma once

#include <exception>
#include <string>

namespace guide {

// Where a failure arose, for log lines: "file:line:column in function", or "unknown place"
// for exceptions that do not carry one.
std::string FailureTrace(const std::exception& e);

} // namespace guide
