#pragma once

#include <source_location>
#include <stdexcept>
#include <string>

namespace platform {

// The project's failure type: carries where it was raised, so log lines can name
// the file, function, line and column of the failure.
class Failure : public std::runtime_error {
public:
    explicit Failure(const std::string& message, std::source_location where = std::source_location::current())
        : std::runtime_error(message), where_(where) {}

    const std::source_location& Where() const { return where_; }

private:
    std::source_location where_;
};

// The place a caught exception arose, when it carries one.
const std::source_location* WhereOf(const std::exception& e);

} // namespace platform
