/*
 * Walks through a demonstration scene with simulated taps and drags, reading elements by their
 * scene path after each step, then plays a scripted tour that must leave its files on disk. The
 * walk runs once for each screen size, and its stages build on one another: each starts from the
 * page and state the previous one left. Both tests register the controllers before any scene is
 * loaded and finish by requiring a log without errors.
 */
#include "app/media/GalleryThumbnails.h"
#include "app/widgets/UiGalleryController.h"
#include "app/widgets/WidgetControllers.h"

#include "platform/net/Network.h"
#include "platform/net/SimReachability.h"
#include "platform/scene/HeadlessApp.h"
#include "platform/scene/testing/SceneHarness.h"
#include "platform/ui/Element.h"
#include "platform/ui/Image.h"
#include "platform/ui/PinchZoomScrollView.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace {

// The demonstration scene, driven like a visitor would. With GUIDE_SCREENSHOT_DIR set, each
// stage is also written there as a PNG for a look at phone size.
class UiGalleryTest : public ::testing::TestWithParam<std::pair<int, int>> {
protected:
    // Static, because it is called from the initialiser list while the fixture is still being
    // built.
    static platform::SceneHarnessOptions Options(std::pair<int, int> pixels) {
        platform::SceneHarnessOptions options;
        options.Headless.PixelWidth = pixels.first;
        options.Headless.PixelHeight = pixels.second;
        return options;
    }

    UiGalleryTest()
        : harness(Options(GetParam())),
          network(harness.GetPlatform(), std::make_unique<platform::SimReachability>()) {
        // Registration comes before LoadScene, since the scene's elements carry these controllers
        // and one of them is fetched from the canvas right afterwards.
        guide::RegisterWidgetControllers();
        guide::RegisterMediaControllers();
        harness.LoadScene("ui_gallery");
        harness.RunFrames(2);
        controller = harness.Get("Canvas").GetComponent<guide::UiGalleryController>();
    }

    // Does nothing unless the variable is set and not empty. At 360 by 640 the name "1_texts"
    // gives ui_gallery_360x640_1_texts.png, so the sizes do not overwrite each other.
    void Shot(const std::string& name) {
        const char* dir = std::getenv("GUIDE_SCREENSHOT_DIR");
        if (dir && *dir) {
            harness.App().Screenshot(std::string(dir) + "/ui_gallery_" + std::to_string(GetParam().first) +
                                     "x" + std::to_string(GetParam().second) + "_" + name + ".png");
        }
    }

    float Alpha(const std::string& path) { return harness.State(path).Alpha; }

    // The network is built on the harness's platform, so it must be declared after the harness,
    // which also destroys it first.
    platform::SceneHarness harness;
    platform::Network network;
    guide::UiGalleryController* controller = nullptr;
};

