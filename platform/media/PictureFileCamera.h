#pragma once

#include "platform/gfx/Picture.h"
#include "platform/media/Camera.h"

#include <filesystem>
#include <vector>

namespace platform {

// A camera that shows pictures: one PNG or JPEG file, or every PNG and JPEG file of a folder in
// name order, at a frame rate on the clock it is read with, from the moment of the first frame.
// The folder plays in a loop; a single picture gives the same frame at every tick, as a camera
// held still does. Frames of other sizes than the first are left out (with a warning).
class PictureFileCamera final : public Camera {
public:
    // Reads and decodes the pictures. Throws platform::Failure when there is none to show.
    explicit PictureFileCamera(const std::filesystem::path& path, double framesPerSecond = 10);

    // The pictures a path names (a file, or the PNG and JPEG files of a folder), without reading them.
    static std::vector<std::filesystem::path> PictureFiles(const std::filesystem::path& path);

    const std::string& Name() const override { return name_; }
    int Width() const override { return width_; }
    int Height() const override { return height_; }
    bool TakeFrame(double now, std::vector<uint8_t>& rgba) override;

private:
    std::string name_;
    std::vector<MutablePicturePtr> frames_;
    double framesPerSecond_;
    int width_ = 0;
    int height_ = 0;
    bool started_ = false;
    double start_ = 0;
    long long last_ = -1;
};

} // namespace platform
