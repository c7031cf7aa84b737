#pragma once

#include "platform/media/AudioClip.h"
#include "platform/media/AudioPlayer.h"
#include "platform/media/MediaTiming.h"

#include <filesystem>
#include <memory>

namespace platform {

class Platform;

namespace sdl {
class MixerDevice;
}

// Clip playback on the SDL mixer library (MP3 through mpg123). The audio device is opened on first use; a
// machine without one runs on without sound. Main thread only.
class AudioService {
public:
    AudioService(Platform& platform, MediaTiming timing);
    ~AudioService();
    AudioService(const AudioService&) = delete;
    AudioService& operator=(const AudioService&) = delete;

    // The audio output, or null when no audio device opens (logged once, as a warning).
    AudioPlayer* Output();

    // Starts reading and checking an MP3 file off the main thread. The load is done at the input
    // phase of a later frame (the next one under simulated timing). A missing file, another kind of
    // file or data that does not decode fails with the reason; so does any load without a device.
    std::shared_ptr<AudioLoad> Load(const std::filesystem::path& file);

    // The device for other sound sources (the video player); null without one.
    std::shared_ptr<sdl::MixerDevice> Device();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace platform
