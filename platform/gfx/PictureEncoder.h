#pragma once

#include "platform/gfx/Picture.h"
#include "platform/gfx/PictureDecoder.h"

#include <cstdint>
#include <filesystem>
#include <vector>

namespace platform {

// Encodes pictures: PNG through libpng, JPEG through libjpeg (over white, as it has no alpha),
// WebP through libwebp. Used for screenshots,
// generated test media and tools. Thread-safe; failures throw platform::Failure.
class PictureEncoder {
public:
    // quality 0..100 applies to JPEG and lossy WebP; PNG ignores it.
    static std::vector<uint8_t> Encode(const Picture& picture, PictureFormat format, int quality = 90);

    // Encodes and writes the file (parent folders must exist).
    static void Save(const Picture& picture, const std::filesystem::path& path, PictureFormat format,
                     int quality = 90);
    static void SavePng(const Picture& picture, const std::filesystem::path& path) {
        Save(picture, path, PictureFormat::Png);
    }
};

} // namespace platform
