/*
 * Decodes a video file on one worker thread into a short queue of RGBA frames, which the owner
 * takes by time or in sequence. Run does the FFmpeg work: pictures wait in queue_ until there is
 * room, while sound goes straight to the PCM stream. mutex_ guards the status, info, error, queue,
 * spare buffers and both flags, and changed_ wakes either side when one of them changes. Restart
 * only sets a flag, and the worker does the seek itself between two reads. Buffers travel in a
 * circle from spare_ through the queue to the caller and back.
 */
#include "platform/media/ffmpeg/VideoDecoder.h"

#include "platform/media/ffmpeg/FfmpegSupport.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <algorithm>

namespace platform::ff {

namespace {

constexpr size_t MaxQueued = 3; // frames decoded ahead: about 100 ms at 30 frames a second

// swr_free takes the address of the pointer, so the deleter passes that of its own copy.
struct ResampleDeleter {
    void operator()(SwrContext* c) const { swr_free(&c); }
};

// The sound's set-up catches only this type and carries on without sound; other exceptions there,
// such as a failed allocation, end the whole video.
struct Failed : std::runtime_error {
    using std::runtime_error::runtime_error;
};

CodecPtr OpenCodec(const AVStream& stream, int threads) {
    const AVCodec* codec = avcodec_find_decoder(stream.codecpar->codec_id);
    if (!codec) {
        throw Failed(std::string("no decoder for ") + avcodec_get_name(stream.codecpar->codec_id));
    }
    CodecPtr context(avcodec_alloc_context3(codec));
    if (!context || avcodec_parameters_to_context(context.get(), stream.codecpar) < 0) {
        throw Failed("the decoder cannot be set up");
    }
    // The thread count has to be set before avcodec_open2, which starts the decoder's threads.
    context->thread_count = threads;
    context->pkt_timebase = stream.time_base;
    const int status = avcodec_open2(context.get(), codec, nullptr);
    if (status < 0) {
        throw Failed(std::string(codec->name) + " does not open: " + ErrorText(status));
    }
    return context;
}

} // namespace

// The thread starts in the body, when every member is initialised, because Run uses them at once.
VideoDecoder::VideoDecoder(std::filesystem::path file, Sound sound)
    : file_(std::move(file)), sound_(std::move(sound)) {
    worker_ = std::jthread([this](std::stop_token stop) { Run(stop); });
}

// The stop request ends the worker's waits. worker_ is then destroyed as the first member and
// joins, so this blocks until the worker has left its current step.
VideoDecoder::~VideoDecoder() {
    worker_.request_stop();
    changed_.notify_all();
}

// Copies everything out under one lock. info_ is stored before any frame is queued, so it is
// complete when the status is Ready; while still Opening it may hold the defaults.
VideoDecoder::Status VideoDecoder::Opened(bool wait, VideoInfo& info, std::string& error) {
    std::unique_lock lock(mutex_);
    if (wait) {
        changed_.wait(lock, [this] { return status_ != Status::Opening; });
    }
    info = info_;
    error = error_;
    return status_;
}

bool VideoDecoder::TakeDue(double time, bool wait, VideoFrame& out) {
    std::unique_lock lock(mutex_);
    bool taken = false;
    while (true) {
        // The small tolerance lets a frame count as due when rounding put its time just above the
        // requested one: a frame at 0.1 is taken for 0.0999999.
        while (!queue_.empty() && queue_.front().Time <= time + 1e-6) {
            if (taken) {
                spare_.push_back(std::move(out.Rgba));
            }
            out.Time = queue_.front().Time;
            out.Rgba.swap(queue_.front().Rgba);
            spare_.push_back(std::move(queue_.front().Rgba));
            queue_.pop_front();
            taken = true;
            changed_.notify_all();
        }
        // A frame left in the queue is later than time, so nothing due is still to come. With
        // frames at 0, 0.033, 0.067 and 0.100 and time 0.07, out ends up with 0.067, and 0.100
        // stays queued and ends the wait.
        const bool settled = !queue_.empty() || (ended_ && !restart_) || status_ == Status::Failed;
        if (!wait || settled) {
            return taken;
        }
        changed_.wait(lock);
    }
}

// Frames still queued when the video ends or fails are handed out first; false comes only once the
// queue is empty.
bool VideoDecoder::TakeNext(VideoFrame& out) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock,
                  [this] { return !queue_.empty() || (ended_ && !restart_) || status_ == Status::Failed; });
    if (queue_.empty()) {
        return false;
    }
    out.Time = queue_.front().Time;
    // The swap leaves out's old buffer in the queued frame, from where it goes to the spares, so
    // no pixels are copied.
    out.Rgba.swap(queue_.front().Rgba);
    spare_.push_back(std::move(queue_.front().Rgba));
    queue_.pop_front();
    changed_.notify_all();
    return true;
}

