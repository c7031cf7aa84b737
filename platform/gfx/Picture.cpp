/*
 * Owns the pixel memory behind a picture: allocates it, fills it and copies new frames into it.
 * Both public constructors go through the NoFill one, which checks the size, allocates and draws
 * an id, and then zero or copy the bytes. SwapPixels raises the version itself, while after Set or
 * Fill the caller has to call MarkChanged() for a new upload.
 */
#include "platform/gfx/Picture.h"

#include "platform/core/Failure.h"

#include <atomic>
#include <cassert>
#include <cstring>
#include <string>

namespace platform {

namespace {

uint64_t NextPictureId() {
    // Counting starts at 1, so no picture gets 0. Relaxed order is enough because only uniqueness
    // across threads matters.
    static std::atomic<uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

size_t ByteCount(int width, int height) {
    // Negative sides must be caught before the casts, which would turn them into huge values; zero
    // passes and gives an empty buffer.
    if (width < 0 || height < 0) {
        throw Failure("Picture: invalid size " + std::to_string(width) + " x " + std::to_string(height));
    }
    return size_t(width) * size_t(height) * 4;
}

} // namespace

Picture::Picture(int width, int height, NoFill)
    : width_(width), height_(height), size_(ByteCount(width, height)),
      pixels_(std::make_unique_for_overwrite<uint8_t[]>(size_)), id_(NextPictureId()) {}

Picture::Picture(int width, int height) : Picture(width, height, NoFill{}) {
    std::memset(pixels_.get(), 0, size_);
}

Picture::Picture(int width, int height, std::span<const uint8_t> pixels) : Picture(width, height, NoFill{}) {
    if (pixels.size() != size_) {
        throw Failure("Picture: " + std::to_string(pixels.size()) + " bytes do not make a " +
                      std::to_string(width) + " x " + std::to_string(height) + " RGBA picture");
    }
    std::memcpy(pixels_.get(), pixels.data(), size_);
}

std::shared_ptr<Picture> Picture::Uninitialized(int width, int height) {
    // The NoFill constructor is private, so std::make_shared could not reach it.
    return std::shared_ptr<Picture>(new Picture(width, height, NoFill{}));
}

void Picture::SwapPixels(std::vector<uint8_t>& pixels) {
    if (pixels.size() != size_) {
        throw Failure("Picture: " + std::to_string(pixels.size()) + " bytes do not make a " +
                      std::to_string(width_) + " x " + std::to_string(height_) + " RGBA picture");
    }
    // Copies despite the name: the caller's vector keeps its contents, and the picture's buffer
    // address stays the same.
    std::memcpy(pixels_.get(), pixels.data(), size_);
    MarkChanged();
}

Rgba8 Picture::At(int x, int y) const {
    assert(x >= 0 && y >= 0 && x < width_ && y < height_);
    const uint8_t* p = RowData(y) + size_t(x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

void Picture::Set(int x, int y, Rgba8 value) {
    assert(x >= 0 && y >= 0 && x < width_ && y < height_);
    uint8_t* p = RowData(y) + size_t(x) * 4;
    p[0] = value.R;
    p[1] = value.G;
    p[2] = value.B;
    p[3] = value.A;
}

void Picture::Fill(Rgba8 value) {
    for (size_t i = 0; i < size_; i += 4) {
        pixels_[i] = value.R;
        pixels_[i + 1] = value.G;
        pixels_[i + 2] = value.B;
        pixels_[i + 3] = value.A;
    }
}

} // namespace platform
