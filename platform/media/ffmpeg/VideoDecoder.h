#pragma once

// Internal to platform/media: a video file decoded on a worker thread.

#include "platform/media/sdl/PcmStream.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace platform::ff {

struct VideoFrame {
    double Time = 0; // seconds from the start of the video
    std::vector<uint8_t> Rgba;
};

struct VideoInfo {
    int Width = 0;
    int Height = 0;
    double Length = 0;
    double FrameDuration = 1.0 / 30;
};

// Opens the file and keeps a few RGBA frames decoded ahead; the sound goes into a PCM stream at
// the device's format as it is decoded (what does not fit is dropped, so sound never holds the
// pictures up). Destroying it stops the worker.
class VideoDecoder {
public:
    struct Sound {
        std::shared_ptr<sdl::PcmStream> Stream; // none: the sound is not decoded
        int Rate = 48000;
        int Channels = 2;
    };

    VideoDecoder(std::filesystem::path file, Sound sound);
    ~VideoDecoder();
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    enum class Status { Opening, Ready, Failed };
    // Ready once the first frame is decoded. With wait, blocks until the opening has ended.
    Status Opened(bool wait, VideoInfo& info, std::string& error);

    // The latest decoded frame due at time (earlier ones are dropped), swapped into out. With wait,
    // blocks until the frames up to time are decoded (or the video ends), so that simulated runs
    // repeat exactly.
    bool TakeDue(double time, bool wait, VideoFrame& out);
    // The next decoded frame whatever its time (the first one, once opened), swapped into out;
    // waits for it unless the video has ended.
    bool TakeNext(VideoFrame& out);
    // Every frame has been taken and no more will come.
    bool Finished();
    // Gives a frame's buffer back for reuse.
    void Recycle(std::vector<uint8_t>&& buffer);
    // Goes back to the start; frames decoded before are dropped.
    void Restart();

private:
    struct Codec;
    void Run(std::stop_token stop);

    std::filesystem::path file_;
    Sound sound_;

    std::mutex mutex_;
    std::condition_variable_any changed_;
    Status status_ = Status::Opening;
    VideoInfo info_;
    std::string error_;
    std::deque<VideoFrame> queue_;
    std::vector<std::vector<uint8_t>> spare_;
    bool ended_ = false; // the worker decoded the last frame
    bool restart_ = false;
    std::jthread worker_; // last: stopped and joined first
};

} // namespace platform::ff
