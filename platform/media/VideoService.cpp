/*
 * Builds FFmpeg video players, giving each the platform's frame loop, the audio service's device
 * at that moment and the timing fixed at construction.
 */
#include "platform/media/VideoService.h"

#include "platform/core/Platform.h"
#include "platform/media/AudioService.h"
#include "platform/media/ffmpeg/FfmpegVideoPlayer.h"

namespace platform {

VideoService::VideoService(Platform& platform, AudioService& audio, MediaTiming timing)
    : platform_(platform), audio_(audio), timing_(timing) {}

std::unique_ptr<VideoPlayer> VideoService::CreatePlayer() {
    return std::make_unique<ff::FfmpegVideoPlayer>(platform_.Loop(), audio_.Device(), timing_);
}

} // namespace platform
