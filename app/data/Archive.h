#pragma once

#include "platform/storage/ZipLimits.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace platform {
class StagedDirectory;
class ZipReader;
} // namespace platform

namespace guide {

// What extracting an archive does with each entry, worked out from the entry names and what
// the destination already holds before anything is written.
struct ArchivePlan {
    struct File {
        std::int64_t Index = 0;
        std::string Path; // relative to the destination
    };
    std::vector<std::string> Directories; // relative, in the order they are made
    std::vector<File> Files;              // the last entry for each path
    std::vector<std::int64_t> Superseded; // entries whose path a later entry writes again
    std::vector<std::string> Skipped;     // the "UNZIP - File skipped: " lines, in archive order
    std::uint64_t BytesToWrite = 0;
};

// Zip extraction into a directory: the file form for downloaded update archives, the stream
// form for the packaged archive held in memory. Both raise platform::Failure to the caller.
//
// Entry names are taken with "/" (and "\") between directories and resolved lexically against
// the destination. Nothing is ever written outside it: the stream form skips such an entry with
// the log line "UNZIP - File skipped: " + target, the file form stops. Link entries are written
// as plain files holding the link text; no link is ever made.
//
// Extraction is all or nothing. The archive is checked against the limits of the settings
// (entry count, unpacked size, compression ratio; encrypted and overlapping entries are
// refused) and against the free space; the entries are written into a staging folder, each held
// to its declared size and CRC; only then do the files move into the destination. A failure
// leaves the destination as it was.
class Archive {
public:
    // Extracts the zip file at source. An empty archive extracts nothing; an entry that climbs
    // out or cannot be written fails the whole extraction.
    static void Decompress(const std::string& source, const std::string& destination);

    // Extracts an archive held in memory; a null source fails with "Source is null.". An
    // archive without entries fails; a file entry whose directory is missing is left out and
    // the others follow. Files are written by a few threads inside the call; the result and the
    // log are those of writing the entries in order.
    static void Decompress(const std::vector<std::uint8_t>* source, const std::string& destination);
    static void Decompress(std::span<const std::uint8_t> source, const std::string& destination);

    // The two forms writing into the staging folder of an installation that the caller commits,
    // so that several archives go in as one. Directories count as present when the staging
    // folder or the installation's target has them.
    static void Extract(const std::string& source, platform::StagedDirectory& stage);
    static void Extract(std::span<const std::uint8_t> source, platform::StagedDirectory& stage);

    // The stream form's plan for an archive going into an empty destination, logging nothing:
    // what `guide-content validate` checks. Fails as the stream form does before it writes.
    // Skipped lines name targets below "/project/".
    static ArchivePlan PlanStream(const platform::ZipReader& reader);

    // The limits every extraction is held to: those of the settings.
    static platform::ZipLimits Limits();
};

} // namespace guide
