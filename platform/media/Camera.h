#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// An open source of camera frames. Opening may block (a device negotiates its format and starts
// streaming), so the scanner opens cameras on a worker thread; TakeFrame is then called on the
// main thread and must not block.
class Camera {
public:
    virtual ~Camera() = default;

    virtual const std::string& Name() const = 0;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    // Degrees clockwise the picture must turn to stand upright, and whether it is mirrored.
    virtual int Rotation() const { return 0; }
    virtual bool Mirrored() const { return false; }

    // When a frame newer than the last one taken is there at real time `now`, swaps it into rgba
    // (Width() * Height() * 4 bytes, rows top to bottom) and returns true. A device that fails
    // throws platform::Failure.
    virtual bool TakeFrame(double now, std::vector<uint8_t>& rgba) = 0;
};

} // namespace platform
