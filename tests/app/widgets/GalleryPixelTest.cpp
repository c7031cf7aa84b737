/*
 * Renders scenes at fixed sizes and checks the frames against stored PNG files. Each Shot supplies
 * a scene, a size and a function that drives the scene to the wanted state; the one parameterised
 * test loads, drives, captures and compares. Animations follow simulated time and so repeat
 * exactly, whereas pictures may arrive at varying moments of real time. The waiting helpers
 * therefore run frames until a known number has arrived, then let the scene come to rest.
 */
#include "app/media/GalleryThumbnails.h"
#include "app/startup/AppControllers.h"
#include "app/widgets/Slider2.h"
#include "platform/gfx/Picture.h"
#include "platform/gfx/PictureDecoder.h"
#include "platform/net/Network.h"
#include "platform/net/SimReachability.h"
#include "platform/scene/testing/SceneHarness.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

// The two gallery scenes, driven to a few fixed states and compared pixel by pixel with the
// pictures in tests/app/widgets/pixels. Refactorings of the UI code must leave them identical.
// GUIDE_UPDATE_PIXELS=1 writes the current frames as the new references instead.
struct Shot {
    // It also becomes the test's name, so it must be unique and use only letters, digits and
    // underscores, as GoogleTest requires.
    const char* Name; // the reference file, without ".png"
    const char* Scene;
    int Width, Height;
    // Runs after the scene has loaded and just before the capture, so it must end in a state that
    // is the same in every run.
    std::function<void(platform::SceneHarness&)> Drive;
};

// GoogleTest finds this overload through the type's namespace and prints the name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const Shot& shot, std::ostream* out) {
    *out << shot.Name;
}

// The path is fixed at compile time and lies in the source tree, so updated references show up as
// changed source files.
fs::path References() {
    return fs::path(GUIDE_SOURCE_DIR) / "tests/app/widgets/pixels";
}

