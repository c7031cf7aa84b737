#include "platform/gfx/PictureDecoder.h"

#include "platform/core/Failure.h"
#include "platform/gfx/sdl/SdlSupport.h"

#include <SDL.h>
#include <SDL_image.h>
#include <webp/decode.h>

#include <cstring>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>

namespace platform {

namespace {

// Pictures larger than this are refused before any pixel memory is taken (256 MiB of RGBA).
constexpr int64_t MaxPixels = int64_t(1) << 26;
constexpr int MaxSide = 32768;

uint32_t ReadBigEndian32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

[[noreturn]] void Fail(PictureFormat format, const std::string& reason) {
    throw Failure(std::string("Picture decoding failed (") + PictureFormatName(format) + "): " + reason);
}

void CheckSize(PictureFormat format, int width, int height) {
    if (width <= 0 || height <= 0) {
        Fail(format, "invalid size " + std::to_string(width) + " x " + std::to_string(height));
    }
    if (width > MaxSide || height > MaxSide || int64_t(width) * height > MaxPixels) {
        Fail(format, "picture too large (" + std::to_string(width) + " x " + std::to_string(height) + ")");
    }
}

PictureDecoder::Size PngSize(std::span<const uint8_t> b) {
    if (b.size() < 24 || std::memcmp(b.data() + 12, "IHDR", 4) != 0) {
        Fail(PictureFormat::Png, "missing IHDR header");
    }
    uint32_t w = ReadBigEndian32(b.data() + 16);
    uint32_t h = ReadBigEndian32(b.data() + 20);
    if (w > uint32_t(INT32_MAX) || h > uint32_t(INT32_MAX)) {
        Fail(PictureFormat::Png, "invalid size in IHDR");
    }
    return {int(w), int(h)};
}

PictureDecoder::Size JpegSize(std::span<const uint8_t> b) {
    size_t i = 2;
    while (i + 4 <= b.size()) {
        if (b[i] != 0xFF) {
            Fail(PictureFormat::Jpeg, "corrupt marker structure");
        }
        uint8_t marker = b[i + 1];
        if (marker == 0xFF) { // fill byte
            ++i;
            continue;
        }
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            i += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA) {
            break; // end of image or start of scan before any frame header
        }
        size_t length = (size_t(b[i + 2]) << 8) | b[i + 3];
        if (length < 2) {
            Fail(PictureFormat::Jpeg, "corrupt segment length");
        }
        bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (i + 9 > b.size()) {
                break;
            }
            int h = (int(b[i + 5]) << 8) | b[i + 6];
            int w = (int(b[i + 7]) << 8) | b[i + 8];
            return {w, h};
        }
        i += 2 + length;
    }
    Fail(PictureFormat::Jpeg, "no frame header (truncated or corrupt data)");
}

PictureDecoder::Size WebpSize(std::span<const uint8_t> b) {
    int w = 0, h = 0;
    if (!WebPGetInfo(b.data(), b.size(), &w, &h)) {
        Fail(PictureFormat::Webp, "invalid or truncated WebP header");
    }
    return {w, h};
}

using sdl::SurfacePtr;

MutablePicturePtr FromSurface(SDL_Surface* surface, PictureFormat format) {
    CheckSize(format, surface->w, surface->h);
    const int w = surface->w, h = surface->h;
    std::vector<uint8_t> pixels(size_t(w) * size_t(h) * 4);
    // Colour keys (tRNS of true-colour PNGs) and palettes go through SDL's conversion.
    const Uint32 fmt = SDL_HasColorKey(surface) ? Uint32(SDL_PIXELFORMAT_UNKNOWN) : surface->format->format;
    if (SDL_MUSTLOCK(surface)) {
        SDL_LockSurface(surface);
    }
    if (fmt == SDL_PIXELFORMAT_RGBA32 && surface->format->palette == nullptr) {
        for (int y = 0; y < h; ++y) {
            std::memcpy(pixels.data() + size_t(y) * w * 4,
                        static_cast<const uint8_t*>(surface->pixels) + size_t(y) * surface->pitch,
                        size_t(w) * 4);
        }
    } else if (fmt == SDL_PIXELFORMAT_RGB24) {
        for (int y = 0; y < h; ++y) {
            const uint8_t* src = static_cast<const uint8_t*>(surface->pixels) + size_t(y) * surface->pitch;
            uint8_t* dst = pixels.data() + size_t(y) * w * 4;
            for (int x = 0; x < w; ++x) {
                dst[0] = src[0];
                dst[1] = src[1];
                dst[2] = src[2];
                dst[3] = 255;
                src += 3;
                dst += 4;
            }
        }
    } else {
        if (SDL_MUSTLOCK(surface)) {
            SDL_UnlockSurface(surface);
        }
        SurfacePtr converted(SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0));
        if (!converted) {
            Fail(format, std::string("pixel conversion failed: ") + SDL_GetError());
        }
        for (int y = 0; y < h; ++y) {
            std::memcpy(pixels.data() + size_t(y) * w * 4,
                        static_cast<const uint8_t*>(converted->pixels) + size_t(y) * converted->pitch,
                        size_t(w) * 4);
        }
        return std::make_shared<Picture>(w, h, std::move(pixels));
    }
    if (SDL_MUSTLOCK(surface)) {
        SDL_UnlockSurface(surface);
    }
    return std::make_shared<Picture>(w, h, std::move(pixels));
}

