#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace guide {

// The update list of the content server: the archives that lead to newVersion.
struct VersionUpdateResult {
    int newVersion = 0;
    std::vector<std::string> fileList;
    std::vector<double> fileSizes;
    double totalSize = 0;
    int fileCount = 0;
    // Beyond the original list: the SHA-256 of each archive as lowercase hex, in fileList order.
    // Servers that do not send it leave it empty.
    std::vector<std::string> fileSha256;

    // The expected SHA-256 of fileList[index], when the list carries one hash per archive.
    std::optional<std::string> Sha256Of(std::size_t index) const;

    // Reads a JSON object; members of other names are ignored, missing ones keep their default.
    // JSON null gives no result; text that is not JSON, a value of another kind or a member
    // of the wrong type fails with platform::Failure.
    static std::optional<VersionUpdateResult> FromJson(std::string_view text);
    std::string ToJson() const;
    std::string ToString() const;
};

// The size question's text: totalSize in megabytes rounded up, "~1" when that is 0 or less.
std::string UpdateSizeText(double totalSize);

} // namespace guide
