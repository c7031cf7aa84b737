/*
 * Plays a folder of two PNG files as a camera and reads the rendered pixels to see that the screen
 * follows it. The ready callback hands the scanner's picture to the image, the frame callback
 * merely marks the view dirty, and a fixed-step subscription drives the scanner.
 */
#include "platform/gfx/PictureEncoder.h"
#include "platform/gfx/SoftwareRenderer.h"
#include "platform/media/SimCameraService.h"
#include "platform/scene/testing/SceneHarness.h"
#include "platform/ui/RawImage.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace {

using namespace platform;

// Camera frames reach the screen through a raw image: each new frame changes the picture in
// place and the renderer uploads it again.
TEST(CameraOnScreen, EachNewFrameIsDrawn) {
    testing_support::TempDir dir;
    std::filesystem::create_directories(dir / "frames");
    Picture red(64, 48);
    red.Fill({220, 0, 0, 255});
    PictureEncoder::SavePng(red, dir / "frames/1.png");
    Picture blue(64, 48);
    blue.Fill({0, 0, 220, 255});
    PictureEncoder::SavePng(blue, dir / "frames/2.png");

    SceneHarnessOptions options;
    options.Media.Camera = CameraSetting::Parse("file:" + (dir / "frames").string());
    SceneHarness h(options);
    auto scanner = h.GetMedia().Cameras().CreateScanner();
    Element* view = h.GetCanvas().Root().AddChild("Camera");
    view->SetSizeDelta({200, 150});
    auto* image = view->AddComponent<RawImage>();
    auto ready = scanner->OnReady([&] { image->SetPicture(scanner->Picture()); });
    auto frame = scanner->OnFrame([&] { view->MarkVisualDirty(); });
    auto update = h.GetPlatform().Loop().Subscribe(FramePhase::FixedStep, [&] { scanner->Update(); });
    scanner->StartCamera();

    // Both frames are one flat colour, so a single pixel tells which is showing, whatever the
    // scaling.
    auto centre = [&] {
        auto pixels = h.App().Renderer().ReadPixels();
        return pixels->At(pixels->Width() / 2, pixels->Height() / 2);
    };
    h.RunFrames(2);
    ASSERT_TRUE(scanner->IsReady());
    EXPECT_EQ(centre(), (Rgba8{220, 0, 0, 255}));
    h.RunSeconds(0.1);
    EXPECT_EQ(centre(), (Rgba8{0, 0, 220, 255}));
    // With two files the readings go red, blue, red; the last comes out red because playback has
    // wrapped round to 1.png.
    h.RunSeconds(0.1);
    EXPECT_EQ(centre(), (Rgba8{220, 0, 0, 255})) << "a folder plays in a loop";
}

} // namespace
