#pragma once

#include <cstdint>

namespace platform {

class ZipReader;

// How much an archive may unpack into. Small archives that unpack into far more than their
// size, or into more files than a device can hold, are refused before anything is written.
struct ZipLimits {
    std::uint64_t MaxUnpackedBytes = 4ull << 30; // the sum of the declared sizes
    std::int64_t MaxEntries = 100000;
    double MaxEntryRatio = 200; // declared size / compressed size of one entry
    // Entries up to this size may compress better than MaxEntryRatio: a small file of zeros is
    // no threat, and the sum is bounded by MaxUnpackedBytes anyway.
    static constexpr std::uint64_t RatioFreeBytes = 1u << 20;
};

// Checks an archive against the limits and refuses encrypted entries and entries whose bytes
// overlap another's (several directory records sharing one body). Declared sizes are what the
// reader enforces while inflating, so they bound what can be written. Returns the sum of the
// declared sizes; throws Failure naming the entry and the limit.
std::uint64_t CheckZipArchive(const ZipReader& reader, const ZipLimits& limits);

} // namespace platform
