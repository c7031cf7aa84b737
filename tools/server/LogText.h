#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace guide::server {

// Text from a request made safe for a log line: control characters (C0, DEL and, in UTF-8, C1)
// and the backslash are written as "\xHH", so a request can never start a line of its own.
std::string LogText(std::string_view text);

// A time as the access log writes it: UTC, ISO 8601, milliseconds ("2026-03-01T09:15:02.125Z").
std::string UtcTimestamp(std::chrono::system_clock::time_point time);

} // namespace guide::server
