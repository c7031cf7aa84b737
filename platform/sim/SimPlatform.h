#pragma once

#include "platform/core/Platform.h"
#include "platform/sim/SimClock.h"

#include <filesystem>
#include <memory>
#include <string>

namespace platform {

struct SimOptions {
    std::string AppId = "hu.tarvesta.velmorinov";
    std::string AppVersion = "1.0.0";
    std::filesystem::path DataDir;   // a fresh temporary directory when empty
    std::filesystem::path CacheDir;  // below the data directory when empty
    std::filesystem::path AssetsDir; // GUIDE_ASSETS_DIR or the build's assets when empty
    int SystemLanguage = SystemLanguage::English;
    std::string DeviceId = "sim-device-0001";
};

// A platform on deterministic backends: simulated real clock, simulated device.
struct SimPlatform {
    explicit SimPlatform(SimOptions options = {});
    ~SimPlatform();

    // Frames of 1/60 s (or the given length), advancing the simulated real clock alike.
    void RunFrames(int count, double frameSeconds = 1.0 / 60.0);
    void RunSeconds(double seconds, double frameSeconds = 1.0 / 60.0);

    SimRealClock* Clock = nullptr;
    SimBrowser* Browser = nullptr;  // what the app asked the browser to open
    std::filesystem::path TempRoot; // removed on destruction when this object made it
    std::unique_ptr<Platform> Instance;
};

} // namespace platform
