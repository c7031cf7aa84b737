/*
 * Passes samples between threads through a ring under one mutex: read_ marks the oldest sample and
 * size_ the fill, so writing starts at read_ + size_, wrapped.
 */
#include "platform/media/sdl/PcmStream.h"

#include <algorithm>
#include <limits>

namespace platform::sdl {

// At least one slot, because Write takes a remainder by the ring's size.
PcmStream::PcmStream(size_t capacitySamples) : ring_(std::max<size_t>(capacitySamples, 1)) {}

size_t PcmStream::Write(const int16_t* samples, size_t count) {
    std::lock_guard lock(mutex_);
    const size_t taken = std::min(count, ring_.size() - size_);
    size_t write = (read_ + size_) % ring_.size();
    for (size_t i = 0; i < taken; ++i) {
        ring_[write] = samples[i];
        write = write + 1 == ring_.size() ? 0 : write + 1;
    }
    size_ += taken;
    return taken;
}

void PcmStream::Clear() {
    std::lock_guard lock(mutex_);
    read_ = 0;
    size_ = 0;
}

void PcmStream::SetPaused(bool paused) {
    std::lock_guard lock(mutex_);
    paused_ = paused;
}

size_t PcmStream::Buffered() const {
    std::lock_guard lock(mutex_);
    return size_;
}

void PcmStream::MixInto(int16_t* out, size_t count, int volume) {
    std::lock_guard lock(mutex_);
    if (paused_) {
        return;
    }
    const size_t taken = std::min(count, size_);
    for (size_t i = 0; i < taken; ++i) {
        // Volume 128 leaves a sample unchanged and 64 halves it: 10000 at 64 adds 5000. The sum is
        // made in int, so 30000 + 5000 is clamped to 32767 instead of wrapping.
        const int mixed = out[i] + ring_[read_] * volume / 128;
        out[i] = static_cast<int16_t>(
            std::clamp<int>(mixed, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
        read_ = read_ + 1 == ring_.size() ? 0 : read_ + 1;
    }
    size_ -= taken;
}

} // namespace platform::sdl