// ended_ alone is not enough: it is set when the worker has queued the last frame, and up to three
// may still wait to be taken.
bool VideoDecoder::Finished() {
    std::lock_guard lock(mutex_);
    return queue_.empty() && ((ended_ && !restart_) || status_ == Status::Failed);
}

// Keeps a buffer only while fewer than five are spare; otherwise it is not moved from and stays
// with the caller.
void VideoDecoder::Recycle(std::vector<uint8_t>&& buffer) {
    std::lock_guard lock(mutex_);
    if (spare_.size() < MaxQueued + 2) {
        spare_.push_back(std::move(buffer));
    }
}

// Returns without waiting for the seek. Clearing ended_ makes the waiting calls wait for new
// frames instead of reporting the end, and the notification wakes a worker asleep at the end or on
// a full queue.
void VideoDecoder::Restart() {
    std::lock_guard lock(mutex_);
    for (auto& frame : queue_) {
        spare_.push_back(std::move(frame.Rgba));
    }
    queue_.clear();
    ended_ = false;
    restart_ = true;
    changed_.notify_all();
}

// The worker's body. The FFmpeg objects are locals of this function, so they need no lock and are
// released on every way out, and an exception becomes the Failed status.
void VideoDecoder::Run(std::stop_token stop) {
    QuietLibraryLog();
    auto fail = [this](const std::string& reason) {
        std::lock_guard lock(mutex_);
        status_ = Status::Failed;
        error_ = file_.string() + ": " + reason;
        ended_ = true; // a video that breaks off while playing ends where it broke
        changed_.notify_all();
    };
    try {
        AVFormatContext* opened = nullptr;
        int status = avformat_open_input(&opened, file_.c_str(), nullptr, nullptr);
        if (status < 0) {
            throw Failed(ErrorText(status));
        }
        // Owned from here on, so the throws below close the file. A failed avformat_open_input
        // leaves nothing to free.
        FormatPtr format(opened);
        status = avformat_find_stream_info(format.get(), nullptr);
        if (status < 0) {
            throw Failed(ErrorText(status));
        }
        const int videoIndex = av_find_best_stream(format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        if (videoIndex < 0) {
            throw Failed("no video stream");
        }
        const AVStream& videoStream = *format->streams[videoIndex];
        // hardware_concurrency may return 0 when the count is unknown, which becomes 1; 16 becomes
        // 4.
        const int threads = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
        CodecPtr video = OpenCodec(videoStream, threads);
        if (video->width <= 0 || video->height <= 0) {
            throw Failed("no picture size");
        }

        CodecPtr audio;
        std::unique_ptr<SwrContext, ResampleDeleter> resample;
        int audioIndex = -1;
        // Without a stream audioIndex stays -1, which no packet's stream index equals, so sound
        // packets are read and dropped.
        if (sound_.Stream) {
            audioIndex = av_find_best_stream(format.get(), AVMEDIA_TYPE_AUDIO, -1, videoIndex, nullptr, 0);
        }
        if (audioIndex >= 0) {
            try {
                audio = OpenCodec(*format->streams[audioIndex], 1);
                AVChannelLayout outLayout;
                av_channel_layout_default(&outLayout, sound_.Channels);
                SwrContext* made = nullptr;
                if (swr_alloc_set_opts2(&made, &outLayout, AV_SAMPLE_FMT_S16, sound_.Rate, &audio->ch_layout,
                                        audio->sample_fmt, audio->sample_rate, 0, nullptr) < 0 ||
                    swr_init(made) < 0) {
                    swr_free(&made);
                    throw Failed("the sound cannot be converted");
                }
                resample.reset(made);
            } catch (const Failed&) {
                audio.reset(); // the pictures play without the sound
                audioIndex = -1;
            }
        }

        VideoInfo info;
        const AVRational aspect =
            av_guess_sample_aspect_ratio(format.get(), const_cast<AVStream*>(&videoStream), nullptr);
        info.Height = video->height;
        // Widens or narrows the picture to square pixels: 720 wide with an aspect of 16:15 gives
        // 768. An unknown aspect has a zero numerator and keeps the coded width.
        info.Width = aspect.num > 0 && aspect.den > 0
                         ? std::max(1, static_cast<int>(video->width * av_q2d(aspect) + 0.5))
                         : video->width;
        // The container's duration counts microseconds, the stream's its own time base: 5000000 in
        // the first, or 450000 at 1/90000 in the second, is 5 s. Length stays 0 when neither is
        // known.
        if (format->duration > 0) {
            info.Length = static_cast<double>(format->duration) / AV_TIME_BASE;
        } else if (videoStream.duration > 0) {
            info.Length = static_cast<double>(videoStream.duration) * av_q2d(videoStream.time_base);
        }
        const AVRational rate =
            av_guess_frame_rate(format.get(), const_cast<AVStream*>(&videoStream), nullptr);
        // A rate of 30000/1001 gives about 0.0334 s; an unknown rate keeps the default.
        if (rate.num > 0 && rate.den > 0) {
            info.FrameDuration = av_q2d(av_inv_q(rate));
        }
        {
            std::lock_guard lock(mutex_);
            info_ = info;
        }

        const double timeBase = av_q2d(videoStream.time_base);
        // Subtracted from timestamps so that the video begins at 0: at 1/90000 with a start of
        // 9000, timestamp 12000 becomes 3000/90000, or 0.033 s.
        const int64_t start = videoStream.start_time == AV_NOPTS_VALUE ? 0 : videoStream.start_time;
        FramePtr frame(av_frame_alloc());
        PacketPtr packet(av_packet_alloc());
        RgbaConverter converter;
        std::vector<int16_t> samples;
        // One frame before zero, so that a first picture without a timestamp gets time 0.
        double lastTime = -info.FrameDuration;
        bool anyFrame = false;

        // Converts and queues one decoded picture; false when the worker should stop.
        auto deliver = [&](AVFrame& decoded) {
            std::vector<uint8_t> rgba;
            {
                // Locked just to fetch a buffer; the slow conversion runs unlocked, so the taking
                // side is not held up by it.
                std::lock_guard lock(mutex_);
                if (!spare_.empty()) {
                    rgba = std::move(spare_.back());
                    spare_.pop_back();
                }
            }
            converter.Convert(decoded, info.Width, info.Height, rgba);
            double time = lastTime + info.FrameDuration;
            if (decoded.best_effort_timestamp != AV_NOPTS_VALUE) {
                time = std::max(0.0, static_cast<double>(decoded.best_effort_timestamp - start) * timeBase);
            }
            lastTime = time;
            anyFrame = true;
            std::unique_lock lock(mutex_);
            // A full queue holds the worker here, and with it the reading of the file, which paces
            // the sound as well.
            changed_.wait(lock, stop, [this] { return queue_.size() < MaxQueued || restart_; });
            if (stop.stop_requested()) {
                return false;
            }
            if (restart_) {
                spare_.push_back(std::move(rgba)); // decoded before the restart
                return true;
            }
            queue_.push_back({time, std::move(rgba)});
            // The first queued frame is what ends Opening.
            status_ = Status::Ready;
            changed_.notify_all();
            return true;
        };
        auto drainVideo = [&] {
            while (avcodec_receive_frame(video.get(), frame.get()) == 0) {
                const bool go = deliver(*frame);
                av_frame_unref(frame.get());
                if (!go) {
                    return false;
                }
            }
            return true;
        };
        auto drainAudio = [&] {
            while (avcodec_receive_frame(audio.get(), frame.get()) == 0) {
                // An upper bound per channel that includes samples the resampler still holds: 1024
                // samples from 44100 to 48000 Hz need about 1115, twice that many values in
                // stereo.
                const int room = swr_get_out_samples(resample.get(), frame->nb_samples);
                samples.resize(static_cast<size_t>(std::max(room, 0)) * sound_.Channels);
                // Interleaved output has a single plane, so one pointer is enough.
                uint8_t* out[1] = {reinterpret_cast<uint8_t*>(samples.data())};
                const int made =
                    swr_convert(resample.get(), out, room, const_cast<const uint8_t**>(frame->extended_data),
                                frame->nb_samples);
                if (made > 0) {
                    sound_.Stream->Write(samples.data(), static_cast<size_t>(made) * sound_.Channels);
                }
                av_frame_unref(frame.get());
            }
        };

        while (!stop.stop_requested()) {
            bool restart = false;
            {
                std::unique_lock lock(mutex_);
                // After the end the worker sleeps here, keeping the file open, until Restart or
                // the stop.
                changed_.wait(lock, stop, [this] { return !ended_ || restart_; });
                if (stop.stop_requested()) {
                    break;
                }
                restart = restart_;
            }
            if (restart) {
                // The flag was read under the lock, but the seek runs without it. The flushes drop
                // pictures and sound from before the seek, and Clear removes old sound that has
                // not played yet.
                av_seek_frame(format.get(), videoIndex, start, AVSEEK_FLAG_BACKWARD);
                avcodec_flush_buffers(video.get());
                if (audio) {
                    avcodec_flush_buffers(audio.get());
                }
                if (sound_.Stream) {
                    sound_.Stream->Clear();
                }
                lastTime = -info.FrameDuration;
                std::lock_guard lock(mutex_);
                // Cleared after the seek, so a second Restart arriving meanwhile is served by this
                // one.
                restart_ = false;
            }
            const int read = av_read_frame(format.get(), packet.get());
            if (read < 0) {
                // The end (or a file that breaks off): what the decoders still hold comes out.
                avcodec_send_packet(video.get(), nullptr);
                if (!drainVideo()) {
                    break;
                }
                // A decoder that was sent the null packet accepts no more packets until it is
                // flushed, and a restart needs it again.
                avcodec_flush_buffers(video.get());
                if (audio) {
                    avcodec_send_packet(audio.get(), nullptr);
                    drainAudio();
                    avcodec_flush_buffers(audio.get());
                }
                // With no picture ever decoded the opening fails; a later read error just ends the
                // video.
                if (!anyFrame) {
                    throw Failed(read == AVERROR_EOF ? "no picture decodes" : ErrorText(read));
                }
                std::lock_guard lock(mutex_);
                // A Restart that came in while the last frames drained must not be covered up by
                // the end.
                if (!restart_) {
                    ended_ = true;
                }
                changed_.notify_all();
                continue;
            }
            bool go = true;
            if (packet->stream_index == videoIndex) {
                // Each accepted packet is followed by taking out all finished frames, which leaves
                // the decoder room for the next.
                if (avcodec_send_packet(video.get(), packet.get()) >= 0) { // a broken packet is skipped
                    go = drainVideo();
                }
            } else if (packet->stream_index == audioIndex) {
                if (avcodec_send_packet(audio.get(), packet.get()) >= 0) {
                    drainAudio();
                }
            }
            av_packet_unref(packet.get());
            if (!go) {
                break;
            }
        }
    } catch (const std::exception& e) {
        fail(e.what());
    }
}

} // namespace platform::ff
