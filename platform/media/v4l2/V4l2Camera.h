#pragma once

// Internal to platform/media: a V4L2 video capture device.

#include "platform/media/Camera.h"

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

namespace platform::v4l2 {

// A capture device streaming YUYV or motion-JPEG (the size nearest 1280 x 720 it offers),
// converted to RGBA on its own capture thread; the newest frame waits for TakeFrame.
class V4l2Camera final : public Camera {
public:
    // Opens the device, starts streaming and waits for its first frame (at most firstFrameSeconds,
    // or until stop is requested). Throws platform::Failure naming the device and the reason.
    V4l2Camera(const std::filesystem::path& device, std::stop_token stop, double firstFrameSeconds = 3);
    ~V4l2Camera() override;
    V4l2Camera(const V4l2Camera&) = delete;
    V4l2Camera& operator=(const V4l2Camera&) = delete;

    // The video device nodes of a folder ("/dev/video0", "/dev/video1", ...) in number order.
    static std::vector<std::filesystem::path> DeviceNodes(const std::filesystem::path& folder = "/dev");
    // The first node of the folder that delivers frames. Throws platform::Failure listing why each
    // failed, or that there is none.
    static std::unique_ptr<Camera> OpenFirst(const std::filesystem::path& folder, std::stop_token stop);
    // Whether the device can be opened for capture now (not whether it delivers frames).
    static bool CanOpen(const std::filesystem::path& device, std::string* reason = nullptr);

    const std::string& Name() const override { return name_; }
    int Width() const override { return width_; }
    int Height() const override { return height_; }
    bool TakeFrame(double now, std::vector<uint8_t>& rgba) override;

private:
    struct Buffer {
        void* Start = nullptr;
        size_t Length = 0;
    };

    void Negotiate();
    void StartStreaming();
    void Capture(std::stop_token stop);
    void Close();

    std::string name_;
    int fd_ = -1;
    int wake_ = -1; // eventfd that ends the capture thread's wait
    int width_ = 0;
    int height_ = 0;
    bool mjpeg_ = false;
    std::vector<Buffer> buffers_;
    bool streaming_ = false;

    std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<uint8_t> latest_;
    uint64_t latestNumber_ = 0;
    uint64_t takenNumber_ = 0;
    std::string captureError_;
    std::jthread capture_;
};

} // namespace platform::v4l2
