#pragma once

#include "platform/gfx/Renderer.h"

#include <memory>

namespace platform {

// Headless renderer: draws into an in-memory surface, mostly by its own compositing (several
// times faster than SDL's software renderer), with SDL's software renderer for sliced and
// pie-filled pictures. Needs no video driver and no display; used by tests, headless
// runs and screenshots.
class SoftwareRenderer : public Renderer {
public:
    // Output of pixelWidth × pixelHeight pixels (360 × 640 is the canvas at scale 1).
    SoftwareRenderer(int pixelWidth, int pixelHeight);
    ~SoftwareRenderer() override;

    int PixelWidth() const override;
    int PixelHeight() const override;
    // Changes the output size; the next frame draws at the new size.
    void Resize(int pixelWidth, int pixelHeight);

    void BeginFrame(Color clear) override;
    void Draw(const DrawList& list) override;
    void EndFrame() override;
    MutablePicturePtr ReadPixels() override;
    size_t CachedTextureCount() const override;
    size_t TextureUploadCount() const override;

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace platform
