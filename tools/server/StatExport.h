#pragma once

#include "tools/server/StatStore.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace guide::server {

// The statistics summary as an editor reads it: CSV with a header line, or a JSON array of
// objects, one per project and day (and viewed item, with ByItem).
enum class ExportFormat { Csv, Json };

std::string FormatSummary(const std::vector<StatStore::SummaryRow>& rows, ExportFormat format, bool byItem);

// "YYYY-MM-DD" for a day counted from 1970-01-01, and back (none for text that is no date).
std::string DayText(std::int64_t day);
std::optional<std::int64_t> ParseDay(std::string_view text);

} // namespace guide::server
