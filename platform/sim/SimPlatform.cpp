/*
 * Fills in the options left empty, then assembles a platform around a manually moved clock and a
 * simulated browser. Both are handed over to the platform's configuration, while raw pointers kept
 * here let a test move time and look at the browser. Running frames advances the clock before each
 * pass of the loop, so code in a frame sees the new time. Destruction ends the platform before
 * deleting its temporary folder.
 */
#include "platform/sim/SimPlatform.h"

#include <cmath>
#include <cstdlib>
#include <random>

namespace platform {

namespace fs = std::filesystem;

namespace {
fs::path MakeTempDir() {
    std::random_device rd;
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::path p = fs::temp_directory_path() / ("guide-sim-" + std::to_string(rd()));
        std::error_code ec;
        // False for a name that already exists, so a directory returned from this loop is newly
        // made.
        if (fs::create_directory(p, ec)) {
            return p;
        }
    }
    return fs::temp_directory_path() / "guide-sim";
}
} // namespace

SimPlatform::SimPlatform(SimOptions options) {
    if (options.DataDir.empty()) {
        TempRoot = MakeTempDir();
        options.DataDir = TempRoot / "data";
    }
    if (options.CacheDir.empty()) {
        // With data in /tmp/guide-sim-7/data this normalises below to /tmp/guide-sim-7/cache, so
        // removing TempRoot takes the cache too.
        options.CacheDir = options.DataDir / ".." / "cache";
    }
    if (options.AssetsDir.empty()) {
        const char* env = std::getenv("GUIDE_ASSETS_DIR");
        options.AssetsDir = env && *env ? fs::path(env) : ProgramDirectory().parent_path() / "assets";
    }
    Platform::Config config;
    config.Paths.DataDir = fs::absolute(options.DataDir).lexically_normal();
    config.Paths.CacheDir = fs::absolute(options.CacheDir).lexically_normal();
    config.Paths.AssetsDir = fs::absolute(options.AssetsDir).lexically_normal();
    config.Device.Kind = PlatformKind::Simulation;
    config.Device.ApplicationIdentifier = options.AppId;
    config.Device.ApplicationVersion = options.AppVersion;
    config.Device.SystemLanguage = options.SystemLanguage;
    config.Device.DeviceUniqueIdentifier = options.DeviceId;
    auto clock = std::make_unique<SimRealClock>();
    Clock = clock.get();
    config.Clock = std::move(clock);
    auto browser = std::make_unique<SimBrowser>();
    Browser = browser.get();
    config.Browser = std::move(browser);
    Instance = std::make_unique<Platform>(std::move(config));
}

SimPlatform::~SimPlatform() {
    Instance.reset();
    if (!TempRoot.empty()) {
        std::error_code ec;
        fs::remove_all(TempRoot, ec);
    }
}

void SimPlatform::RunFrames(int count, double frameSeconds) {
    for (int i = 0; i < count; ++i) {
        Clock->Advance(frameSeconds);
        Instance->Loop().RunFrame(frameSeconds);
    }
}

void SimPlatform::RunSeconds(double seconds, double frameSeconds) {
    // Rounds up to whole frames, with a tiny allowance for floating-point excess: at 1/60 s, 0.5 s
    // gives 30 frames and 0.51 s gives 31.
    RunFrames(static_cast<int>(std::ceil(seconds / frameSeconds - 1e-9)), frameSeconds);
}

} // namespace platform
