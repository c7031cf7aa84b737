/*
 * Decides, without inflating anything, whether an archive may be unpacked. One pass over the
 * entries checks each by itself and adds up the sizes; a second pass, over the sorted byte spans,
 * looks for overlaps.
 */
#include "platform/storage/ZipLimits.h"

#include "platform/core/Failure.h"
#include "platform/storage/ZipReader.h"

#include <algorithm>
#include <cmath>

namespace platform {

std::uint64_t CheckZipArchive(const ZipReader& reader, const ZipLimits& limits) {
    const std::int64_t count = reader.EntryCount();
    if (count > limits.MaxEntries) {
        throw Failure("The zip archive holds " + std::to_string(count) + " entries, more than the limit of " +
                      std::to_string(limits.MaxEntries));
    }
    std::vector<ZipEntry> entries;
    entries.reserve(static_cast<std::size_t>(count));
    std::uint64_t total = 0;
    for (std::int64_t i = 0; i < count; ++i) {
        ZipEntry entry = reader.Entry(i);
        if (entry.IsEncrypted) {
            throw Failure("The zip entry " + entry.Name + " is encrypted; encrypted entries are refused");
        }
        // Compares with the room left, since total + entry.Size could wrap around. With a limit of
        // 100 and a total of 90, a size of 11 is refused and 10 passes.
        if (entry.Size > limits.MaxUnpackedBytes - std::min(total, limits.MaxUnpackedBytes)) {
            throw Failure("The zip archive unpacks into more than the limit of " +
                          std::to_string(limits.MaxUnpackedBytes) + " bytes (at " + entry.Name + ")");
        }
        total += entry.Size;
        // At a ratio of 200, 2097152 bytes from 10000 are refused, as 2000000 is the most allowed;
        // a compressed size of 0 counts as 1.
        if (entry.Size > ZipLimits::RatioFreeBytes &&
            static_cast<double>(entry.Size) >
                limits.MaxEntryRatio *
                    static_cast<double>(std::max<std::uint64_t>(entry.CompressedSize, 1))) {
            throw Failure("The zip entry " + entry.Name + " unpacks " + std::to_string(entry.CompressedSize) +
                          " bytes into " + std::to_string(entry.Size) + ", more than the limit of " +
                          std::to_string(static_cast<long long>(std::llround(limits.MaxEntryRatio))) +
                          " times its size");
        }
        entries.push_back(std::move(entry));
    }
    std::vector<ZipSpan> spans = reader.Spans();
    std::sort(spans.begin(), spans.end(), [](const ZipSpan& a, const ZipSpan& b) {
        return a.Begin != b.Begin ? a.Begin < b.Begin : a.Index < b.Index;
    });
    for (std::size_t i = 1; i < spans.size(); ++i) {
        // After sorting by Begin, any overlap shows between some two neighbours. End is exclusive:
        // 0 to 50 and 50 to 80 do not clash.
        if (spans[i].Begin < spans[i - 1].End) {
            throw Failure("The zip entries " + entries[static_cast<std::size_t>(spans[i - 1].Index)].Name +
                          " and " + entries[static_cast<std::size_t>(spans[i].Index)].Name +
                          " share bytes; overlapping entries are refused");
        }
    }
    return total;
}

} // namespace platform
