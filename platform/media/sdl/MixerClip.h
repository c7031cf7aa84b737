#pragma once

// Internal to platform/media: a clip as SDL_mixer music.

#include "platform/media/AudioClip.h"
#include "platform/media/sdl/MixerDevice.h"

#include <memory>

struct _Mix_Music;

namespace platform::sdl {

class MixerClip final : public AudioClip {
public:
    // Reads and checks an MP3 file (any thread). Throws platform::Failure with the reason when the
    // file is missing or does not decode as MPEG audio.
    MixerClip(std::shared_ptr<MixerDevice> device, std::filesystem::path file);
    ~MixerClip() override;
    MixerClip(const MixerClip&) = delete;
    MixerClip& operator=(const MixerClip&) = delete;

    double Length() const override { return length_; }
    const std::filesystem::path& File() const override { return file_; }
    _Mix_Music* Music() const { return music_; }

private:
    std::shared_ptr<MixerDevice> device_; // SDL_mixer must outlive its music
    std::filesystem::path file_;
    _Mix_Music* music_ = nullptr;
    double length_ = 0;
};

} // namespace platform::sdl
