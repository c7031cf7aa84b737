#pragma once

#include "platform/storage/StagedDirectory.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace guide {

// One installation of content archives into a project directory: the packaged archive at
// startup, or the archives of an online update. The archives are extracted into a staging
// folder; the staged "database.db" is checked; then the files go into place at once and the
// installed-version record is written. An installation that does not commit, or that a crash
// interrupts before the swap, leaves the old content and the old record; one interrupted during
// the swap is completed, record and all, when the project directory is next installed into or
// recovered.
class ContentInstall {
public:
    enum class DatabaseCheck {
        Opens,        // a staged database.db must be a sound SQLite file (updates may leave it out)
        HoldsContent, // and must be there, with groups, categories and POIs (packaged content)
    };

    ContentInstall(const std::filesystem::path& projectDir, std::string versionKey);

    // Extracts one more archive into the staging folder (the file and the stream form of Archive).
    void AddFile(const std::string& archive);
    void AddBytes(std::span<const std::uint8_t> archive);

    // Checks the staged database, puts the files in place and records version under the key.
    void Commit(int version, DatabaseCheck check);

    // Completes or throws away what an earlier run left in the project directory.
    static void Recover(const std::filesystem::path& projectDir);

private:
    std::string versionKey_;
    platform::StagedDirectory stage_;
};

} // namespace guide
