#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace platform {

struct AudioProbeResult {
    bool Ok = false;
    std::string Error; // why the data is not playable MP3, when Ok is false
    long SampleRate = 0;
    int Channels = 0;
    long Frames = 0; // MPEG frames decoded
    double DurationSeconds = 0;
};

// Decodes MPEG audio completely (without playing it) to tell whether a player can use it.
class AudioProbe {
public:
    static AudioProbeResult ProbeMp3(std::span<const std::uint8_t> bytes);
    static AudioProbeResult ProbeMp3File(const std::filesystem::path& file);
};

} // namespace platform
