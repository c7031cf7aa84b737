// A preferences.json as it may be found on a device (hand-edited, cut short, from another
// version): loading never crashes, every key reads as every type without a crash, and what was
// kept is saved and read back unchanged.

#include "fuzz/ScratchFiles.h"
#include "platform/core/Log.h"
#include "platform/core/Preferences.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

std::filesystem::path dir;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    platform::Log::SetConsoleEnabled(false);
    dir = ScratchDirectory("fuzz-preferences");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto file = dir / "preferences.json";
    WriteInput(file, data, size);
    platform::Preferences prefs(file);
    // The keys the file names, whatever was kept of them.
    std::vector<std::string> keys;
    auto doc = nlohmann::json::parse(data, data + size, nullptr, false);
    if (doc.is_object()) {
        for (auto& [key, value] : doc.items()) {
            keys.push_back(key);
        }
    }
    for (const auto& key : keys) {
        prefs.GetInt(key, 1);
        prefs.GetInt64(key, 2);
        prefs.GetFloat(key, 3);
        prefs.GetString(key, "4");
    }
    if (!prefs.Save()) {
        std::abort();
    }
    platform::Preferences again(file);
    for (const auto& key : keys) {
        if (prefs.HasKey(key) != again.HasKey(key) || prefs.GetInt64(key, 7) != again.GetInt64(key, 7) ||
            prefs.GetString(key, "7") != again.GetString(key, "7")) {
            std::abort();
        }
        double a = prefs.GetFloat(key, 7), b = again.GetFloat(key, 7);
        if (a != b && !(std::isnan(a) && std::isnan(b))) {
            std::abort();
        }
    }
    return 0;
}
