#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace platform {

// The three places the application uses: a persistent writable data directory,
// a temporary cache directory and the read-only packaged assets.
struct Paths {
    std::filesystem::path DataDir;
    std::filesystem::path CacheDir;
    std::filesystem::path AssetsDir;

    struct Overrides {
        std::optional<std::filesystem::path> DataDir;
        std::optional<std::filesystem::path> CacheDir;
        std::optional<std::filesystem::path> AssetsDir;
    };

    // Command-line values win over GUIDE_DATA_DIR / GUIDE_CACHE_DIR / GUIDE_ASSETS_DIR,
    // which win over per-user defaults below XDG_DATA_HOME and XDG_CACHE_HOME.
    // The default assets directory is "assets" beside the program's bin folder.
    static Paths Resolve(const std::string& appId, const Overrides& overrides = {});

    // Creates the data and cache directories when missing.
    void CreateWritable() const;
};

// Directory that holds the running program.
std::filesystem::path ProgramDirectory();

} // namespace platform
