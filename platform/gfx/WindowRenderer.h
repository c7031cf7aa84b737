#pragma once

#include "platform/gfx/Renderer.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

namespace platform {

// Desktop renderer: a resizable portrait SDL window with an SDL renderer (accelerated when
// available, software otherwise). The canvas follows the window's current output size. Events
// of the window are read by whoever pumps SDL events; WindowId() identifies them.
class WindowRenderer : public Renderer {
public:
    struct Options {
        std::string Title = "Guide";
        int Width = 405; // window size in screen pixels
        int Height = 720;
        bool VSync = true;
    };

    // Initialises SDL video; throws platform::Failure when no window can be made.
    explicit WindowRenderer(const Options& options);
    ~WindowRenderer() override;

    int PixelWidth() const override;
    int PixelHeight() const override;
    uint32_t WindowId() const;
    // Output pixels per window coordinate (above 1 on high-density screens); pointer events
    // arrive in window coordinates and are multiplied by this to reach canvas pixels.
    float WindowToPixelScale() const;
    void SetTitle(const std::string& title);

    // Call when the window's size changed: a resized window takes back the portrait aspect it was
    // opened with (a phone's screen). Maximised and full-screen windows are left as they are.
    void KeepAspect();
    // The size a window resized from `before` to `after` takes to keep width / height = aspect:
    // the side that changed more leads; the result fits within `limit` (0 × 0: no limit).
    using Size = std::pair<int, int>;
    static Size AspectSize(Size before, Size after, double aspect, Size limit);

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
