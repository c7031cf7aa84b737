/*
 * Turns raw camera frames into RGBA by one of two routes. YUYV frames go straight to the
 * converter, while motion-JPEG ones are first copied to a padded buffer and decoded by a codec
 * opened in the constructor. The codec, packet, frame and buffers are reused from call to call, so
 * calls on one object must not overlap.
 */
#include "platform/media/ffmpeg/CameraPixels.h"

#include "platform/core/Failure.h"

#include <cstring>

namespace platform::ff {

CameraPixels::CameraPixels(CameraPixelFormat format, int width, int height)
    : format_(format), width_(width), height_(height) {
    // YUYV needs no codec, so the decoder members stay null for it.
    if (format_ != CameraPixelFormat::Mjpeg) {
        return;
    }
    QuietLibraryLog();
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_MJPEG);
    if (!codec) {
        throw Failure("no motion-JPEG decoder");
    }
    jpeg_.reset(avcodec_alloc_context3(codec));
    decoded_.reset(av_frame_alloc());
    packet_.reset(av_packet_alloc());
    if (!jpeg_ || !decoded_ || !packet_ || avcodec_open2(jpeg_.get(), codec, nullptr) < 0) {
        throw Failure("the motion-JPEG decoder does not open");
    }
}

void CameraPixels::ToRgba(std::span<const uint8_t> frame, std::vector<uint8_t>& rgba) {
    if (format_ == CameraPixelFormat::Yuyv) {
        // YUYV takes two bytes per pixel: 640 by 480 needs 614400. A longer frame is accepted and
        // its excess ignored.
        const size_t needed = static_cast<size_t>(width_) * static_cast<size_t>(height_) * 2;
        if (frame.size() < needed) {
            throw Failure("short YUYV frame: " + std::to_string(frame.size()) + " of " +
                          std::to_string(needed) + " bytes");
        }
        const uint8_t* planes[4] = {frame.data(), nullptr, nullptr, nullptr};
        const int strides[4] = {width_ * 2, 0, 0, 0};
        converter_.Convert(planes, strides, AV_PIX_FMT_YUYV422, width_, height_, width_, height_, rgba);
        return;
    }
    // The decoder reads a little past the end of its input.
    padded_.resize(frame.size() + AV_INPUT_BUFFER_PADDING_SIZE);
    std::memcpy(padded_.data(), frame.data(), frame.size());
    std::memset(padded_.data() + frame.size(), 0, AV_INPUT_BUFFER_PADDING_SIZE);
    packet_->data = padded_.data();
    packet_->size = static_cast<int>(frame.size());
    int status = avcodec_send_packet(jpeg_.get(), packet_.get());
    if (status >= 0) {
        status = avcodec_receive_frame(jpeg_.get(), decoded_.get());
    }
    // The packet only borrowed padded_, so the pointer is dropped before a possible throw and no
    // stale address remains when the buffer is next resized.
    packet_->data = nullptr;
    packet_->size = 0;
    if (status < 0) {
        throw Failure("broken motion-JPEG frame: " + ErrorText(status));
    }
    // The decoded picture may differ in size from width_ by height_; the converter scales it to
    // fit.
    converter_.Convert(*decoded_, width_, height_, rgba);
    av_frame_unref(decoded_.get());
}

} // namespace platform::ff
