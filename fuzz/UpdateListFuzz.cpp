// The update list's JSON read into VersionUpdateResult: arbitrary text gives a result or a
// platform::Failure, never a crash; a result written back as JSON reads back the same.

#include "app/net/VersionUpdateResult.h"
#include "platform/core/Failure.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::optional<guide::VersionUpdateResult> result;
    try {
        result = guide::VersionUpdateResult::FromJson(text);
    } catch (const platform::Failure&) {
        return 0;
    }
    if (!result) {
        return 0;
    }
    guide::UpdateSizeText(result->totalSize);
    auto again = guide::VersionUpdateResult::FromJson(result->ToJson());
    if (!again || again->ToString() != result->ToString()) {
        std::abort();
    }
    return 0;
}
