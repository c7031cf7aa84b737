#pragma once

// Internal to platform/media: the SDL audio device with SDL_mixer on it.

#include "platform/media/MediaTiming.h"
#include "platform/media/sdl/PcmStream.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace platform::sdl {

// The one audio device of the process: SDL_mixer's music (clips) plus PCM streams (the sound of
// videos) mixed after it. Simulated timing opens SDL's silent dummy driver, which consumes
// samples in real time like a sound card.
class MixerDevice {
public:
    // Throws platform::Failure naming SDL's reason when no device opens or MP3 is not supported.
    explicit MixerDevice(MediaTiming timing);
    ~MixerDevice();
    MixerDevice(const MixerDevice&) = delete;
    MixerDevice& operator=(const MixerDevice&) = delete;

    int Rate() const { return rate_; }
    int Channels() const { return channels_; }
    const char* DriverName() const;

    // A stream mixed into the output while the returned pointer lives.
    std::shared_ptr<PcmStream> AddStream(double seconds);

    // Records the moment the first buffer holding playing music is handed to the device after
    // this call; StartTime reads it (empty until then). Measures start latency.
    void WatchForStart();
    std::optional<std::chrono::steady_clock::time_point> StartTime() const;

private:
    static void PostMix(void* self, uint8_t* stream, int length);

    int rate_ = 0;
    int channels_ = 0;
    std::mutex streamsMutex_;
    std::vector<std::weak_ptr<PcmStream>> streams_;
    std::atomic<bool> watching_ = false;
    std::atomic<int64_t> startTicks_ = 0;
};

} // namespace platform::sdl
