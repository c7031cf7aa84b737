/*
 * Provides log quieting, error text and the conversion of pictures to tightly packed RGBA. The
 * converter keeps one swscale context and lets sws_getCachedContext decide whether it still fits
 * the next picture's sizes and format. Full-range JPEG formats are first swapped for their plain
 * equivalents, and the range travels separately as a colour setting, so the last range is
 * remembered between calls too.
 */
#include "platform/media/ffmpeg/FfmpegSupport.h"

#include "platform/core/Failure.h"

extern "C" {
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libavutil/pixdesc.h>
}

#include <mutex>
#include <vector>

namespace platform::ff {

void QuietLibraryLog() {
    // FFmpeg's log level is global to the process, so it is set once even when several threads
    // arrive together.
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_FATAL); });
}

std::string ErrorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

namespace {

// The plain pixel format of a full-range JPEG one, and whether it was one.
AVPixelFormat PlainFormat(AVPixelFormat format, bool& fullRange) {
    // Assumed true until the default case takes it back: YUVJ420P gives YUV420P and true, while
    // YUV420P gives itself and false.
    fullRange = true;
    switch (format) {
    case AV_PIX_FMT_YUVJ420P:
        return AV_PIX_FMT_YUV420P;
    case AV_PIX_FMT_YUVJ422P:
        return AV_PIX_FMT_YUV422P;
    case AV_PIX_FMT_YUVJ444P:
        return AV_PIX_FMT_YUV444P;
    case AV_PIX_FMT_YUVJ440P:
        return AV_PIX_FMT_YUV440P;
    case AV_PIX_FMT_YUVJ411P:
        return AV_PIX_FMT_YUV411P;
    default:
        fullRange = false;
        return format;
    }
}

} // namespace

void RgbaConverter::Convert(const AVFrame& frame, int width, int height, std::vector<uint8_t>& out) {
    Convert(frame.data, frame.linesize, static_cast<AVPixelFormat>(frame.format), frame.width, frame.height,
            width, height, out);
}

void RgbaConverter::Convert(const uint8_t* const planes[], const int strides[], AVPixelFormat format,
                            int sourceWidth, int sourceHeight, int width, int height,
                            std::vector<uint8_t>& out) {
    bool fullRange = false;
    const AVPixelFormat plain = PlainFormat(format, fullRange);
    SwsContext* context = sws_getCachedContext(context_, sourceWidth, sourceHeight, plain, width, height,
                                               AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!context) {
        throw Failure(std::string("cannot convert pixel format ") +
                      (av_get_pix_fmt_name(format) ? av_get_pix_fmt_name(format) : "unknown"));
    }
    // A YUV420P picture followed by a YUVJ420P one of the same size can keep its context, since
    // both arrive here as YUV420P, so the range needs a comparison of its own.
    if (context != context_ || fullRange != fullRange_) {
        if (context != context_) {
            (void)owner_.release(); // sws_getCachedContext freed the old one
            owner_.reset(context);
            context_ = context;
        }
        fullRange_ = fullRange;
        {
            int* inverse = nullptr;
            int* table = nullptr;
            int sourceRange = 0;
            int destinationRange = 0;
            int brightness = 0;
            int contrast = 0;
            int saturation = 0;
            // The current settings are read first so that the call below changes just the source
            // range, where 1 means full range, and writes the rest back as they were.
            sws_getColorspaceDetails(context, &inverse, &sourceRange, &table, &destinationRange, &brightness,
                                     &contrast, &saturation);
            sws_setColorspaceDetails(context, inverse, fullRange ? 1 : 0, table, destinationRange, brightness,
                                     contrast, saturation);
        }
    }
    // Four bytes per pixel without row padding: 640 by 480 gives 1228800 bytes in rows of 2560.
    out.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    uint8_t* destination[4] = {out.data(), nullptr, nullptr, nullptr};
    int destinationStrides[4] = {width * 4, 0, 0, 0};
    sws_scale(context, planes, strides, 0, sourceHeight, destination, destinationStrides);
}

} // namespace platform::ff
