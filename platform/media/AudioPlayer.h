#pragma once

#include "platform/core/CallbackList.h"
#include "platform/media/AudioClip.h"

#include <functional>

namespace platform {

enum class PlaybackState {
    Stopped, // at the start or where Seek put it
    Playing,
    Paused,
    Ended, // played to the end; the position stays at the length
};

// The application's one audio output for clips. Main thread only.
class AudioPlayer {
public:
    virtual ~AudioPlayer() = default;

    // Stops what plays and takes the clip (none clears it); the position goes to 0.
    virtual void SetClip(AudioClipPtr clip) = 0;
    virtual const AudioClipPtr& Clip() const = 0;

    // Plays from the position; after the end, from the start. Nothing happens without a clip.
    virtual void Play() = 0;
    virtual void Pause() = 0;
    // Stops and goes back to the start.
    virtual void Stop() = 0;
    // Moves to seconds (clamped to the clip); a playing clip goes on playing from there.
    virtual void Seek(double seconds) = 0;

    virtual double Position() const = 0; // seconds
    virtual double Length() const = 0;   // seconds; 0 without a clip
    virtual PlaybackState State() const = 0;
    bool IsPlaying() const { return State() == PlaybackState::Playing; }

    virtual float Volume() const = 0;
    virtual void SetVolume(float volume) = 0; // 0 to 1, clamped

    // Told on the main thread, at the input phase of the frame after a clip played to its end
    // (not after Stop or SetClip).
    [[nodiscard]] CallbackSubscription OnEnded(std::function<void()> callback) {
        return ended_.Add(std::move(callback));
    }

protected:
    CallbackList<void()> ended_;
};

} // namespace platform
