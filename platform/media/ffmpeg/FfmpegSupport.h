#pragma once

// Internal to platform/media: small helpers around FFmpeg objects.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include <memory>
#include <string>
#include <vector>

namespace platform::ff {

// FFmpeg's own log would repeat on standard error what the services report; called once by each.
void QuietLibraryLog();

// FFmpeg's text for an error code.
std::string ErrorText(int code);

struct FormatDeleter {
    void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
struct CodecDeleter {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameDeleter {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketDeleter {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct ScaleDeleter {
    void operator()(SwsContext* c) const { sws_freeContext(c); }
};
using FormatPtr = std::unique_ptr<AVFormatContext, FormatDeleter>;
using CodecPtr = std::unique_ptr<AVCodecContext, CodecDeleter>;
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;
using PacketPtr = std::unique_ptr<AVPacket, PacketDeleter>;
using ScalePtr = std::unique_ptr<SwsContext, ScaleDeleter>;

// Converts decoded pictures of any size and pixel format to RGBA of one size. The "J" formats of
// JPEG decoders are read as the plain ones with full-range levels, as swscale wants.
class RgbaConverter {
public:
    // Writes width * height * 4 bytes to out (resized to fit). Throws platform::Failure when
    // swscale cannot convert the format.
    void Convert(const AVFrame& frame, int width, int height, std::vector<uint8_t>& out);
    void Convert(const uint8_t* const planes[], const int strides[], AVPixelFormat format, int sourceWidth,
                 int sourceHeight, int width, int height, std::vector<uint8_t>& out);

private:
    SwsContext* context_ = nullptr;
    ScalePtr owner_;
    bool fullRange_ = false;
};

} // namespace platform::ff
