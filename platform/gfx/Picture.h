#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace platform {

// One pixel of a picture: straight (not premultiplied) alpha, 8 bits per channel.
struct Rgba8 {
    uint8_t R = 0, G = 0, B = 0, A = 0;
    bool operator==(const Rgba8&) const = default;
};

// A decoded picture in memory: RGBA8 pixels, rows from top to bottom, Width() * 4 bytes per row.
// Pictures travel as PicturePtr (shared, immutable once handed out), so a loader can decode on a
// worker thread and pass the result to the main thread; the renderer keeps one texture per picture.
// A picture that is changed in place (a raw image, a camera frame) calls MarkChanged() so the
// renderer uploads it again.
class Picture {
public:
    // A width × height picture of transparent black. Sizes below 0 throw platform::Failure.
    Picture(int width, int height);
    // Copies width * height * 4 bytes of RGBA8 pixels; a size mismatch throws platform::Failure.
    Picture(int width, int height, std::span<const uint8_t> pixels);
    // A picture whose pixels are left as they are in memory, for a decoder that writes every
    // one of them: the buffer it fills is the one the renderer uploads.
    static std::shared_ptr<Picture> Uninitialized(int width, int height);

    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Empty() const { return width_ == 0 || height_ == 0; }

    std::span<const uint8_t> Pixels() const { return {pixels_.get(), size_}; }
    std::span<uint8_t> MutablePixels() { return {pixels_.get(), size_}; }
    uint8_t* RowData(int y) { return pixels_.get() + size_t(y) * size_t(width_) * 4; }
    const uint8_t* RowData(int y) const { return pixels_.get() + size_t(y) * size_t(width_) * 4; }

    // Pixel access with bounds checked by assertion.
    Rgba8 At(int x, int y) const;
    void Set(int x, int y, Rgba8 value);
    void Fill(Rgba8 value);
    // Takes the pixels of a buffer of the same size (a new video or camera frame) and marks the
    // picture changed; the caller keeps the buffer to fill next. A size mismatch throws
    // platform::Failure.
    void SwapPixels(std::vector<uint8_t>& pixels);

    // Process-unique identity of this picture (never reused), the key of the texture cache.
    uint64_t Id() const { return id_; }
    // Grows on every MarkChanged(); the renderer re-uploads a texture whose version is older.
    uint64_t Version() const { return version_; }
    void MarkChanged() { ++version_; }

private:
    struct NoFill {};
    Picture(int width, int height, NoFill);

    int width_ = 0;
    int height_ = 0;
    size_t size_ = 0;
    std::unique_ptr<uint8_t[]> pixels_;
    uint64_t id_ = 0;
    uint64_t version_ = 0;
};

using PicturePtr = std::shared_ptr<const Picture>;
using MutablePicturePtr = std::shared_ptr<Picture>;

} // namespace platform
