/*
 * Declares a video player that runs on a frame loop's time. A worker-thread decoder supplies the
 * frames, and the optional device carries the sound. The accessors defined here only return stored
 * members, so reading state, size or picture never waits for the decoder.
 */
#pragma once

// Internal to platform/media: the video player on FFmpeg.

#include "platform/core/FrameLoop.h"
#include "platform/media/MediaTiming.h"
#include "platform/media/VideoPlayer.h"
#include "platform/media/ffmpeg/VideoDecoder.h"

#include <memory>

namespace platform::sdl {
class MixerDevice;
}

namespace platform::ff {

class FfmpegVideoPlayer final : public VideoPlayer {
public:
    // Without a device the videos play without sound.
    FfmpegVideoPlayer(FrameLoop& loop, std::shared_ptr<sdl::MixerDevice> device, MediaTiming timing);
    // Members are destroyed in reverse order of declaration, so advance_ goes first and decoder_
    // goes before sound_.
    ~FfmpegVideoPlayer() override;

    void Prepare(const std::filesystem::path& file) override;
    VideoState State() const override { return state_; }
    const std::string& Error() const override { return error_; }
    void Play() override;
    void Pause() override;
    bool IsPlaying() const override { return playing_; }
    int Width() const override { return info_.Width; }
    int Height() const override { return info_.Height; }
    double Length() const override { return info_.Length; }
    double Position() const override;
    const PicturePtr& Picture() const override { return shown_; }

private:
    void Advance();
    void FinishPreparing();
    void Show(VideoFrame& frame);

    // Held by reference, so the loop must outlive the player.
    FrameLoop& loop_;
    std::shared_ptr<sdl::MixerDevice> device_;
    MediaTiming timing_;
    std::shared_ptr<sdl::PcmStream> sound_;
    std::unique_ptr<VideoDecoder> decoder_;
    VideoState state_ = VideoState::Empty;
    std::string error_;
    VideoInfo info_;
    MutablePicturePtr picture_;
    PicturePtr shown_;
    VideoFrame next_;
    bool playing_ = false;
    bool playWhenPrepared_ = false;
    bool atEnd_ = false;
    // Position is loop time minus this: playing from 2.0 s when the loop reads 12.0 gives 10.0.
    double clockStart_ = 0; // loop time at position 0 while playing
    double pausedAt_ = 0;
    double shownTime_ = 0;
    FrameLoop::Subscription advance_;
};

} // namespace platform::ff
