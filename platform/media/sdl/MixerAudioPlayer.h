#pragma once

// Internal to platform/media: the audio output on SDL_mixer's music.

#include "platform/core/FrameLoop.h"
#include "platform/media/AudioPlayer.h"
#include "platform/media/sdl/MixerDevice.h"

#include <atomic>
#include <memory>

namespace platform {
class RealClock;
}

namespace platform::sdl {

class MixerClip;

// With a clock, positions and the end follow that clock (the music still plays on the device);
// without one they come from the decoder.
class MixerAudioPlayer final : public AudioPlayer {
public:
    MixerAudioPlayer(std::shared_ptr<MixerDevice> device, FrameLoop& loop, const RealClock* clock);
    ~MixerAudioPlayer() override;

    void SetClip(AudioClipPtr clip) override;
    const AudioClipPtr& Clip() const override { return clip_; }
    void Play() override;
    void Pause() override;
    void Stop() override;
    void Seek(double seconds) override;
    double Position() const override;
    double Length() const override;
    PlaybackState State() const override { return state_; }
    float Volume() const override { return volume_; }
    void SetVolume(float volume) override;

private:
    static void MusicFinished();
    void Halt();
    void CheckEnd();
    double ClockPosition() const;
    MixerClip* Mixer() const;

    std::shared_ptr<MixerDevice> device_;
    const RealClock* clock_;
    AudioClipPtr clip_;
    PlaybackState state_ = PlaybackState::Stopped;
    float volume_ = 1;
    double restPosition_ = 0;            // while stopped or paused on the clock
    double clockStart_ = 0;              // the clock's time at position restPosition_ while playing
    std::atomic<bool> halting_ = false;  // read by the audio thread's finished hook
    std::atomic<bool> finished_ = false; // set by SDL_mixer when the music ends by itself
    FrameLoop::Subscription poll_;
};

} // namespace platform::sdl
