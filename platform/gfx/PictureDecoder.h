#pragma once

#include "platform/gfx/Picture.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

namespace platform {

enum class PictureFormat { Unknown, Png, Jpeg, Webp };

const char* PictureFormatName(PictureFormat format);

// Decodes PNG (libpng), JPEG (libjpeg-turbo) and WebP (libwebp) into RGBA8 pictures; each decoder
// writes straight into the picture's own buffer, the one the renderer uploads.
// The format is told from the content, never from a file name. Every function is safe to call
// from several threads at once. Corrupt, truncated or unknown data throws platform::Failure with
// a message that names the format and the reason; it never crashes.
class PictureDecoder {
public:
    // The format of the data by its signature bytes; Unknown when none matches.
    static PictureFormat Detect(std::span<const uint8_t> bytes);

    // Decodes a whole picture.
    static MutablePicturePtr Decode(std::span<const uint8_t> bytes);
    static MutablePicturePtr Decode(std::string_view bytes);

    // Reads and decodes a file; an unreadable file throws platform::Failure naming the path.
    static MutablePicturePtr DecodeFile(const std::filesystem::path& path);

    // Width and height without decoding the pixels (headers only); throws like Decode.
    struct Size {
        int Width = 0;
        int Height = 0;
    };
    static Size ReadSize(std::span<const uint8_t> bytes);
};

} // namespace platform
