/*
 * Turns PNG, JPEG or WebP bytes into an RGBA picture. Decode tells the format from the signature,
 * reads the size from the headers, checks it against the limits and hands the bytes to the decoder
 * of that format. That decoder allocates an uninitialised Picture and lets the library write its
 * rows directly. Library errors in JPEG and PNG jump back into small bool functions, whose callers
 * turn false into a Failure through Fail; cleanup structs release the library state on each way
 * out. DecodeFile only adds the reading and the path in messages.
 */
#include "platform/gfx/PictureDecoder.h"

#include "platform/core/Failure.h"

#include <webp/decode.h>

// libjpeg's header needs the standard types declared first.
#include <cstdio>
#include <jpeglib.h>
#include <png.h>

#include <csetjmp>
#include <cstring>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>

namespace platform {

namespace {

// Pictures larger than this are refused before any pixel memory is taken (256 MiB of RGBA).
constexpr int64_t MaxPixels = int64_t(1) << 26;
// Both limits apply. 32768 x 2048 is exactly 2^26 pixels and passes; 32768 x 2049 is refused for
// its area although neither side is too long.
constexpr int MaxSide = 32768;

uint32_t ReadBigEndian32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// Being noreturn, it lets functions with a return value end in a call to it.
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
    // The signature takes 8 bytes, the chunk length 4 and the chunk type 4, so the type sits at
    // 12, the width at 16 and the height at 20; 24 bytes cover them all.
    if (b.size() < 24 || std::memcmp(b.data() + 12, "IHDR", 4) != 0) {
        Fail(PictureFormat::Png, "missing IHDR header");
    }
    uint32_t w = ReadBigEndian32(b.data() + 16);
    uint32_t h = ReadBigEndian32(b.data() + 20);
    // Larger values would turn negative in the casts to int below.
    if (w > uint32_t(INT32_MAX) || h > uint32_t(INT32_MAX)) {
        Fail(PictureFormat::Png, "invalid size in IHDR");
    }
    return {int(w), int(h)};
}

// Walks the marker segments from just behind the two-byte start marker until a frame header gives
// the size. Nothing is decoded, and the size is returned unchecked: a height of 0 reaches the
// caller, where CheckSize refuses it.
PictureDecoder::Size JpegSize(std::span<const uint8_t> b) {
    size_t i = 2;
    while (i + 4 <= b.size()) {
        if (b[i] != 0xFF) {
            Fail(PictureFormat::Jpeg, "corrupt marker structure");
        }
        uint8_t marker = b[i + 1];
        if (marker == 0xFF) { // fill byte
            // Steps one byte only, since the second 0xFF may itself be the start of the real
            // marker.
            ++i;
            continue;
        }
        // These markers stand alone with no length field; reading one would take the following
        // bytes for a length and lose the segment chain.
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            i += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA) {
            break; // end of image or start of scan before any frame header
        }
        size_t length = (size_t(b[i + 2]) << 8) | b[i + 3];
        // The length counts its own two bytes, so anything smaller is impossible.
        if (length < 2) {
            Fail(PictureFormat::Jpeg, "corrupt segment length");
        }
        // The range C0 to CF holds the frame headers, except C4 (Huffman tables), C8 (reserved)
        // and CC (arithmetic coding conditions), which carry no size.
        bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            // Marker 2, length 2, precision 1, height 2 and width 2 make 9 bytes. The height comes
            // first in the data.
            if (i + 9 > b.size()) {
                break;
            }
            int h = (int(b[i + 5]) << 8) | b[i + 6];
            int w = (int(b[i + 7]) << 8) | b[i + 8];
            return {w, h};
        }
        // The 2 is for the marker, which the length leaves out: a segment at 2 with length 16 puts
        // the next marker at 20.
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

// libjpeg and libpng report errors by longjmp. Each step that may jump runs in a function of
// its own that makes no C++ objects, so nothing is skipped when it jumps back here.
struct JpegError {
    // Must stay the first member: JpegFailed casts libjpeg's pointer to the manager back to the
    // whole JpegError.
    jpeg_error_mgr Manager;
    std::jmp_buf Jump;
    char Message[JMSG_LENGTH_MAX] = {};
};

// Replaces libjpeg's default error exit, which would end the process. It must not return; the
// message is stored first because the code jumped to has no other account of the error.
void JpegFailed(j_common_ptr info) {
    auto* error = reinterpret_cast<JpegError*>(info->err);
    (*info->err->format_message)(info, error->Message);
    std::longjmp(error->Jump, 1);
}

// Warnings (a damaged scan that libjpeg fills with grey) are no reason to fail or to print.
void JpegQuiet(j_common_ptr) {}

// Each function that calls setjmp sets Jump anew, because a jump into a function that has already
// returned is undefined. False means error.Message holds the reason.
bool JpegHeader(jpeg_decompress_struct& info, JpegError& error, std::span<const uint8_t> bytes) {
    if (setjmp(error.Jump)) {
        return false;
    }
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    // Must come before the choice of output colours: it finds the stored colour space and sets a
    // default output that the choice overrides.
    jpeg_read_header(&info, TRUE);
    // Adobe's CMYK is read as it is stored and turned into RGB below; everything else straight
    // into RGBA.
    info.out_color_space =
        info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK ? JCS_CMYK : JCS_EXT_RGBA;
    // Fixes output_width and output_height, which DecodeJpeg checks and allocates by.
    jpeg_start_decompress(&info);
    return true;
}

bool JpegScanlines(jpeg_decompress_struct& info, JpegError& error, Picture& picture) {
    if (setjmp(error.Jump)) {
        return false;
    }
    while (info.output_scanline < info.output_height) {
        // libjpeg advances output_scanline itself, so each pass points at the next unwritten row
        // of the picture.
        JSAMPROW row = picture.RowData(static_cast<int>(info.output_scanline));
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    return true;
}

MutablePicturePtr DecodeJpeg(std::span<const uint8_t> bytes) {
    jpeg_decompress_struct info{};
    JpegError error;
    info.err = jpeg_std_error(&error.Manager);
    error.Manager.error_exit = JpegFailed;
    error.Manager.output_message = JpegQuiet;
    jpeg_create_decompress(&info);
    // Declared after info and error, so it is destroyed before them and libjpeg still finds its
    // error manager. It also runs when Fail throws.
    struct Destroy {
        jpeg_decompress_struct& Info;
        ~Destroy() { jpeg_destroy_decompress(&Info); }
    } destroy{info};
    if (!JpegHeader(info, error, bytes)) {
        Fail(PictureFormat::Jpeg, error.Message);
    }
    // Checked here too because the quick scan in Decode may have found no size.
    CheckSize(PictureFormat::Jpeg, int(info.output_width), int(info.output_height));
    // The decoder writes into the picture's own rows: no second buffer.
    auto picture = Picture::Uninitialized(int(info.output_width), int(info.output_height));
    if (!JpegScanlines(info, error, *picture)) {
        Fail(PictureFormat::Jpeg, error.Message);
    }
    // CMYK output also has four bytes per pixel, so it fits the RGBA rows and can be converted in
    // place. Adobe stores the inks inverted, 255 meaning none, so each colour is simply scaled by
    // K: 200 with K 128 gives 200 * 128 / 255 = 100. K is read first, as its byte becomes the
    // opaque alpha.
    if (info.out_color_space == JCS_CMYK) {
        for (size_t i = 0; i < picture->Pixels().size(); i += 4) {
            uint8_t* p = picture->MutablePixels().data() + i;
            const unsigned k = p[3];
            p[0] = uint8_t(p[0] * k / 255);
            p[1] = uint8_t(p[1] * k / 255);
            p[2] = uint8_t(p[2] * k / 255);
            p[3] = 255;
        }
    }
    return picture;
}

// Shared by the callbacks of one decode: PngData reads Bytes and moves Offset, PngFailed fills
// Message. libpng holds a pointer to it, so it has to outlive the read struct.
struct PngRead {
    std::span<const uint8_t> Bytes;
    size_t Offset = 0;
    char Message[200] = {};
};

void PngFailed(png_structp png, png_const_charp message) {
    auto* read = static_cast<PngRead*>(png_get_error_ptr(png));
    // Copies the text, cut to 199 characters, because libpng's own message need not survive the
    // jump.
    std::snprintf(read->Message, sizeof read->Message, "%s", message);
    png_longjmp(png, 1);
}

void PngQuiet(png_structp, png_const_charp) {}

void PngData(png_structp png, png_bytep out, png_size_t count) {
    auto* read = static_cast<PngRead*>(png_get_io_ptr(png));
    // Offset never exceeds the size, so this subtraction cannot wrap, while Offset + count might.
    // png_error jumps away, so the copy is not reached on short data.
    if (count > read->Bytes.size() - read->Offset) {
        png_error(png, "truncated data");
    }
    std::memcpy(out, read->Bytes.data() + read->Offset, count);
    read->Offset += count;
}

// Every kind of PNG becomes 8-bit RGBA: palettes and low bit depths are expanded, transparency
// chunks become alpha, 16-bit channels are scaled, grey is copied into the three channels.
bool PngHeader(png_structp png, png_infop info, png_uint_32& width, png_uint_32& height) {
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_read_info(png, info);
    width = png_get_image_width(png, info);
    height = png_get_image_height(png, info);
    const int type = png_get_color_type(png, info);
    // Also turns a tRNS chunk into an alpha channel, which is why the filler below is added only
    // when there is neither.
    png_set_expand(png);
    png_set_scale_16(png);
    if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) {
        png_set_gray_to_rgb(png);
    }
    if (!(type & PNG_COLOR_MASK_ALPHA) && !png_get_valid(png, info, PNG_INFO_tRNS)) {
        png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    }
    png_set_interlace_handling(png);
    // Applies the transformations to the info struct. It has to follow all the png_set calls, and
    // the row size test in DecodePng depends on it.
    png_read_update_info(png, info);
    return true;
}

bool PngRows(png_structp png, png_bytepp rows) {
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_read_image(png, rows);
    png_read_end(png, nullptr);
    return true;
}

MutablePicturePtr DecodePng(std::span<const uint8_t> bytes) {
    PngRead read{bytes};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &read, PngFailed, PngQuiet);
    // A failed first allocation leaves info null as well, so the one test below covers both.
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // Holds references, so it frees whatever the two pointers are at the end of the scope, also
    // when Fail throws; info may be null.
    struct Destroy {
        png_structp& Png;
        png_infop& Info;
        ~Destroy() { png_destroy_read_struct(&Png, Info ? &Info : nullptr, nullptr); }
    } destroy{png, info};
    if (!info) {
        Fail(PictureFormat::Png, "out of memory");
    }
    png_set_read_fn(png, &read, PngData);
    png_uint_32 width = 0, height = 0;
    if (!PngHeader(png, info, width, height)) {
        Fail(PictureFormat::Png, read.Message);
    }
    CheckSize(PictureFormat::Png, int(width), int(height));
    // Guards the buffer: libpng writes this many bytes per row, and the picture has room for
    // exactly width * 4.
    if (png_get_rowbytes(png, info) != size_t(width) * 4) {
        Fail(PictureFormat::Png, "unexpected pixel layout");
    }
    auto picture = Picture::Uninitialized(int(width), int(height));
    // The row table lives here rather than in PngRows, so that a jump there skips no destructor.
    std::vector<png_bytep> rows(height);
    for (png_uint_32 y = 0; y < height; ++y) {
        rows[y] = picture->RowData(int(y));
    }
    if (!PngRows(png, rows.data())) {
        Fail(PictureFormat::Png, read.Message);
    }
    return picture;
}