// The list page must have been opened first. The short real sleep gives the loading time to
// proceed, which simulated frames alone would not; the limit of 400 rounds keeps a failed load
// from hanging the test.
void WaitForThumbnails(platform::SceneHarness& harness) {
    auto* thumbnails = harness.Get("Canvas/Pages/List").GetComponent<guide::GalleryThumbnails>();
    for (int i = 0; i < 400 && thumbnails->Loaded() < 12; ++i) {
        harness.RunFrames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // A failed ASSERT leaves only this helper, so the frame is still captured and compared
    // afterwards.
    ASSERT_EQ(thumbnails->Loaded(), 12);
    harness.RunSeconds(1.0); // whatever the arrival order, everything rests again
}

void WaitForGallery(platform::SceneHarness& harness) {
    auto& gallery = *harness.Get("Canvas/GallerySlider").GetComponent<guide::Slider2>();
    // Waits for all seven slides, because a frame taken earlier would depend on how many had
    // arrived.
    for (int i = 0; i < 400 && gallery.Slides().size() < 7; ++i) {
        harness.RunFrames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(gallery.Slides().size(), 7u);
    harness.RunFrames(30);
}

// Equal pictures, or a message with the first differing pixel and how many differ.
std::string Compare(const platform::Picture& expected, const platform::Picture& actual) {
    // Sizes come first, since the loop reads both pictures with the coordinates of the expected
    // one.
    if (expected.Width() != actual.Width() || expected.Height() != actual.Height()) {
        return "size " + std::to_string(actual.Width()) + "x" + std::to_string(actual.Height()) +
               ", expected " + std::to_string(expected.Width()) + "x" + std::to_string(expected.Height());
    }
    int differing = 0;
    std::string first;
    for (int y = 0; y < expected.Height(); ++y) {
        for (int x = 0; x < expected.Width(); ++x) {
            if (expected.At(x, y) != actual.At(x, y)) {
                // The count is 0 only at the first difference, so that position alone is kept.
                // Rows are scanned from y = 0, each from x = 0.
                if (differing++ == 0) {
                    first = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
                }
            }
        }
    }
    // An empty string means equal, which is what the test expects.
    return differing == 0 ? "" : std::to_string(differing) + " pixels differ, the first at " + first;
}

class GalleryPixelTest : public ::testing::TestWithParam<Shot> {};

TEST_P(GalleryPixelTest, TheFrameMatchesItsReferencePixelForPixel) {
    const Shot& shot = GetParam();
    platform::SceneHarnessOptions options;
    options.Headless.PixelWidth = shot.Width;
    options.Headless.PixelHeight = shot.Height;
    platform::SceneHarness harness(options);
    // Created before the scene loads, so that its pictures have a network service to ask, and
    // destroyed before the harness whose platform it uses.
    platform::Network network(harness.GetPlatform(), std::make_unique<platform::SimReachability>());
    // Registration comes before loading, because the scenes are built with these controllers.
    guide::RegisterAppControllers();
    harness.LoadScene(shot.Scene);
    shot.Drive(harness);

    const fs::path taken = harness.GetPlatform().GetPaths().DataDir / "shot.png";
    harness.App().Screenshot(taken);
    const fs::path reference = References() / (std::string(shot.Name) + ".png");
    const char* update = std::getenv("GUIDE_UPDATE_PIXELS");
    // Only the exact value "1" updates. The new reference is then compared with the frame it was
    // copied from, so an updating run passes through the same checks.
    if (update && std::string(update) == "1") {
        fs::create_directories(reference.parent_path());
        fs::copy_file(taken, reference, fs::copy_options::overwrite_existing);
    }
    ASSERT_TRUE(fs::exists(reference)) << reference;
    // Decoded pixels are compared, not file bytes, so a different PNG compression makes no
    // difference.
    const std::string difference = Compare(*platform::PictureDecoder::DecodeFile(reference),
                                           *platform::PictureDecoder::DecodeFile(taken));
    EXPECT_EQ(difference, "") << shot.Name;
    // The rule is static and would outlive this harness, so it is cleared for the tests that
    // follow in the same process.
    guide::Slider2::SetPictureAddressRule({});
}

// The seconds are simulated time after the tap; they decide how far the animation it starts has
// come.
void Tap(platform::SceneHarness& h, const char* path, double seconds) {
    h.Tap(path);
    h.RunSeconds(seconds);
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, GalleryPixelTest,
    ::testing::Values(
        Shot{"ui_gallery_360x640_texts", "ui_gallery", 360, 640, [](auto& h) { h.RunSeconds(0.5); }},
        Shot{"ui_gallery_360x640_pictures", "ui_gallery", 360, 640,
             [](auto& h) { Tap(h, "Canvas/TabBar/Tabs/Tab1", 1.8); }},
        Shot{"ui_gallery_360x640_dialog", "ui_gallery", 360, 640,
             [](auto& h) {
                 Tap(h, "Canvas/TabBar/Tabs/Tab1", 1.8);
                 Tap(h, "Canvas/Pages/Pictures/Buttons/OpenDialog", 0.6);
             }},
        Shot{"ui_gallery_360x640_list", "ui_gallery", 360, 640,
             [](auto& h) {
                 Tap(h, "Canvas/TabBar/Tabs/Tab2", 0.6);
                 WaitForThumbnails(h);
             }},
        Shot{"ui_gallery_360x640_map_zoomed", "ui_gallery", 360, 640,
             [](auto& h) {
                 Tap(h, "Canvas/TabBar/Tabs/Tab3", 0.6);
                 // Two zoom steps, with no extra waiting between them; only the second is given
                 // time to play.
                 h.Tap("Canvas/Pages/Map/Frame/ZoomIn");
                 Tap(h, "Canvas/Pages/Map/Frame/ZoomIn", 0.3);
             }},
        Shot{"ui_gallery_412x915_texts", "ui_gallery", 412, 915, [](auto& h) { h.RunSeconds(0.5); }},
        Shot{"ui_gallery_412x915_list", "ui_gallery", 412, 915,
             [](auto& h) {
                 Tap(h, "Canvas/TabBar/Tabs/Tab2", 0.6);
                 WaitForThumbnails(h);
             }},
        Shot{"widget_gallery_360x640_rest", "widget_gallery", 360, 640, [](auto& h) { WaitForGallery(h); }},
        Shot{"widget_gallery_360x640_glide", "widget_gallery", 360, 640,
             [](auto& h) {
                 WaitForGallery(h);
                 Tap(h, "Canvas/GallerySlider/Arrows/Right", 0.5);
                 // The bar and the slider are both set moving and captured three frames later, to
                 // pin down the picture in mid-glide.
                 h.Tap("Canvas/CarouselBar/Next");
                 h.Tap("Canvas/GallerySlider/Arrows/Right");
                 h.RunFrames(3);
             }},
        Shot{"widget_gallery_412x915_settled", "widget_gallery", 412, 915,
             [](auto& h) {
                 WaitForGallery(h);
                 h.Tap("Canvas/CarouselBar/Next");
                 // Here 1.5 s pass after the last tap, so the same two controls are captured at
                 // rest.
                 Tap(h, "Canvas/GallerySlider/Arrows/Right", 1.5);
             }}),
    [](const ::testing::TestParamInfo<Shot>& info) { return std::string(info.param.Name); });

} // namespace
