/*
 * Finds video nodes, opens one and keeps its newest picture ready as RGBA. The constructor agrees
 * on a format, maps and queues the driver's buffers, then starts a thread that takes filled
 * buffers, converts them and gives them back. That thread and TakeFrame share latest_,
 * latestNumber_ and captureError_ under mutex_; the pictures change hands by swapping vectors, and
 * a picture not taken in time is replaced. A failure on the thread is stored as text and thrown
 * from the constructor or TakeFrame. Close undoes the opening in an order that ends the thread
 * before its buffers and descriptors go.
 */
#include "platform/media/v4l2/V4l2Camera.h"

#include "platform/core/Failure.h"
#include "platform/core/Log.h"
#include "platform/media/ffmpeg/CameraPixels.h"

#include <fcntl.h>
#include <linux/videodev2.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace platform::v4l2 {

namespace {

// The size is a request: Negotiate stores whatever size the driver answers with.
constexpr int WantedWidth = 1280;
constexpr int WantedHeight = 720;
constexpr unsigned BufferCount = 4;
// A camera that sends this many broken frames in a row has failed.
constexpr int BrokenFramesInARow = 30;

// Repeats a call that a signal interrupted; on any other failure errno is left for the caller to
// read.
int Ioctl(int fd, unsigned long request, void* argument) {
    int result = 0;
    do {
        result = ::ioctl(fd, request, argument);
    } while (result == -1 && errno == EINTR);
    return result;
}

// Reads errno, so it has to follow the failed call before another call can change it.
std::string SystemError(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

bool Offers(int fd, uint32_t pixelFormat) {
    v4l2_fmtdesc description{};
    description.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    // The driver lists its formats by index and fails the call past the last one, which ends the
    // loop.
    for (description.index = 0; Ioctl(fd, VIDIOC_ENUM_FMT, &description) == 0; ++description.index) {
        if (description.pixelformat == pixelFormat) {
            return true;
        }
    }
    return false;
}

// The node's number ("video12" -> 12), or -1 for other names.
int NodeNumber(const std::string& name) {
    // "video" is 5 characters long, so a bare "video" has no number to read.
    if (!name.starts_with("video") || name.size() == 5) {
        return -1;
    }
    for (size_t i = 5; i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9') {
            return -1;
        }
    }
    return std::atoi(name.c_str() + 5);
}

} // namespace

std::vector<std::filesystem::path> V4l2Camera::DeviceNodes(const std::filesystem::path& folder) {
    std::vector<std::pair<int, std::filesystem::path>> found;
    // With an error code, a folder that can't be opened gives an empty list instead of an
    // exception.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const int number = NodeNumber(entry.path().filename().string());
        if (number >= 0 && entry.is_character_file(error)) {
            found.emplace_back(number, entry.path());
        }
    }
    // Pairs sort by number first, so video2 comes before video10, which sorting by path would
    // reverse.
    std::sort(found.begin(), found.end());
    std::vector<std::filesystem::path> nodes;
    for (auto& [number, path] : found) {
        nodes.push_back(std::move(path));
    }
    return nodes;
}

// Opens the node only to ask for its capabilities and closes it again. The reason may be null, and
// is written only when the answer is false.
bool V4l2Camera::CanOpen(const std::filesystem::path& device, std::string* reason) {
    const int fd = ::open(device.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (reason) {
            *reason = SystemError(device.string());
        }
        return false;
    }
    v4l2_capability capability{};
    // The capabilities field covers the whole physical device, which may have several nodes;
    // device_caps, when the driver fills it, covers just this node. Without that choice a webcam's
    // metadata node could pass for a capture node.
    const bool capture =
        Ioctl(fd, VIDIOC_QUERYCAP, &capability) == 0 &&
        ((capability.capabilities & V4L2_CAP_DEVICE_CAPS ? capability.device_caps : capability.capabilities) &
         V4L2_CAP_VIDEO_CAPTURE) != 0;
    ::close(fd);
    if (!capture && reason) {
        *reason = device.string() + " is not a video capture device";
    }
    return capture;
}

// Each try runs the full constructor, so a node that opens but sends nothing can hold this up for
// the default 3 seconds before the next is tried. A stop request ends the search between nodes,
// and also ends the wait inside the constructor.
std::unique_ptr<Camera> V4l2Camera::OpenFirst(const std::filesystem::path& folder, std::stop_token stop) {
    std::string reasons;
    for (const auto& node : DeviceNodes(folder)) {
        if (stop.stop_requested()) {
            break;
        }
        try {
            return std::make_unique<V4l2Camera>(node, stop);
        } catch (const std::exception& e) {
            // A failed node only adds its reason, as in "first; second", and the search goes on.
            reasons += std::string(reasons.empty() ? "" : "; ") + e.what();
        }
    }
    if (reasons.empty()) {
        throw Failure("no camera device in " + folder.string());
    }
    throw Failure(reasons);
}