MutablePicturePtr DecodeWithSdlImage(std::span<const uint8_t> bytes, PictureFormat format) {
    sdl::EnsureImageLibrary();
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
    if (!rw) {
        Fail(format, std::string("cannot read the data: ") + SDL_GetError());
    }
    SDL_ClearError();
    SurfacePtr surface(format == PictureFormat::Png ? IMG_LoadPNG_RW(rw) : IMG_LoadJPG_RW(rw));
    SDL_RWclose(rw);
    if (!surface) {
        std::string error = SDL_GetError();
        Fail(format, error.empty() ? "corrupt data" : error);
    }
    return FromSurface(surface.get(), format);
}

MutablePicturePtr DecodeWebp(std::span<const uint8_t> bytes) {
    auto size = WebpSize(bytes);
    CheckSize(PictureFormat::Webp, size.Width, size.Height);
    std::vector<uint8_t> pixels(size_t(size.Width) * size_t(size.Height) * 4);
    if (!WebPDecodeRGBAInto(bytes.data(), bytes.size(), pixels.data(), pixels.size(), size.Width * 4)) {
        Fail(PictureFormat::Webp, "corrupt or truncated data");
    }
    return std::make_shared<Picture>(size.Width, size.Height, std::move(pixels));
}

} // namespace

const char* PictureFormatName(PictureFormat format) {
    switch (format) {
    case PictureFormat::Png:
        return "PNG";
    case PictureFormat::Jpeg:
        return "JPEG";
    case PictureFormat::Webp:
        return "WebP";
    case PictureFormat::Unknown:
        break;
    }
    return "unknown format";
}

PictureFormat PictureDecoder::Detect(std::span<const uint8_t> b) {
    static const uint8_t png[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (b.size() >= 8 && std::memcmp(b.data(), png, 8) == 0) {
        return PictureFormat::Png;
    }
    if (b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) {
        return PictureFormat::Jpeg;
    }
    if (b.size() >= 12 && std::memcmp(b.data(), "RIFF", 4) == 0 &&
        std::memcmp(b.data() + 8, "WEBP", 4) == 0) {
        return PictureFormat::Webp;
    }
    return PictureFormat::Unknown;
}

PictureDecoder::Size PictureDecoder::ReadSize(std::span<const uint8_t> bytes) {
    switch (Detect(bytes)) {
    case PictureFormat::Png:
        return PngSize(bytes);
    case PictureFormat::Jpeg:
        return JpegSize(bytes);
    case PictureFormat::Webp:
        return WebpSize(bytes);
    case PictureFormat::Unknown:
        break;
    }
    if (bytes.empty()) {
        Fail(PictureFormat::Unknown, "no data");
    }
    Fail(PictureFormat::Unknown, "the data is not a PNG, JPEG or WebP picture");
}

MutablePicturePtr PictureDecoder::Decode(std::span<const uint8_t> bytes) {
    if (bytes.size() > size_t(INT32_MAX)) {
        Fail(Detect(bytes), "data too large");
    }
    const PictureFormat format = Detect(bytes);
    // The header check refuses absurd sizes before the decoder allocates for them.
    if (format == PictureFormat::Jpeg) {
        // libjpeg skips stray bytes between segments that the quick scan stops at; only a size
        // the scan did find is checked here, the decoder judges the rest.
        std::optional<Size> size;
        try {
            size = JpegSize(bytes);
        } catch (const Failure&) {
        }
        if (size) {
            CheckSize(format, size->Width, size->Height);
        }
    } else {
        const Size size = ReadSize(bytes);
        CheckSize(format, size.Width, size.Height);
    }
    if (format == PictureFormat::Webp) {
        return DecodeWebp(bytes);
    }
    return DecodeWithSdlImage(bytes, format);
}

MutablePicturePtr PictureDecoder::Decode(std::string_view bytes) {
    return Decode(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

MutablePicturePtr PictureDecoder::DecodeFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        throw Failure("Picture decoding failed: cannot open " + path.string());
    }
    const std::streamoff length = in.tellg();
    std::vector<uint8_t> bytes(length > 0 ? size_t(length) : 0);
    in.seekg(0);
    if (length < 0 || !in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()))) {
        throw Failure("Picture decoding failed: cannot read " + path.string());
    }
    try {
        return Decode(bytes);
    } catch (const Failure& e) {
        throw Failure(std::string(e.what()) + " [" + path.string() + "]");
    }
}

} // namespace platform
