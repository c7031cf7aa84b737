/*
 * Plays one clip at a time as SDL_mixer music and tracks its state and position. With a clock,
 * position and end are computed from restPosition_ and clockStart_; without one the decoder gives
 * the position and SDL_mixer's finished hook the end. The hook may run on the audio thread, so it
 * only sets an atomic flag, and CheckEnd, polled in the loop's input phase, turns that into the
 * Ended state and the notification.
 */
#include "platform/media/sdl/MixerAudioPlayer.h"

#include "platform/core/Platform.h"
#include "platform/media/sdl/MixerClip.h"

#include <SDL_mixer.h>

#include <algorithm>
#include <cassert>

namespace platform::sdl {

namespace {
// SDL_mixer's finished hook carries no user data; there is one player per device.
std::atomic<MixerAudioPlayer*> hookOwner = nullptr;
} // namespace

MixerAudioPlayer::MixerAudioPlayer(std::shared_ptr<MixerDevice> device, FrameLoop& loop,
                                   const RealClock* clock)
    : device_(std::move(device)), clock_(clock) {
    assert(!hookOwner.load());
    hookOwner = this;
    Mix_HookMusicFinished(&MixerAudioPlayer::MusicFinished);
    Mix_VolumeMusic(MIX_MAX_VOLUME);
    poll_ = loop.Subscribe(FramePhase::Input, [this] { CheckEnd(); });
}

// Music is halted before the hook is removed and the owner cleared, so the hook finds a live
// player.
MixerAudioPlayer::~MixerAudioPlayer() {
    Halt();
    Mix_HookMusicFinished(nullptr);
    hookOwner = nullptr;
}

void MixerAudioPlayer::MusicFinished() {
    // On the audio thread for a natural end, or inside Mix_HaltMusic on ours.
    MixerAudioPlayer* owner = hookOwner;
    // Halting also fires the hook; halting_ keeps that from counting as a natural end.
    if (owner && !owner->halting_) {
        owner->finished_ = true;
    }
}

MixerClip* MixerAudioPlayer::Mixer() const {
    return static_cast<MixerClip*>(clip_.get());
}

void MixerAudioPlayer::Halt() {
    halting_ = true;
    Mix_HaltMusic();
    halting_ = false;
    finished_ = false;
}

void MixerAudioPlayer::SetClip(AudioClipPtr clip) {
    assert(!clip || dynamic_cast<MixerClip*>(clip.get()));
    // Must come before the clip is replaced, since dropping the last reference to a clip frees its
    // music.
    Halt();
    clip_ = std::move(clip);
    state_ = PlaybackState::Stopped;
    restPosition_ = 0;
}

void MixerAudioPlayer::Play() {
    if (!clip_ || state_ == PlaybackState::Playing) {
        return;
    }
    if (state_ == PlaybackState::Paused) {
        Mix_ResumeMusic();
    } else {
        if (state_ == PlaybackState::Ended) {
            restPosition_ = 0;
        }
        finished_ = false;
        if (Mix_FadeInMusicPos(Mixer()->Music(), 1, 0, restPosition_) != 0) {
            return; // the device refused; the clip stays where it is
        }
    }
    // Counting starts afresh on a resume too, so time spent paused is not added to the position.
    if (clock_) {
        clockStart_ = clock_->Now();
    }
    state_ = PlaybackState::Playing;
}

void MixerAudioPlayer::Pause() {
    if (state_ != PlaybackState::Playing) {
        return;
    }
    if (clock_) {
        restPosition_ = ClockPosition();
    }
    Mix_PauseMusic();
    state_ = PlaybackState::Paused;
}

void MixerAudioPlayer::Stop() {
    Halt();
    if (clip_) {
        state_ = PlaybackState::Stopped;
    }
    restPosition_ = 0;
}

void MixerAudioPlayer::Seek(double seconds) {
    if (!clip_) {
        return;
    }
    const double position = std::clamp(seconds, 0.0, clip_->Length());
    // The new position and the clock's present time are set as a pair; changing one alone would
    // make ClockPosition jump.
    restPosition_ = position;
    clockStart_ = clock_ ? clock_->Now() : 0;
    if (state_ == PlaybackState::Ended) {
        state_ = PlaybackState::Stopped;
    }
    if (state_ == PlaybackState::Playing || state_ == PlaybackState::Paused) {
        Mix_SetMusicPosition(position);
    }
}

double MixerAudioPlayer::ClockPosition() const {
    // Resting at 3.0 with the clock started at 10.0 and now at 12.5 gives 5.5, or 5.0 for a clip
    // that long.
    return std::min(restPosition_ + (clock_->Now() - clockStart_), clip_->Length());
}

double MixerAudioPlayer::Position() const {
    if (!clip_) {
        return 0;
    }
    switch (state_) {
    case PlaybackState::Ended:
        return clip_->Length();
    case PlaybackState::Stopped:
        return restPosition_;
    case PlaybackState::Paused:
        if (clock_) {
            return restPosition_;
        }
        break;
    case PlaybackState::Playing:
        if (clock_) {
            return ClockPosition();
        }
        break;
    }
    const double decoded = Mix_GetMusicPosition(Mixer()->Music());
    // A negative value means the decoder cannot tell its position.
    return decoded < 0 ? restPosition_ : std::min(decoded, clip_->Length());
}

double MixerAudioPlayer::Length() const {
    return clip_ ? clip_->Length() : 0;
}

void MixerAudioPlayer::SetVolume(float volume) {
    volume_ = std::clamp(volume, 0.f, 1.f);
    Mix_VolumeMusic(static_cast<int>(volume_ * MIX_MAX_VOLUME + 0.5f));
}

void MixerAudioPlayer::CheckEnd() {
    if (state_ != PlaybackState::Playing) {
        return;
    }
    // The exchange consumes the flag, so one finish is reported once.
    const bool ended = clock_ ? ClockPosition() >= clip_->Length() : finished_.exchange(false);
    if (!ended) {
        return;
    }
    if (clock_) {
        Halt(); // the device plays in real time, which may lag the simulated clock
    }
    // Set before the notification, so a listener calling Play finds Ended and starts again from 0.
    state_ = PlaybackState::Ended;
    ended_.Notify();
}

} // namespace platform::sdl
