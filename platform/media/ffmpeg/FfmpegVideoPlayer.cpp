/*
 * Plays a video by polling a VideoDecoder once per frame of the loop and swapping its pixels into
 * one picture. Prepare replaces the decoder and resets the state; Advance then waits for the file
 * to open, shows the first frame and, while playing, shows what is due by the loop's clock. The
 * position comes from clockStart_ while playing and from pausedAt_ otherwise, so Play and Pause
 * convert one into the other. The sound stream is kept across files.
 */
#include "platform/media/ffmpeg/FfmpegVideoPlayer.h"

#include "platform/media/sdl/MixerDevice.h"

#include <algorithm>

namespace platform::ff {

namespace {
constexpr double SoundSeconds = 1.0; // decoded sound held ahead of the device
}

FfmpegVideoPlayer::FfmpegVideoPlayer(FrameLoop& loop, std::shared_ptr<sdl::MixerDevice> device,
                                     MediaTiming timing)
    : loop_(loop), device_(std::move(device)), timing_(timing) {
    advance_ = loop_.Subscribe(FramePhase::Input, [this] { Advance(); });
}

FfmpegVideoPlayer::~FfmpegVideoPlayer() {
    decoder_.reset(); // the worker ends before the sound stream goes
}

void FfmpegVideoPlayer::Prepare(const std::filesystem::path& file) {
    // The old decoder goes first, so that it adds no more sound once the stream is cleared below.
    decoder_.reset();
    if (device_ && !sound_) {
        sound_ = device_->AddStream(SoundSeconds);
    }
    if (sound_) {
        sound_->SetPaused(true);
        sound_->Clear();
    }
    VideoDecoder::Sound sound;
    if (sound_) {
        sound = {sound_, device_->Rate(), device_->Channels()};
    }
    decoder_ = std::make_unique<VideoDecoder>(file, std::move(sound));
    state_ = VideoState::Preparing;
    error_.clear();
    info_ = {};
    picture_.reset();
    shown_.reset();
    playing_ = false;
    playWhenPrepared_ = false;
    atEnd_ = false;
    pausedAt_ = 0;
    shownTime_ = 0;
}

void FfmpegVideoPlayer::Play() {
    if (state_ == VideoState::Preparing) {
        playWhenPrepared_ = true;
        return;
    }
    if (state_ != VideoState::Prepared || playing_) {
        return;
    }
    if (atEnd_) {
        decoder_->Restart();
        atEnd_ = false;
        pausedAt_ = 0;
    }
    // Backdates the start so that the position carries on from the pause: at loop time 20 with 5
    // seconds played, clockStart_ becomes 15.
    clockStart_ = loop_.Time() - pausedAt_;
    playing_ = true;
    if (sound_) {
        sound_->SetPaused(false);
    }
}

void FfmpegVideoPlayer::Pause() {
    playWhenPrepared_ = false;
    if (!playing_) {
        return;
    }
    // Read while playing_ is still true; afterwards Position() would return the old pausedAt_.
    pausedAt_ = Position();
    playing_ = false;
    if (sound_) {
        sound_->SetPaused(true);
    }
}

double FfmpegVideoPlayer::Position() const {
    if (!playing_) {
        return pausedAt_;
    }
    const double position = loop_.Time() - clockStart_;
    // A Length of 0 means the file does not say, so the position is then left uncapped.
    return info_.Length > 0 ? std::min(position, info_.Length) : position;
}

void FfmpegVideoPlayer::Advance() {
    if (!decoder_) {
        return;
    }
    if (state_ == VideoState::Preparing) {
        FinishPreparing();
        return;
    }
    if (!playing_) {
        return;
    }
    const double position = loop_.Time() - clockStart_;
    if (decoder_->TakeDue(position, timing_ == MediaTiming::Simulated, next_)) {
        Show(next_);
    }
    // The last frame stays up for its own duration: shown at 9.96 with a FrameDuration of 0.04, it
    // ends at 10.0. The small tolerance absorbs floating-point rounding.
    if (decoder_->Finished() && position >= shownTime_ + info_.FrameDuration - 1e-6) {
        playing_ = false;
        atEnd_ = true;
        pausedAt_ = info_.Length > 0 ? info_.Length : position;
        if (sound_) {
            sound_->SetPaused(true);
        }
        // Told last, when the player already stands at the end, so a callback can call Play() to
        // loop the video.
        ended_.Notify();
    }
}

void FfmpegVideoPlayer::FinishPreparing() {
    const auto status = decoder_->Opened(timing_ == MediaTiming::Simulated, info_, error_);
    if (status == VideoDecoder::Status::Opening) {
        return;
    }
    if (status == VideoDecoder::Status::Failed) {
        state_ = VideoState::Failed;
        // No callback tells of a failure; callers learn it from State(). Without a decoder, later
        // Advance calls return at once.
        decoder_.reset();
        return;
    }
    picture_ = std::make_shared<platform::Picture>(info_.Width, info_.Height);
    shown_ = picture_;
    if (decoder_->TakeNext(next_)) { // there once opened
        Show(next_);
    }
    state_ = VideoState::Prepared;
    prepared_.Notify();
    // A prepared callback may have called Pause() or Prepare(), so both the flag and the state are
    // checked after it.
    if (playWhenPrepared_ && state_ == VideoState::Prepared) {
        playWhenPrepared_ = false;
        Play();
    }
}

void FfmpegVideoPlayer::Show(VideoFrame& frame) {
    // A frame whose byte count differs from the picture's is skipped, leaving the picture and
    // shownTime_ as they were.
    if (frame.Rgba.size() != picture_->Pixels().size()) {
        return;
    }
    picture_->SwapPixels(frame.Rgba);
    decoder_->Recycle(std::move(frame.Rgba));
    frame.Rgba.clear();
    shownTime_ = frame.Time;
    frame_.Notify();
}

} // namespace platform::ff
