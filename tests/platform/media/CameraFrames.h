#pragma once

#include "platform/gfx/Picture.h"
#include "platform/gfx/PictureDecoder.h"
#include "platform/gfx/PictureEncoder.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <span>

namespace media_test {

// A camera-sized frame: white, with the picture of a code pasted in the middle.
inline platform::Picture FrameWith(const std::filesystem::path& code, int width = 1280, int height = 720) {
    platform::Picture frame(width, height);
    frame.Fill({255, 255, 255, 255});
    if (code.empty()) {
        return frame;
    }
    auto picture = platform::PictureDecoder::DecodeFile(code);
    const int left = std::max(0, (width - picture->Width()) / 2);
    const int top = std::max(0, (height - picture->Height()) / 2);
    for (int y = 0; y < std::min(picture->Height(), height); ++y) {
        for (int x = 0; x < std::min(picture->Width(), width); ++x) {
            auto pixel = picture->At(x, y);
            pixel.A = 255;
            frame.Set(left + x, top + y, pixel);
        }
    }
    return frame;
}

// Mean difference per colour channel between two RGBA pixel runs of one size.
inline double MeanDifference(std::span<const uint8_t> a, std::span<const uint8_t> b) {
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        if (i % 4 != 3) {
            sum += std::abs(int(a[i]) - int(b[i]));
        }
    }
    return sum / double(a.size() / 4 * 3);
}

inline void WriteFrame(const std::filesystem::path& png, const std::filesystem::path& code) {
    platform::PictureEncoder::SavePng(FrameWith(code), png);
}

} // namespace media_test