MutablePicturePtr DecodeWebp(std::span<const uint8_t> bytes) {
    auto size = WebpSize(bytes);
    CheckSize(PictureFormat::Webp, size.Width, size.Height);
    auto picture = Picture::Uninitialized(size.Width, size.Height);
    // The stride is width * 4, without padding, to match RowData. The buffer size passed along
    // lets libwebp refuse to write past the end.
    if (!WebPDecodeRGBAInto(bytes.data(), bytes.size(), picture->MutablePixels().data(),
                            picture->MutablePixels().size(), size.Width * 4)) {
        Fail(PictureFormat::Webp, "corrupt or truncated data");
    }
    return picture;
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
    // Bytes 4 to 7 between the two tags hold the RIFF length, which varies and is not compared.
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
    // Keeps the cast to unsigned long in JpegHeader lossless where that type has 32 bits.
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
            // A Failure here is dropped on purpose; DecodeJpeg then either copes with the data or
            // throws with its own reason.
            size = JpegSize(bytes);
        } catch (const Failure&) {
        }
        if (size) {
            CheckSize(format, size->Width, size->Height);
        }
    } else {
        // Throws for Unknown, so the default case of the switch below is reached by JPEG alone.
        const Size size = ReadSize(bytes);
        CheckSize(format, size.Width, size.Height);
    }
    switch (format) {
    case PictureFormat::Webp:
        return DecodeWebp(bytes);
    case PictureFormat::Png:
        return DecodePng(bytes);
    default:
        return DecodeJpeg(bytes);
    }
}

MutablePicturePtr PictureDecoder::Decode(std::string_view bytes) {
    return Decode(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

MutablePicturePtr PictureDecoder::DecodeFile(const std::filesystem::path& path) {
    // Opens at the end so that tellg() gives the file's length.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        throw Failure("Picture decoding failed: cannot open " + path.string());
    }
    const std::streamoff length = in.tellg();
    std::vector<uint8_t> bytes(length > 0 ? size_t(length) : 0);
    in.seekg(0);
    // An empty file passes, since reading 0 bytes succeeds; Decode then reports "no data".
    if (length < 0 || !in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()))) {
        throw Failure("Picture decoding failed: cannot read " + path.string());
    }
    try {
        return Decode(bytes);
    } catch (const Failure& e) {
        // Decode knows no file name, so the path is added to its message here.
        throw Failure(std::string(e.what()) + " [" + path.string() + "]");
    }
}

} // namespace platform
