#pragma once

#include "platform/core/CallbackList.h"
#include "platform/gfx/Picture.h"

#include <filesystem>
#include <functional>
#include <string>

namespace platform {

enum class VideoState {
    Empty,     // nothing asked for
    Preparing, // the file is being opened and its first frame decoded
    Prepared,  // the first frame is in Picture(); Play may start
    Failed,    // the file does not decode; Error() says why
};

// A video file decoded on a worker thread; its frames replace Picture()'s pixels at the video's
// rate on the frame loop's clock (picture frames on the main thread, at the start of a frame), and
// its sound plays on the audio device. Main thread only.
class VideoPlayer {
public:
    virtual ~VideoPlayer() = default;

    // Starts opening a file (replacing what was there); Prepared or Failed follows in a later frame.
    virtual void Prepare(const std::filesystem::path& file) = 0;
    virtual VideoState State() const = 0;
    bool IsPrepared() const { return State() == VideoState::Prepared; }
    virtual const std::string& Error() const = 0;

    // Plays from where it stands (from the start after the end); asked before Prepared, it starts
    // then.
    virtual void Play() = 0;
    virtual void Pause() = 0;
    virtual bool IsPlaying() const = 0;

    // The picture's size in pixels (0 before Prepared).
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual double Length() const = 0;   // seconds; 0 when the file does not say
    virtual double Position() const = 0; // seconds
    // The video picture, made when prepared and changed in place with every frame.
    virtual const PicturePtr& Picture() const = 0;

    [[nodiscard]] CallbackSubscription OnPrepared(std::function<void()> callback) {
        return prepared_.Add(std::move(callback));
    }
    // After each new frame in Picture() (mark the raw image that shows it for drawing).
    [[nodiscard]] CallbackSubscription OnFrame(std::function<void()> callback) {
        return frame_.Add(std::move(callback));
    }
    // When playing reaches the end of the video; it then stands paused at the end.
    [[nodiscard]] CallbackSubscription OnEnded(std::function<void()> callback) {
        return ended_.Add(std::move(callback));
    }

protected:
    CallbackList<void()> prepared_;
    CallbackList<void()> frame_;
    CallbackList<void()> ended_;
};

} // namespace platform
