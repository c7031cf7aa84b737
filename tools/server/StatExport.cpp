/*
 * Writes summary rows as CSV or JSON text and converts between day numbers and dates. Both formats
 * carry the same fields in the same order, with the module and the viewed id only when asked for.
 * A date that ParseDay accepts comes back from DayText as the same date.
 */
#include "tools/server/StatExport.h"

#include "platform/core/TextHelpers.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>

namespace guide::server {

namespace {

// A CSV field: quoted when it holds a separator, a quote or a line break. Text that a spreadsheet
// would take for a formula (devices choose the module text) is kept as text by a leading "'".
std::string CsvField(const std::string& text) {
    std::string value = text;
    if (!value.empty() && std::string_view("=+-@\t\r").find(value.front()) != std::string_view::npos) {
        // Added before the test for quoting, so =A1,B1 first becomes '=A1,B1 and is then quoted as
        // a whole.
        value.insert(value.begin(), '\'');
    }
    if (value.find_first_of(",\"\r\n") == std::string::npos) {
        return value;
    }
    return platform::DoubleQuoted(value);
}

} // namespace

std::string DayText(std::int64_t day) {
    std::chrono::year_month_day date{std::chrono::sys_days{std::chrono::days{day}}};
    char text[32];
    // Day 0 gives 1970-01-01 and day 59 gives 1970-03-01.
    std::snprintf(text, sizeof(text), "%04d-%02u-%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return text;
}

std::optional<std::int64_t> ParseDay(std::string_view text) {
    int year = 0;
    unsigned month = 0, day = 0;
    char rest = 0;
    // The final %c reads something only when text is left after the day, which makes the count 4:
    // 2024-01-5x has the right length and dashes but is refused here.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-' ||
        std::sscanf(std::string(text).c_str(), "%4d-%2u-%2u%c", &year, &month, &day, &rest) != 3) {
        return std::nullopt;
    }
    std::chrono::year_month_day date{std::chrono::year{year}, std::chrono::month{month},
                                     std::chrono::day{day}};
    // Refuses days that the month lacks: 2023-02-29 fails, 2024-02-29 passes. The limit of 1970
    // keeps the result from being negative.
    if (!date.ok() || year < 1970) {
        return std::nullopt;
    }
    return std::chrono::sys_days{date}.time_since_epoch().count();
}

std::string FormatSummary(const std::vector<StatStore::SummaryRow>& rows, ExportFormat format, bool byItem) {
    if (format == ExportFormat::Json) {
        // The ordered kind keeps the keys as inserted; the plain one would sort them by name.
        nlohmann::ordered_json out = nlohmann::ordered_json::array();
        for (const auto& row : rows) {
            nlohmann::ordered_json item = {{"project", row.Project}, {"day", DayText(row.Day)}};
            if (byItem) {
                item["module"] = row.Module;
                item["viewedId"] = row.ViewedId;
            }
            item["views"] = row.Views;
            item["viewSeconds"] = row.ViewSeconds;
            item["qrOpens"] = row.QrOpens;
            item["numberOpens"] = row.NumberOpens;
            item["devices"] = row.Devices;
            out.push_back(std::move(item));
        }
        // Module texts come from devices and need not be UTF-8 for SQLite; they are replaced there.
        return out.dump(1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    }
    std::string out = byItem ? "project,day,module,viewedId,views,viewSeconds,qrOpens,numberOpens,devices\n"
                             : "project,day,views,viewSeconds,qrOpens,numberOpens,devices\n";
    for (const auto& row : rows) {
        out += CsvField(row.Project) + "," + DayText(row.Day);
        if (byItem) {
            out += "," + CsvField(row.Module) + "," + std::to_string(row.ViewedId);
        }
        // Must stay in the order of the header line above, as nothing else ties a value to its
        // column.
        for (std::int64_t value : {row.Views, row.ViewSeconds, row.QrOpens, row.NumberOpens, row.Devices}) {
            out += "," + std::to_string(value);
        }
        out += "\n";
    }
    return out;
}

} // namespace guide::server