V4l2Camera::V4l2Camera(const std::filesystem::path& device, std::stop_token stop, double firstFrameSeconds)
    : name_(device.string()) {
    // Non-blocking, so that taking a frame when none is ready returns EAGAIN and the capture
    // thread stays able to notice a stop.
    fd_ = ::open(device.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) {
        throw Failure(SystemError(name_));
    }
    try {
        // The order matters: buffer sizes follow from the format, and the thread needs the stream,
        // the format and wake_ in place before it starts.
        Negotiate();
        StartStreaming();
        wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (wake_ < 0) {
            throw Failure(SystemError("eventfd"));
        }
        capture_ = std::jthread([this](std::stop_token captureStop) { Capture(captureStop); });
        std::unique_lock lock(mutex_);
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::duration<double>(firstFrameSeconds);
        while (latestNumber_ == 0 && captureError_.empty() && !stop.stop_requested() &&
               std::chrono::steady_clock::now() < deadline) {
            // A stop request doesn't signal arrived_, so the wait is cut into 50 ms slices to
            // check for it and for the deadline.
            arrived_.wait_for(lock, std::chrono::milliseconds(50));
        }
        // One delivered frame makes the opening a success, even if a stop or an error came right
        // after it; such an error then surfaces in TakeFrame.
        if (latestNumber_ == 0) {
            std::string why = !captureError_.empty()  ? captureError_
                              : stop.stop_requested() ? std::string("opening stopped")
                                                      : std::string("no frame arrived");
            lock.unlock();
            throw Failure(name_ + ": " + why);
        }
    } catch (...) {
        // The destructor doesn't run for a constructor that throws, so whatever was opened so far
        // is released here.
        Close();
        throw;
    }
}

V4l2Camera::~V4l2Camera() {
    Close();
}

void V4l2Camera::Negotiate() {
    v4l2_capability capability{};
    if (Ioctl(fd_, VIDIOC_QUERYCAP, &capability) != 0) {
        throw Failure(name_ + " is not a video device");
    }
    const uint32_t caps =
        capability.capabilities & V4L2_CAP_DEVICE_CAPS ? capability.device_caps : capability.capabilities;
    if (!(caps & V4L2_CAP_VIDEO_CAPTURE) || !(caps & V4L2_CAP_STREAMING)) {
        throw Failure(name_ + " is not a streaming video capture device");
    }
    // Motion-JPEG gives webcams their full frame rate at 720p; YUYV is what every webcam has.
    uint32_t pixelFormat = 0;
    if (Offers(fd_, V4L2_PIX_FMT_MJPEG)) {
        pixelFormat = V4L2_PIX_FMT_MJPEG;
    } else if (Offers(fd_, V4L2_PIX_FMT_YUYV)) {
        pixelFormat = V4L2_PIX_FMT_YUYV;
    } else {
        throw Failure(name_ + " offers neither YUYV nor motion-JPEG frames");
    }
    v4l2_format format{};
    format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    format.fmt.pix.width = WantedWidth;
    format.fmt.pix.height = WantedHeight;
    format.fmt.pix.pixelformat = pixelFormat;
    format.fmt.pix.field = V4L2_FIELD_ANY;
    if (Ioctl(fd_, VIDIOC_S_FMT, &format) != 0) {
        throw Failure(SystemError(name_ + ": setting the format"));
    }
    // A driver may answer the request with another format instead of failing. The capture thread
    // converts by the format chosen above, so a substitute is refused.
    if (format.fmt.pix.pixelformat != pixelFormat || format.fmt.pix.width == 0 ||
        format.fmt.pix.height == 0) {
        throw Failure(name_ + " did not take the frame format");
    }
    width_ = static_cast<int>(format.fmt.pix.width);
    height_ = static_cast<int>(format.fmt.pix.height);
    mjpeg_ = pixelFormat == V4L2_PIX_FMT_MJPEG;
}

void V4l2Camera::StartStreaming() {
    v4l2_requestbuffers request{};
    request.count = BufferCount;
    request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    request.memory = V4L2_MEMORY_MMAP;
    if (Ioctl(fd_, VIDIOC_REQBUFS, &request) != 0 || request.count == 0) {
        throw Failure(SystemError(name_ + ": asking for capture buffers"));
    }
    // The driver may grant a different number of buffers than asked for, so the loop runs over the
    // count it returned.
    for (unsigned i = 0; i < request.count; ++i) {
        v4l2_buffer buffer{};
        buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        buffer.memory = V4L2_MEMORY_MMAP;
        buffer.index = i;
        if (Ioctl(fd_, VIDIOC_QUERYBUF, &buffer) != 0) {
            throw Failure(SystemError(name_ + ": reading a capture buffer"));
        }
        void* start =
            ::mmap(nullptr, buffer.length, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, buffer.m.offset);
        if (start == MAP_FAILED) {
            throw Failure(SystemError(name_ + ": mapping a capture buffer"));
        }
        // Recorded before queueing, so that Close also unmaps this buffer if the next call fails.
        buffers_.push_back({start, buffer.length});
        if (Ioctl(fd_, VIDIOC_QBUF, &buffer) != 0) {
            throw Failure(SystemError(name_ + ": queueing a capture buffer"));
        }
    }
    v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (Ioctl(fd_, VIDIOC_STREAMON, &type) != 0) {
        throw Failure(SystemError(name_ + ": starting the stream"));
    }
    streaming_ = true;
}

