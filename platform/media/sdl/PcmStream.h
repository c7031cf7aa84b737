#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace platform::sdl {

// Interleaved 16-bit samples at the device's rate and channel count, written by a decoder thread
// and mixed into the output by the audio thread. Holds at most its capacity; Write takes what
// fits, so a producer that runs ahead never blocks.
class PcmStream {
public:
    explicit PcmStream(size_t capacitySamples);

    // Appends up to count samples; returns how many were taken.
    size_t Write(const int16_t* samples, size_t count);
    void Clear();
    // A paused stream keeps what it holds and adds nothing to the output.
    void SetPaused(bool paused);
    size_t Buffered() const;

    // Audio thread: adds up to count buffered samples into out at volume (0 to 128).
    void MixInto(int16_t* out, size_t count, int volume);

private:
    mutable std::mutex mutex_;
    std::vector<int16_t> ring_;
    size_t read_ = 0;
    size_t size_ = 0;
    bool paused_ = false;
};

} // namespace platform::sdl
