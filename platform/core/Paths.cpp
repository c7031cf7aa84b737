/*
 * Works out where the application keeps data, cache and assets. Each directory is chosen
 * separately, from override to environment variable to default, and then made absolute. Resolve
 * only computes paths; CreateWritable must run before files are written there.
 */
#include "platform/core/Paths.h"

#include <cstdlib>
#include <unistd.h>

namespace platform {

namespace fs = std::filesystem;

namespace {

std::optional<fs::path> Env(const char* name) {
    const char* v = std::getenv(name);
    // A variable set to nothing counts as unset, so the next choice applies.
    if (v && *v) {
        return fs::path(v);
    }
    return std::nullopt;
}

fs::path Home() {
    if (auto h = Env("HOME")) {
        return *h;
    }
    return fs::temp_directory_path();
}

} // namespace

fs::path ProgramDirectory() {
    std::error_code ec;
    // On Linux this link names the running executable; if it cannot be read, the current directory
    // stands in.
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) {
        return fs::current_path();
    }
    return exe.parent_path();
}

Paths Paths::Resolve(const std::string& appId, const Overrides& overrides) {
    Paths p;
    fs::path dataHome = Env("XDG_DATA_HOME").value_or(Home() / ".local" / "share");
    fs::path cacheHome = Env("XDG_CACHE_HOME").value_or(Home() / ".cache");
    p.DataDir = overrides.DataDir.value_or(Env("GUIDE_DATA_DIR").value_or(dataHome / "guide" / appId));
    p.CacheDir = overrides.CacheDir.value_or(Env("GUIDE_CACHE_DIR").value_or(cacheHome / "guide" / appId));
    // A program in /opt/guide/bin gets /opt/guide/assets by default.
    p.AssetsDir =
        overrides.AssetsDir.value_or(Env("GUIDE_ASSETS_DIR").value_or(ProgramDirectory().parent_path() / "assets"));
    // Relative values are fixed against the current directory now, so a later change of directory
    // does not move them.
    p.DataDir = fs::absolute(p.DataDir);
    p.CacheDir = fs::absolute(p.CacheDir);
    p.AssetsDir = fs::absolute(p.AssetsDir);
    return p;
}

void Paths::CreateWritable() const {
    std::error_code ec;
    fs::create_directories(DataDir, ec);
    fs::create_directories(CacheDir, ec);
}

} // namespace platform