// Body of the capture thread. No failure may leave it as an exception, since that would end the
// process; the text goes into captureError_ and the thread ends.
void V4l2Camera::Capture(std::stop_token stop) {
    std::vector<uint8_t> rgba;
    int broken = 0;
    try {
        ff::CameraPixels pixels(mjpeg_ ? ff::CameraPixelFormat::Mjpeg : ff::CameraPixelFormat::Yuyv, width_,
                                height_);
        while (!stop.stop_requested()) {
            pollfd waits[2] = {{fd_, POLLIN, 0}, {wake_, POLLIN, 0}};
            const int ready = ::poll(waits, 2, 500);
            if (ready < 0 && errno != EINTR) {
                throw Failure(SystemError(name_ + ": waiting for a frame"));
            }
            // A signal also lands here, with ready at -1. The wake event is never read back; the
            // loop condition sees the stop that Close requested before writing it.
            if (ready <= 0 || (waits[1].revents & POLLIN)) {
                continue; // a time-out, or woken to end
            }
            if (waits[0].revents & (POLLERR | POLLHUP)) {
                throw Failure(name_ + " went away");
            }
            v4l2_buffer buffer{};
            buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            buffer.memory = V4L2_MEMORY_MMAP;
            if (Ioctl(fd_, VIDIOC_DQBUF, &buffer) != 0) {
                if (errno == EAGAIN) {
                    continue;
                }
                throw Failure(SystemError(name_ + ": taking a frame"));
            }
            bool converted = false;
            // A buffer the driver flags as damaged is not converted and doesn't touch the broken
            // count, but is still queued again below.
            if (!(buffer.flags & V4L2_BUF_FLAG_ERROR) && buffer.index < buffers_.size()) {
                try {
                    const auto* start = static_cast<const uint8_t*>(buffers_[buffer.index].Start);
                    // Compressed frames fill only part of a buffer, so bytesused gives the length,
                    // capped at what was mapped.
                    pixels.ToRgba(
                        std::span(start, std::min<size_t>(buffer.bytesused, buffers_[buffer.index].Length)),
                        rgba);
                    converted = true;
                } catch (const std::exception& e) {
                    // Counts conversion failures since the last good frame: 29 failures and then a
                    // good frame start again from 0, while the 30th in a row ends the capture.
                    if (++broken >= BrokenFramesInARow) {
                        throw Failure(name_ + " sends only broken frames: " + e.what());
                    }
                }
            }
            // The pixels are already in rgba, so the buffer can go back before the frame is
            // published. Buffers kept here would leave the driver with none to fill.
            if (Ioctl(fd_, VIDIOC_QBUF, &buffer) != 0) {
                throw Failure(SystemError(name_ + ": giving a buffer back"));
            }
            if (converted) {
                broken = 0;
                std::lock_guard lock(mutex_);
                // The thread gets the previous picture's storage in return and reuses it for the
                // next conversion.
                latest_.swap(rgba);
                ++latestNumber_;
                arrived_.notify_all();
            }
        }
    } catch (const std::exception& e) {
        std::lock_guard lock(mutex_);
        captureError_ = e.what();
        arrived_.notify_all();
    }
}

// A stored error comes first, even if an untaken frame is waiting. With latestNumber_ at 7 and
// takenNumber_ at 4, the caller gets frame 7, and 5 and 6 are gone. On false, rgba is left
// untouched.
bool V4l2Camera::TakeFrame(double, std::vector<uint8_t>& rgba) {
    std::lock_guard lock(mutex_);
    if (!captureError_.empty()) {
        throw Failure(captureError_);
    }
    if (latestNumber_ == takenNumber_) {
        return false;
    }
    takenNumber_ = latestNumber_;
    // The caller's old vector becomes latest_ and later reaches the capture thread, so the same
    // storage keeps circulating.
    rgba.swap(latest_);
    return true;
}

// Each step checks its own state, so this works after a partly failed opening and does nothing
// when repeated.
void V4l2Camera::Close() {
    if (capture_.joinable()) {
        capture_.request_stop();
        const uint64_t one = 1;
        // Ends the poll at once. The result can be ignored because the poll's 500 ms time-out
        // would notice the stop as well.
        [[maybe_unused]] ssize_t written = ::write(wake_, &one, sizeof one);
        // The thread reads the mapped buffers and both descriptors, so it must be over before they
        // are released below.
        capture_.join();
    }
    if (streaming_) {
        v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        Ioctl(fd_, VIDIOC_STREAMOFF, &type);
        streaming_ = false;
    }
    for (const auto& buffer : buffers_) {
        ::munmap(buffer.Start, buffer.Length);
    }
    buffers_.clear();
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (wake_ >= 0) {
        ::close(wake_);
        wake_ = -1;
    }
}

} // namespace platform::v4l2
