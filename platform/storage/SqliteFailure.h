#pragma once

#include "platform/core/Failure.h"

#include <source_location>
#include <string>

namespace platform {

// A SQLite error: the message names the operation and carries SQLite's own text;
// Code() is SQLite's primary result code (SQLITE_READONLY, SQLITE_NOTADB, ...).
class SqliteFailure : public Failure {
public:
    SqliteFailure(const std::string& message, int code,
                  std::source_location where = std::source_location::current())
        : Failure(message, where), code_(code) {}

    int Code() const { return code_; }

private:
    int code_;
};

} // namespace platform
