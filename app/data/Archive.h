#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace guide {

// Zip extraction into a directory: the file form for downloaded update archives, the stream
// form for the packaged archive held in memory. Both raise platform::Failure to the caller.
//
// Entry names are taken with "/" (and "\") between directories and resolved lexically against
// the destination. Nothing is ever written outside it: the stream form skips such an entry with
// the log line "UNZIP - File skipped: " + target, the file form stops. Link entries are written
// as plain files holding the link text; no link is ever made.
class Archive {
public:
    // Extracts the zip file at source. An empty archive extracts nothing; any failure stops
    // the extraction and leaves the entries already written.
    static void Decompress(const std::string& source, const std::string& destination);

    // Extracts an archive held in memory; a null source fails with "Source is null.". An
    // archive without entries fails; a file entry that cannot be written (its directory is
    // missing, for one) is left out and the others follow. Files are written by a few threads
    // inside the call; the result and the log are those of writing the entries in order.
    static void Decompress(const std::vector<std::uint8_t>* source, const std::string& destination);
    static void Decompress(std::span<const std::uint8_t> source, const std::string& destination);
};

} // namespace guide
