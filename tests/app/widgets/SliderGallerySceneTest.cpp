/*
 * Loads the widget_gallery scene into a harness and checks that its carousel and its picture
 * gallery come up complete, move on button taps and keep their layout at another screen size. Boot
 * does the shared setup: controllers and picture address rule first, then the scene, then frames
 * until the slides exist. The rule is static state of Slider2, so whoever calls Boot has to reset
 * it afterwards; the fixture does that in its destructor, the size test in its last line. The
 * screenshots are written without being compared.
 */
#include "app/media/FileAddress.h"
#include "app/media/URLFixer.h"
#include "app/widgets/Slider.h"
#include "app/widgets/Slider2.h"
#include "app/widgets/SliderControllers.h"
#include "platform/gfx/PictureDecoder.h"
#include "platform/net/Network.h"
#include "platform/net/SimReachability.h"
#include "platform/scene/testing/SceneHarness.h"
#include "platform/ui/Image.h"

#include <gtest/gtest.h>

#include <filesystem>

using platform::Element;
namespace fs = std::filesystem;

namespace {

constexpr const char* CarouselPath = "Canvas/CarouselFrame/GalleryCarousel";
constexpr const char* SliderPath = "Canvas/GallerySlider";

guide::Slider2& GalleryOf(platform::SceneHarness& harness) {
    return *harness.Get(SliderPath).GetComponent<guide::Slider2>();
}

// Loads the scene and runs until its pictures are in and everything rests.
void Boot(platform::SceneHarness& harness) {
    // Registration and address rule come before LoadScene, so both are in place when the scene's
    // widgets start and ask for pictures.
    guide::RegisterSliderControllers();
    guide::Slider2::SetPictureAddressRule(
        [](const std::string& path) { return guide::FileAddressForRequest(guide::URLFixer(path, false)); });
    harness.LoadScene("widget_gallery");
    // Waits at most 240 frames for the seven slides. Running out of frames raises no failure here;
    // the slide count checks in the tests report it.
    for (int i = 0; i < 240 && GalleryOf(harness).Slides().size() < 7; ++i) {
        harness.RunFrames(1);
    }
    harness.RunFrames(30);
}

fs::path Shots() {
    return fs::path(GUIDE_BIN_DIR) / ".." / "screenshots";
}

// The gallery scene on the headless renderer, with its pictures read through the guide's own
// address rule. Screenshots land in the build tree for a person to look at.
class SliderGallerySceneTest : public ::testing::Test {
protected:
    SliderGallerySceneTest() { Boot(harness); }
    // An empty rule replaces the static one, which would otherwise outlive this fixture and reach
    // later tests in the same process.
    ~SliderGallerySceneTest() override { guide::Slider2::SetPictureAddressRule({}); }

    guide::Slider& Carousel() { return *harness.Get(CarouselPath).GetComponent<guide::Slider>(); }
    guide::Slider2& Gallery() { return GalleryOf(harness); }

    platform::SceneHarness harness;
    // Takes the harness's platform, so it must be declared after the harness; it is then also
    // destroyed before it.
    platform::Network network{harness.GetPlatform(), std::make_unique<platform::SimReachability>()};
};

TEST_F(SliderGallerySceneTest, CarouselAndGalleryComeUpWithTheirPagesPicturesAndDots) {
    guide::Slider& carousel = Carousel();
    ASSERT_TRUE(carousel.Initialized());
    EXPECT_EQ(carousel.SlideCount(), 5);
    EXPECT_EQ(harness.State("Canvas/Counter").Text, "1/5");
    EXPECT_EQ(harness.Get("Canvas/CarouselBar/Dots").ChildCount(), 6u) << "five dots and the position dot";

    guide::Slider2& gallery = Gallery();
    ASSERT_EQ(gallery.Slides().size(), 7u) << "two text slides and five pictures";
    // Slides 0 and 1 are text, so the pictures start at index 2; that first one is 384 pixels
    // wide, the other four 600.
    for (size_t i = 2; i < 7; ++i) {
        auto* image = gallery.Slides()[i]->Child(0)->GetComponent<platform::Image>();
        ASSERT_NE(image, nullptr);
        ASSERT_TRUE(image->GetPicture());
        EXPECT_EQ(image->GetPicture()->Width(), i == 2 ? 384 : 600);
    }
    EXPECT_EQ(gallery.DotRow()->ChildCount(), 8u);
    EXPECT_FALSE(harness.Log().Contains(platform::LogLevel::Error, "Slider"));
    EXPECT_FALSE(harness.Log().Contains(platform::LogLevel::Warning, "widget_gallery"));
    harness.App().Screenshot(Shots() / "widget_gallery_rest.png");
}

TEST_F(SliderGallerySceneTest, ButtonsMoveBothWidgetsAndTheScreenshotsCatchThemMidway) {
    harness.Tap("Canvas/GallerySlider/Arrows/Right");
    harness.RunSeconds(0.5);
    harness.Tap("Canvas/CarouselBar/Next");
    harness.Tap("Canvas/GallerySlider/Arrows/Right");
    // Three frames after the second gallery tap the glide is still under way, which the screenshot
    // needs.
    harness.RunFrames(3);
    EXPECT_EQ(Carousel().TargetIndex(), 1);
    EXPECT_TRUE(Gallery().Gliding());
    harness.App().Screenshot(Shots() / "widget_gallery_glide.png");

    harness.RunSeconds(1.5);
    EXPECT_EQ(Carousel().MoveMode(), guide::Slider::Idle);
    EXPECT_EQ(harness.State("Canvas/Counter").Text, "2/5");
    EXPECT_FALSE(Gallery().Gliding());
    // Two taps on Right from slide 0 end on slide 2, the first picture.
    EXPECT_EQ(Gallery().LastAutoSlideIndex(), 2);
    harness.App().Screenshot(Shots() / "widget_gallery_picture.png");
}

TEST(SliderGallerySceneSizes, TheSceneKeepsItsLayoutOnATallerPhone) {
    platform::SceneHarnessOptions options;
    options.Headless.PixelWidth = 412;
    options.Headless.PixelHeight = 915;
    platform::SceneHarness harness(options);
    platform::Network network{harness.GetPlatform(), std::make_unique<platform::SimReachability>()};
    Boot(harness);
    EXPECT_EQ(GalleryOf(harness).Slides().size(), 7u);
    const platform::Rect card = harness.State("Canvas/SliderCard").WorldRect;
    const platform::Rect slider = harness.State(SliderPath).WorldRect;
    EXPECT_EQ(card, slider) << "the slider sits on its card";
    EXPECT_GT(slider.Y, 0) << "on the screen";
    harness.App().Screenshot(Shots() / "widget_gallery_412x915.png");
    // No fixture cleans up here. The checks above are EXPECTs, which do not leave the test, so a
    // failed one still reaches this reset.
    guide::Slider2::SetPictureAddressRule({});
}

} // namespace
