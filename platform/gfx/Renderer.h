#pragma once

#include "platform/core/Color.h"
#include "platform/gfx/DrawList.h"
#include "platform/gfx/Picture.h"

#include <filesystem>
#include <memory>

namespace platform {

// The portrait phone reference the layout is designed for, in layout units.
constexpr float ReferenceCanvasWidth = 360;
constexpr float ReferenceCanvasHeight = 640;

// How layout units map to output pixels: the canvas scales by width, so the canvas is always
// ReferenceCanvasWidth units wide and Height units tall.
struct CanvasMetrics {
    int PixelWidth = 0;
    int PixelHeight = 0;
    float Scale = 1;  // pixels per layout unit = PixelWidth / ReferenceCanvasWidth
    float Width = 0;  // layout units (ReferenceCanvasWidth)
    float Height = 0; // layout units (PixelHeight / Scale)

    static CanvasMetrics ForPixels(int pixelWidth, int pixelHeight);
};

// Draws frames of draw lists. Two backends paint the same picture: WindowRenderer (a desktop
// window) and SoftwareRenderer (headless, into memory, for tests and screenshots). Main thread
// only. Textures are made once per Picture (by Picture::Id and Version) and dropped some frames
// after the picture is gone; text layouts are rasterised once and reused while they live. The
// headless renderer keeps a copy per colour of tint and per steady scaled size instead (a few
// per picture at most); the texture counts below count every copy.
class Renderer {
public:
    virtual ~Renderer() = default;

    // Output size in pixels, and the canvas mapping derived from it.
    virtual int PixelWidth() const = 0;
    virtual int PixelHeight() const = 0;
    CanvasMetrics Canvas() const { return CanvasMetrics::ForPixels(PixelWidth(), PixelHeight()); }

    // One frame: clear, draw any number of lists, end (a window presents).
    virtual void BeginFrame(Color clear) = 0;
    virtual void Draw(const DrawList& list) = 0;
    virtual void EndFrame() = 0;

    // The pixels of the last frame drawn (before EndFrame on a window; any time headless).
    virtual MutablePicturePtr ReadPixels() = 0;
    // ReadPixels written as a PNG file; throws platform::Failure when it cannot be written.
    void SavePng(const std::filesystem::path& path);

    // Number of textures currently held (for tests of the cache and for frame statistics).
    virtual size_t CachedTextureCount() const = 0;
    // Number of texture uploads since creation (a steady frame uploads none).
    virtual size_t TextureUploadCount() const = 0;
};

} // namespace platform
