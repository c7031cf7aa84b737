/*
 * Opens the process's audio device and mixes video sound into its output after the music. Owners
 * hold the streams through shared pointers while the device keeps weak ones, so letting go of a
 * stream ends its mixing. PostMix runs on the audio thread; it shares the stream list under
 * streamsMutex_ and the start measurement through two atomics.
 */
#include "platform/media/sdl/MixerDevice.h"

#include "platform/core/Failure.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cassert>
#include <string>

namespace platform::sdl {

namespace {

constexpr int WantedRate = 48000;
constexpr int BufferSamples = 1024; // about 21 ms: the start latency and the video sound's lag

std::atomic<bool> deviceOpen = false; // SDL_mixer keeps one device per process

} // namespace

MixerDevice::MixerDevice(MediaTiming timing) {
    // Claims the device in one atomic step. The destructor does not run when a constructor throws,
    // so each failure below undoes the earlier steps in reverse and releases the claim.
    if (deviceOpen.exchange(true)) {
        throw Failure("the audio device is already open");
    }
    if (timing == MediaTiming::Simulated) {
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    } else {
        SDL_ResetHint(SDL_HINT_AUDIODRIVER); // the environment's SDL_AUDIODRIVER still counts
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        deviceOpen = false;
        throw Failure(std::string("no audio device: ") + SDL_GetError());
    }
    if ((Mix_Init(MIX_INIT_MP3) & MIX_INIT_MP3) == 0) {
        // Copied before the clean-up calls, which may replace SDL's error text.
        std::string reason = Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        deviceOpen = false;
        throw Failure("no MP3 decoder: " + reason);
    }
    if (Mix_OpenAudioDevice(WantedRate, AUDIO_S16SYS, 2, BufferSamples, nullptr,
                            SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE) != 0) {
        std::string reason = Mix_GetError();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        deviceOpen = false;
        throw Failure("no audio device: " + reason);
    }
    Uint16 format = 0;
    // The device may have chosen another rate or channel count than asked for, so the actual ones
    // are read back.
    Mix_QuerySpec(&rate_, &format, &channels_);
    assert(format == AUDIO_S16SYS);
    Mix_SetPostMix(&MixerDevice::PostMix, this);
}

MixerDevice::~MixerDevice() {
    // Unhooked first, so the audio thread no longer calls into this object while it is taken down.
    Mix_SetPostMix(nullptr, nullptr);
    Mix_HaltMusic();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    deviceOpen = false;
}

const char* MixerDevice::DriverName() const {
    const char* name = SDL_GetCurrentAudioDriver();
    return name ? name : "";
}

std::shared_ptr<PcmStream> MixerDevice::AddStream(double seconds) {
    // Rounds down to whole sample frames before multiplying by the channels: 0.5 s at 48000 Hz
    // stereo is 24000 frames, or 48000 samples.
    auto stream = std::make_shared<PcmStream>(static_cast<size_t>(seconds * rate_) * channels_);
    std::lock_guard lock(streamsMutex_);
    std::erase_if(streams_, [](const auto& weak) { return weak.expired(); });
    streams_.push_back(stream);
    return stream;
}

void MixerDevice::WatchForStart() {
    // Cleared before watching begins; the other way round could erase a time the audio thread had
    // just stored.
    startTicks_ = 0;
    watching_ = true;
}

std::optional<std::chrono::steady_clock::time_point> MixerDevice::StartTime() const {
    const int64_t ticks = startTicks_;
    if (ticks == 0) {
        return std::nullopt;
    }
    return std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(ticks));
}

void MixerDevice::PostMix(void* self, uint8_t* stream, int length) {
    auto& device = *static_cast<MixerDevice*>(self);
    {
        std::lock_guard lock(device.streamsMutex_);
        for (const auto& weak : device.streams_) {
            if (auto pcm = weak.lock()) {
                // length is in bytes and a sample takes two, so 4096 bytes are 2048 samples over
                // all channels.
                pcm->MixInto(reinterpret_cast<int16_t*>(stream), static_cast<size_t>(length) / 2,
                             MIX_MAX_VOLUME);
            }
        }
    }
    // Runs under the mixer's lock, so the music's state cannot change while it is read.
    if (device.watching_ && Mix_PlayingMusic() && !Mix_PausedMusic()) {
        device.startTicks_ = std::chrono::steady_clock::now().time_since_epoch().count();
        device.watching_ = false;
    }
}

} // namespace platform::sdl
