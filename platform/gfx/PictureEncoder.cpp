#include "platform/gfx/PictureEncoder.h"

#include "platform/core/Failure.h"
#include "platform/gfx/sdl/SdlSupport.h"

#include <SDL_image.h>
#include <webp/encode.h>

#include <algorithm>
#include <fstream>
#include <string>

namespace platform {

namespace {

[[noreturn]] void Fail(PictureFormat format, const std::string& reason) {
    throw Failure(std::string("Picture encoding failed (") + PictureFormatName(format) + "): " + reason);
}

std::vector<uint8_t> EncodeWithSdlImage(const Picture& picture, PictureFormat format, int quality) {
    sdl::EnsureImageLibrary();
    auto surface = sdl::ViewAsSurface(picture);
    std::vector<uint8_t> out;
    SDL_RWops* rw = sdl::VectorWriter(out);
    int result = format == PictureFormat::Png
                     ? IMG_SavePNG_RW(surface.get(), rw, 0)
                     : IMG_SaveJPG_RW(surface.get(), rw, 0, std::clamp(quality, 0, 100));
    SDL_RWclose(rw);
    if (result != 0) {
        Fail(format, SDL_GetError());
    }
    return out;
}

std::vector<uint8_t> EncodeWebp(const Picture& picture, int quality) {
    uint8_t* data = nullptr;
    size_t size = WebPEncodeRGBA(picture.Pixels().data(), picture.Width(), picture.Height(),
                                 picture.Width() * 4, float(std::clamp(quality, 0, 100)), &data);
    if (size == 0 || data == nullptr) {
        WebPFree(data);
        Fail(PictureFormat::Webp, "the encoder refused the picture");
    }
    std::vector<uint8_t> out(data, data + size);
    WebPFree(data);
    return out;
}

} // namespace

std::vector<uint8_t> PictureEncoder::Encode(const Picture& picture, PictureFormat format, int quality) {
    if (picture.Empty()) {
        Fail(format, "empty picture");
    }
    switch (format) {
    case PictureFormat::Png:
    case PictureFormat::Jpeg:
        return EncodeWithSdlImage(picture, format, quality);
    case PictureFormat::Webp:
        return EncodeWebp(picture, quality);
    case PictureFormat::Unknown:
        break;
    }
    Fail(format, "no encoder for this format");
}

void PictureEncoder::Save(const Picture& picture, const std::filesystem::path& path, PictureFormat format,
                          int quality) {
    auto bytes = Encode(picture, format, quality);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    out.close();
    if (!out) {
        throw Failure("Cannot write the picture file " + path.string());
    }
}

} // namespace platform