TEST_P(UiGalleryTest, EveryPageWorksAsAVisitorUsesIt) {
    ASSERT_NE(controller, nullptr);
    EXPECT_FALSE(harness.Log().Contains(platform::LogLevel::Error, "")) << harness.Log().All();
    EXPECT_EQ(Alpha("Canvas/Pages/Texts"), 1);
    EXPECT_EQ(Alpha("Canvas/Pages/Pictures"), 0);
    Shot("1_texts");

    harness.Tap("Canvas/TabBar/Tabs/Tab1");
    // The page number changes within the first 0.3 seconds, but the opacities are compared with
    // exactly 0 and 1, so the fade gets another 1.5 seconds to finish.
    harness.RunSeconds(0.3);
    EXPECT_EQ(controller->CurrentPage(), 1u);
    harness.RunSeconds(1.5);
    EXPECT_EQ(Alpha("Canvas/Pages/Texts"), 0);
    EXPECT_EQ(Alpha("Canvas/Pages/Pictures"), 1);
    EXPECT_FLOAT_EQ(harness.Get("Canvas/Pages/Pictures/Radial/Picture/Ring")
                        .GetComponent<platform::Image>()
                        ->FillAmount(),
                    0.72f);
    EXPECT_EQ(harness.State("Canvas/Pages/Pictures/Radial/Picture/Percent").Text, "72%");
    Shot("2_pictures");

    harness.Tap("Canvas/Pages/Pictures/Buttons/OpenDialog");
    harness.RunSeconds(0.6);
    EXPECT_EQ(Alpha("Canvas/UIDialog/Box"), 1);
    Shot("3_dialog");
    harness.Tap("Canvas/UIDialog/Box/Buttons/Accept");
    harness.RunSeconds(0.5);
    EXPECT_FALSE(harness.State("Canvas/UIDialog").Active);
    EXPECT_EQ(harness.State("Canvas/Toast").Alpha, 1);
    EXPECT_EQ(harness.State("Canvas/Toast/Label").Text, "Köszönjük! Thank you! Dankeschön!");
    Shot("4_toast");
    harness.Tap("Canvas/Toast");
    EXPECT_EQ(harness.State("Canvas/Toast").Alpha, 0) << "a tap hides the toast";

    harness.Tap("Canvas/TabBar/Tabs/Tab2");
    harness.RunSeconds(0.6);
    // Thumbnails need real time to load, not just simulated time, so each round runs one frame and
    // sleeps two milliseconds. The loop stops at 12 loaded or after 200 rounds, about 0.4 seconds
    // of sleep; the check below it then reports a shortfall.
    for (int i = 0;
         i < 200 && harness.Get("Canvas/Pages/List").GetComponent<guide::GalleryThumbnails>()->Loaded() < 12;
         ++i) {
        harness.RunFrames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(harness.Get("Canvas/Pages/List").GetComponent<guide::GalleryThumbnails>()->Loaded(), 12);
    EXPECT_EQ(harness.Get("Canvas/Pages/List/Scroll/Content/Row01/Thumb").ChildCount(), 1u);
    EXPECT_FLOAT_EQ(harness.Get("Canvas/Pages/List/Scroll/Content/Row01/Thumb/EmptyImage").Height(), 56);
    harness.RunFrames(2);
    Shot("5_list");
    const float firstRowY = harness.State("Canvas/Pages/List/Scroll/Content/Row01").WorldRect.Y;
    // The drag covers 200 units along y. The first row has to follow by more than 100 once the
    // list has had 1.5 seconds to settle.
    harness.App().Drag({180, 300}, {180, 500}, 0.3);
    harness.RunSeconds(1.5);
    EXPECT_GT(harness.State("Canvas/Pages/List/Scroll/Content/Row01").WorldRect.Y, firstRowY + 100);
    Shot("6_list_scrolled");

    harness.Tap("Canvas/TabBar/Tabs/Tab3");
    harness.RunSeconds(0.6);
    auto* map = harness.Get("Canvas/Pages/Map/Frame/MapView").GetComponent<platform::PinchZoomScrollView>();
    const float zoomBefore = map->Zoom();
    const float markerWidth =
        harness.State("Canvas/Pages/Map/Frame/MapView/MapContent/Marker03").WorldRect.Width;
    Shot("7_map");
    harness.Tap("Canvas/Pages/Map/Frame/ZoomIn");
    harness.Tap("Canvas/Pages/Map/Frame/ZoomIn");
    harness.RunSeconds(0.3);
    // Two taps multiply the zoom by 2.25, which is 1.5 per tap when the steps are equal: from 1 to
    // 1.5 to 2.25.
    EXPECT_NEAR(map->Zoom(), zoomBefore * 2.25f, 1e-3);
    EXPECT_NEAR(harness.State("Canvas/Pages/Map/Frame/MapView/MapContent/Marker03").WorldRect.Width,
                markerWidth, 0.01f)
        << "markers keep their size while the map zooms";
    Shot("8_map_zoomed");
    EXPECT_FALSE(harness.Log().Contains(platform::LogLevel::Error, "")) << harness.Log().All();
}

// The tour script shipped for headless runs plays through and leaves its screenshots and tree dump.
TEST(UiGalleryTourTest, TheTourScriptRunsAndWritesItsPictures) {
    platform::SceneHarness harness;
    platform::Network network(harness.GetPlatform(), std::make_unique<platform::SimReachability>());
    guide::RegisterWidgetControllers();
    guide::RegisterMediaControllers();
    // The script writes to the relative folder out/ui_gallery, so the working directory moves into
    // the harness's data folder for the run. EXPECT_NO_THROW catches an exception from the script,
    // so the old directory is restored even then, and tests that follow in this process are not
    // affected.
    const auto previous = std::filesystem::current_path();
    const auto work = harness.GetPlatform().GetPaths().DataDir / "tour";
    std::filesystem::create_directories(work);
    std::filesystem::current_path(work);
    EXPECT_NO_THROW(
        harness.App().RunScript(std::string(GUIDE_SOURCE_DIR) + "/tests/app/widgets/ui_gallery_tour.json"));
    std::filesystem::current_path(previous);
    for (const char* name : {"1_texts", "3_dialog", "4_toast", "6_list_scrolled", "8_map_zoomed"}) {
        EXPECT_TRUE(std::filesystem::exists(work / "out/ui_gallery" / (std::string(name) + ".png"))) << name;
    }
    EXPECT_TRUE(std::filesystem::exists(work / "out/ui_gallery/tree.json"));
    EXPECT_FALSE(harness.Log().Contains(platform::LogLevel::Error, "")) << harness.Log().All();
}

// Each pair is a width and a height in pixels, handed to the fixture through GetParam.
INSTANTIATE_TEST_SUITE_P(PhoneSizes, UiGalleryTest,
                         ::testing::Values(std::pair{360, 640}, std::pair{412, 915}, std::pair{320, 568}));

} // namespace
