#pragma once

#include "platform/media/MediaTiming.h"
#include "platform/media/VideoPlayer.h"

#include <memory>

namespace platform {

class AudioService;
class Platform;

// Video players on FFmpeg, their sound on the audio service's device (silent without one).
class VideoService {
public:
    VideoService(Platform& platform, AudioService& audio, MediaTiming timing);

    std::unique_ptr<VideoPlayer> CreatePlayer();

private:
    Platform& platform_;
    AudioService& audio_;
    MediaTiming timing_;
};

} // namespace platform
