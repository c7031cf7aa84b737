/*
 * Encodes a picture as PNG, JPEG or WebP bytes and can write them to a file. Encode refuses empty
 * pictures, then picks the encoder by format; each one copies the library's output into a vector
 * it returns. Quality is clamped to 0..100 for JPEG and WebP and has no effect on PNG. Failures of
 * any library end as a platform::Failure.
 */
#include "platform/gfx/PictureEncoder.h"

#include "platform/core/Failure.h"
#include <png.h>
#include <webp/encode.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

// jpeglib.h needs FILE and size_t declared before it.
#include <jpeglib.h>

namespace platform {

namespace {

[[noreturn]] void Fail(PictureFormat format, const std::string& reason) {
    throw Failure(std::string("Picture encoding failed (") + PictureFormatName(format) + "): " + reason);
}

// libjpeg reports errors through a callback that must not return: it jumps back to the encoder.
struct JpegErrors {
    // Has to stay first, as Raise casts the manager's address to the whole struct.
    jpeg_error_mgr Manager;
    std::jmp_buf Back;
    char Message[JMSG_LENGTH_MAX] = {};
    static void Raise(j_common_ptr info) {
        auto* self = reinterpret_cast<JpegErrors*>(info->err);
        (*info->err->format_message)(info, self->Message);
        std::longjmp(self->Back, 1);
    }
};

std::vector<uint8_t> EncodeJpeg(const Picture& picture, int quality) {
    jpeg_compress_struct info{};
    JpegErrors errors{};
    info.err = jpeg_std_error(&errors.Manager);
    errors.Manager.error_exit = &JpegErrors::Raise;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // Made before setjmp, so a jump back does not skip its construction or destructor; it is
    // destroyed when Fail throws.
    std::vector<uint8_t> row(size_t(picture.Width()) * 3);
    // Set before the first libjpeg call because creating the compressor can already fail. The
    // zeroed info makes the destroy call harmless in that case.
    if (setjmp(errors.Back) != 0) {
        jpeg_destroy_compress(&info);
        std::free(buffer);
        Fail(PictureFormat::Jpeg, errors.Message);
    }
    jpeg_create_compress(&info);
    // libjpeg allocates the buffer with malloc and leaves it to the caller, hence the std::free on
    // both ways out.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(picture.Width());
    info.image_height = JDIMENSION(picture.Height());
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // Derives its settings from in_color_space, so that must be set first; the quality follows, or
    // the defaults would replace it.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, std::clamp(quality, 0, 100), TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // JPEG has no alpha: the pixels are laid over white, as a transparent picture looks on a page.
        const uint8_t* in = picture.RowData(int(info.next_scanline));
        for (int x = 0; x < picture.Width(); ++x) {
            const unsigned alpha = in[x * 4 + 3];
            for (int c = 0; c < 3; ++c) {
                // Adding 127 rounds to nearest. Black at alpha 128 gives (0 + 255 * 127 + 127) /
                // 255 = 127, and alpha 0 gives 255, whatever the colour was.
                row[size_t(x) * 3 + size_t(c)] =
                    uint8_t((in[x * 4 + c] * alpha + 255 * (255 - alpha) + 127) / 255);
            }
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    // Flushes the last bytes and sets buffer and size to their final values, so the copy must come
    // after it.
    jpeg_finish_compress(&info);
    std::vector<uint8_t> out(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return out;
}

std::vector<uint8_t> EncodePng(const Picture& picture) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(picture.Width());
    image.height = png_uint_32(picture.Height());
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // With no memory given, this call only works out the size needed. The row stride of 0 means
    // tightly packed rows, as Picture stores them.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, picture.Pixels().data(), 0, nullptr)) {
        Fail(PictureFormat::Png, image.message);
    }
    std::vector<uint8_t> out(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, picture.Pixels().data(), 0, nullptr)) {
        Fail(PictureFormat::Png, image.message);
    }
    // The second call sets size to the bytes really written, and the vector is cut to that.
    out.resize(size);
    return out;
}

std::vector<uint8_t> EncodeWebp(const Picture& picture, int quality) {
    uint8_t* data = nullptr;
    size_t size = WebPEncodeRGBA(picture.Pixels().data(), picture.Width(), picture.Height(),
                                 picture.Width() * 4, float(std::clamp(quality, 0, 100)), &data);
    // The encoder returns 0 on failure. The output belongs to libwebp's allocator, so WebPFree
    // releases it, and it accepts null.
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
    // Checked for all formats at once, so the encoders can count on at least one pixel.
    if (picture.Empty()) {
        Fail(format, "empty picture");
    }
    switch (format) {
    case PictureFormat::Png:
        return EncodePng(picture);
    case PictureFormat::Jpeg:
        return EncodeJpeg(picture, quality);
    case PictureFormat::Webp:
        return EncodeWebp(picture, quality);
    case PictureFormat::Unknown:
        break;
    }
    Fail(format, "no encoder for this format");
}

void PictureEncoder::Save(const Picture& picture, const std::filesystem::path& path, PictureFormat format,
                          int quality) {
    // Encoding comes before opening: if it throws, an existing file at the path has not been
    // truncated.
    auto bytes = Encode(picture, format, quality);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // Closing first flushes the buffered data, so the one test below catches a failed open, write
    // or flush.
    out.close();
    if (!out) {
        throw Failure("Cannot write the picture file " + path.string());
    }
}

} // namespace platform
