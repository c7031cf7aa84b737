#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace platform {

// A sound file that has been read and checked, ready for the player. Made by AudioService::Load.
class AudioClip {
public:
    virtual ~AudioClip() = default;
    virtual double Length() const = 0; // seconds
    virtual const std::filesystem::path& File() const = 0;
};
using AudioClipPtr = std::shared_ptr<AudioClip>;

// A clip being read. It is done at the input phase of a later frame, on the main thread, with
// either a clip or the reason the file is not playable.
class AudioLoad {
public:
    bool Done() const { return done_; }
    bool Failed() const { return done_ && !clip_; }
    const AudioClipPtr& Clip() const { return clip_; }
    const std::string& Error() const { return error_; }
    const std::filesystem::path& File() const { return file_; }

    // For the service that runs the load.
    explicit AudioLoad(std::filesystem::path file) : file_(std::move(file)) {}
    void Finish(AudioClipPtr clip, std::string error) {
        clip_ = std::move(clip);
        error_ = std::move(error);
        done_ = true;
    }

private:
    std::filesystem::path file_;
    AudioClipPtr clip_;
    std::string error_;
    bool done_ = false;
};

} // namespace platform
