#include "platform/media/sdl/MixerClip.h"

#include "platform/core/Failure.h"
#include "platform/media/AudioProbe.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <system_error>

namespace platform::sdl {

namespace {

// Enough MPEG frames (about a second) to tell audio from other data without decoding it all.
constexpr long ProbeFrames = 40;

struct ThreadCleanup {
    ~ThreadCleanup() { SDL_TLSCleanup(); }
};

} // namespace

MixerClip::MixerClip(std::shared_ptr<MixerDevice> device, std::filesystem::path file)
    : device_(std::move(device)), file_(std::move(file)) {
    thread_local ThreadCleanup cleanup; // SDL's error text of loader threads
    std::error_code error;
    if (!std::filesystem::is_regular_file(file_, error)) {
        throw Failure("no such file: " + file_.string());
    }
    // SDL_mixer opens nearly anything that starts like MPEG audio; the probe decodes the start.
    AudioProbeResult probe = AudioProbe::ProbeMp3File(file_, ProbeFrames);
    if (!probe.Ok) {
        throw Failure(file_.string() + ": " + probe.Error);
    }
    SDL_RWops* rw = SDL_RWFromFile(file_.c_str(), "rb");
    if (!rw) {
        throw Failure(file_.string() + ": " + SDL_GetError());
    }
    music_ = Mix_LoadMUSType_RW(rw, MUS_MP3, 1);
    if (!music_) {
        throw Failure(file_.string() + ": " + Mix_GetError());
    }
    length_ = Mix_MusicDuration(music_);
    if (length_ <= 0) {
        Mix_FreeMusic(music_);
        music_ = nullptr;
        throw Failure(file_.string() + ": no length");
    }
}

MixerClip::~MixerClip() {
    if (music_) {
        Mix_FreeMusic(music_);
    }
}

} // namespace platform::sdl
