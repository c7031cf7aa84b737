#pragma once

// Internal to platform/media: camera frames as RGBA.

#include "platform/media/ffmpeg/FfmpegSupport.h"

#include <cstdint>
#include <span>
#include <vector>

namespace platform::ff {

enum class CameraPixelFormat { Yuyv, Mjpeg };

// Turns a camera's captured frames (packed YUYV 4:2:2, or motion-JPEG pictures, which often lack
// their Huffman tables) into RGBA of the camera's size. One per capture thread.
class CameraPixels {
public:
    CameraPixels(CameraPixelFormat format, int width, int height);

    // Writes width * height * 4 bytes to rgba. A short or broken frame throws platform::Failure.
    void ToRgba(std::span<const uint8_t> frame, std::vector<uint8_t>& rgba);

private:
    CameraPixelFormat format_;
    int width_;
    int height_;
    CodecPtr jpeg_;
    FramePtr decoded_;
    PacketPtr packet_;
    std::vector<uint8_t> padded_;
    RgbaConverter converter_;
};

} // namespace platform::ff
