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
    long Frames = 0;            // MPEG frames decoded
    double DurationSeconds = 0; // of the frames decoded
};

// Decodes MPEG audio (without playing it) to tell whether a player can use it: all of it, or the
// first maxFrames frames when maxFrames is above 0.
class AudioProbe {
public:
    static AudioProbeResult ProbeMp3(std::span<const std::uint8_t> bytes, long maxFrames = 0);
    static AudioProbeResult ProbeMp3File(const std::filesystem::path& file, long maxFrames = 0);
};

} // namespace platform
