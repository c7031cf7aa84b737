/*
 * Turns the server's update list from JSON into a VersionUpdateResult and back, and words its
 * sizes for people. FromJson sends each known member through a helper that checks its type and
 * throws platform::Failure naming the member, so a caller gets a complete result or none. Sha256Of
 * and UpdateSizeText then serve the download step and the question put before it.
 */
#include "app/net/VersionUpdateResult.h"

#include "platform/core/Failure.h"
#include "platform/core/FailureText.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

namespace guide {

namespace {

using nlohmann::json;

// Accepts whole numbers in the 32-bit range only: 5 passes, while 5.0, "5" and 2147483648 throw.
int IntMember(const json& value, const char* name) {
    if (value.is_number_integer()) {
        auto wide = value.get<std::int64_t>();
        // Reading a huge unsigned value as signed would wrap: 18446744073709551615 would become -1
        // and pass the range check. Raising it to the 64-bit maximum makes the check refuse it.
        if (value.is_number_unsigned() &&
            value.get<std::uint64_t>() > std::numeric_limits<std::int32_t>::max()) {
            wide = std::numeric_limits<std::int64_t>::max();
        }
        if (wide >= std::numeric_limits<std::int32_t>::min() &&
            wide <= std::numeric_limits<std::int32_t>::max()) {
            return static_cast<int>(wide);
        }
    }
    throw platform::Failure(std::string("the member ") + name + " is not a 32-bit integer");
}

double NumberMember(const json& value, const char* name) {
    if (!value.is_number()) {
        throw platform::Failure(std::string("the member ") + name + " is not a number");
    }
    return value.get<double>();
}

std::vector<std::string> StringsMember(const json& value, const char* name) {
    if (!value.is_array()) {
        throw platform::Failure(std::string("the member ") + name + " is not an array");
    }
    std::vector<std::string> strings;
    for (auto& entry : value) {
        if (!entry.is_string()) {
            throw platform::Failure(std::string("an entry of ") + name + " is not a string");
        }
        strings.push_back(entry.get<std::string>());
    }
    return strings;
}

// Gives the shortest text that reads back as the same double, whatever the locale: 0.5 becomes
// "0.5" and 1000000 becomes "1e+06".
std::string NumberText(double value) {
    char buffer[64];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof(buffer), value);
    return error == std::errc() ? std::string(buffer, end) : "NaN";
}

// Joins the items with commas in brackets, putting each through text first; no items give "[]".
template <typename T, typename F> std::string Joined(const std::vector<T>& items, F text) {
    std::string out = "[";
    for (size_t i = 0; i < items.size(); ++i) {
        out += (i ? "," : "") + text(items[i]);
    }
    return out + "]";
}

} // namespace

std::optional<VersionUpdateResult> VersionUpdateResult::FromJson(std::string_view text) {
    json doc;
    try {
        doc = json::parse(text);
    } catch (const json::exception& e) {
        throw platform::Failure(platform::FailureText("the update list is not JSON: ", e));
    }
    if (doc.is_null()) {
        return std::nullopt;
    }
    if (!doc.is_object()) {
        throw platform::Failure("the update list must be a JSON object");
    }
    VersionUpdateResult result;
    // The list lengths are not compared here; Sha256Of does that for the hashes.
    for (auto& [name, value] : doc.items()) {
        if (name == "newVersion") {
            result.newVersion = IntMember(value, "newVersion");
        } else if (name == "fileCount") {
            result.fileCount = IntMember(value, "fileCount");
        } else if (name == "totalSize") {
            result.totalSize = NumberMember(value, "totalSize");
        } else if (name == "fileList") {
            result.fileList = StringsMember(value, "fileList");
        } else if (name == "fileSha256") {
            result.fileSha256 = StringsMember(value, "fileSha256");
        } else if (name == "fileSizes") {
            // nlohmann iterates a bare number as if it were one entry, so without this check 5
            // would pass as [5].
            if (!value.is_array()) {
                throw platform::Failure("the member fileSizes is not an array");
            }
            for (auto& entry : value) {
                result.fileSizes.push_back(NumberMember(entry, "fileSizes"));
            }
        }
    }
    return result;
}

std::string VersionUpdateResult::ToJson() const {
    json doc = {{"newVersion", newVersion},
                {"fileList", fileList},
                {"fileSizes", fileSizes},
                {"totalSize", totalSize},
                {"fileCount", fileCount}};
    // Left out when empty, so a list read without hashes is written without them too.
    if (!fileSha256.empty()) {
        doc["fileSha256"] = fileSha256;
    }
    return doc.dump();
}

std::optional<std::string> VersionUpdateResult::Sha256Of(std::size_t index) const {
    // With 3 files and 2 hashes nobody can tell which hash belongs where, so even index 0 gets
    // none.
    if (fileSha256.size() != fileList.size() || index >= fileSha256.size()) {
        return std::nullopt;
    }
    std::string hash = fileSha256[index];
    // The download step compares with !=, so the case must be settled here. The cast is needed
    // because tolower is undefined for negative char values.
    for (char& c : hash) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return hash;
}

std::string VersionUpdateResult::ToString() const {
    return "[VersionUpdateResult: newVersion=" + std::to_string(newVersion) +
           ", fileList=" + Joined(fileList, [](const std::string& s) { return s; }) +
           ", fileSizes=" + Joined(fileSizes, NumberText) + ", totalSize=" + NumberText(totalSize) +
           ", fileCount=" + std::to_string(fileCount) + "]";
}

std::string UpdateSizeText(double totalSize) {
    // Rounding up means 1048577 bytes, one more than a megabyte, gives "2".
    float megabytes = std::ceil(static_cast<float>(totalSize) / 1024.0f / 1024.0f);
    // Written as a negation so that NaN, which fails every comparison, also ends here.
    if (!(megabytes > 0)) {
        return "~1";
    }
    // Caps the text and keeps the cast below within the range of long long, also for infinity.
    if (megabytes >= 2147483647.0f) {
        return "2147483647";
    }
    return std::to_string(static_cast<long long>(megabytes));
}

} // namespace guide
