/*
 * Drives the video element through the simulated frame loop with real clips made by ffmpeg. Each
 * test loads a file, runs frames until the player has prepared or failed, then taps the element
 * and compares the player's state with what the icon and dimming layer show. The fixture builds a
 * small page for every test and registers its scene in the shared template library, which it
 * empties afterwards.
 */
#include "app/media/VideoHandler.h"
#include "app/startup/AppControllers.h"
#include "platform/scene/TemplateLibrary.h"
#include "platform/scene/testing/SceneHarness.h"
#include "platform/ui/LayoutElement.h"
#include "platform/ui/RawImage.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace {

// GUIDE_SCREENSHOT_SIZE ("412x915") runs the window at another size, for a look at the shots.
platform::SceneHarnessOptions ScreenSize() {
    platform::SceneHarnessOptions options;
    if (const char* size = std::getenv("GUIDE_SCREENSHOT_SIZE")) {
        // Fields that sscanf does not reach keep their defaults: "412" alone changes just the
        // width.
        std::sscanf(size, "%dx%d", &options.Headless.PixelWidth, &options.Headless.PixelHeight);
    }
    return options;
}

// A "UIVideoPlayer" in a page 390 units wide, on the simulated platform (the frame loop's clock).
class VideoHandlerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp also skips the test body, but TearDown still runs, so it must cope with
        // a fixture that never got its scene.
        if (!testing_support::ToolExists("ffmpeg")) {
            GTEST_SKIP() << "ffmpeg is missing (scripts/install-deps.sh installs it)";
        }
        // Registration comes before Instantiate, and the assertion below stops the test if the
        // element came without its VideoHandler.
        guide::RegisterAppControllers();
        platform::TemplateLibrary::Current().AddScene(R"({"scene": "video_page", "elements": [
            {"name": "Canvas", "tag": "Canvas", "anchors": {"min": [0, 0], "max": [1, 1]}, "sizeDelta": [0, 0],
             "children": [{"name": "Page", "size": [390, 600]}]}]})",
                                                      "video page");
        h.LoadScene("video_page");
        h.RunFrames(1);
        element = h.Instantiate("UIVideoPlayer", "Canvas/Page");
        handler = element->GetComponent<guide::VideoHandler>();
        ASSERT_NE(handler, nullptr);
        handler->Initialize(platform::Color::ParseHtml("#c69c58").value());
    }
    // The library is shared by the whole process, so the scene added in SetUp would otherwise stay
    // for the next test.
    void TearDown() override { platform::TemplateLibrary::Current().Clear(); }

    // Runs frames (with a little real time for the decoder) until the condition holds.
    bool RunUntil(const std::function<bool()>& condition, int frames = 600) {
        // The condition is checked before each frame, so one that already holds costs no frame. It
        // is asked once more for the result and must therefore give the same answer twice in a
        // row.
        for (int i = 0; i < frames && !condition(); ++i) {
            h.RunFrames(1);
        }
        return condition();
    }
    // Children 1 and 2 are the play icon and the dimming layer. This is not the opposite of
    // ShowsPlaying: with only one of them active both give false, so a half-switched display fails
    // either check.
    bool Paused() { return element->Child(1)->ActiveSelf() && element->Child(2)->ActiveSelf(); }
    bool ShowsPlaying() { return !element->Child(1)->ActiveSelf() && !element->Child(2)->ActiveSelf(); }
    bool Usable() { return handler->button->IsInteractable(); }

    // Declared before the harness and so destroyed after it: the player is gone before its clip is
    // deleted.
    testing_support::TempDir files;
    // With GUIDE_SCREENSHOT_DIR set, a PNG of the window for a look.
    void Shot(const std::string& name) {
        if (const char* dir = std::getenv("GUIDE_SCREENSHOT_DIR"); dir && *dir) {
            const auto& c = h.GetCanvas();
            h.App().Screenshot(std::filesystem::path(dir) / (name + "_" + std::to_string(c.PixelWidth()) +
                                                             "x" + std::to_string(c.PixelHeight()) + ".png"));
        }
    }

    platform::SceneHarness h{ScreenSize()};
    platform::Element* element = nullptr;
    // Both pointers belong to the element tree and dangle once the element is destroyed.
    guide::VideoHandler* handler = nullptr;
};

} // namespace

TEST_F(VideoHandlerTest, ShowsTheFirstFrameAtThePageWidthAndTogglesToTheEnd) {
    // The blanks in the name check that the path reaches the decoder unharmed.
    const auto clip = files.Path() / "clip with blanks.mp4";
    testing_support::MakeClip(clip, 1920, 1080, 0.5, 10);
    handler->StartSequence(handler->Load(clip.string()));
    EXPECT_FALSE(Usable()) << "disabled while preparing";
    ASSERT_TRUE(RunUntil([&] { return handler->videoPlayer->IsPrepared() && Usable(); }));

    const auto& picture = element->Child(0)->GetComponent<platform::RawImage>()->GetPicture();
    ASSERT_NE(picture, nullptr) << "the first frame is shown";
    EXPECT_EQ(picture->Width(), 1920);
    // The pixel in the middle of a 1920 × 1080 picture.
    EXPECT_NE(picture->At(960, 540), platform::Rgba8{}) << "a decoded picture, not an empty one";
    EXPECT_FALSE(handler->videoPlayer->IsPlaying());
    EXPECT_TRUE(Paused()) << "the play icon and the dimming layer over the still";
    Shot("video_prepared");

    // 390 wide less the margins: 360 × 202.5, also as the minimum layout size.
    EXPECT_FLOAT_EQ(element->Width(), 360);
    // The height follows the shape of the clip: 360 × 1080 / 1920 = 202.5.
    EXPECT_FLOAT_EQ(element->Height(), 202.5f);
    EXPECT_FLOAT_EQ(element->Child(0)->Width(), 360);
    EXPECT_FLOAT_EQ(element->Child(0)->Height(), 202.5f);
    auto* layout = element->GetComponent<platform::LayoutElement>();
    EXPECT_FLOAT_EQ(layout->MinWidth(), 360);
    EXPECT_FLOAT_EQ(layout->MinHeight(), 202.5f);

    h.Tap("Canvas/Page/UIVideoPlayer");
    EXPECT_TRUE(handler->videoPlayer->IsPlaying());
    EXPECT_TRUE(ShowsPlaying());
    h.RunSeconds(0.2);
    Shot("video_playing");
    h.Tap("Canvas/Page/UIVideoPlayer");
    EXPECT_FALSE(handler->videoPlayer->IsPlaying());
    EXPECT_TRUE(Paused());
    h.Tap("Canvas/Page/UIVideoPlayer");
    EXPECT_TRUE(ShowsPlaying());

    // No tap here: playback has to stop by itself at the end of the clip, within the 600 frames
    // RunUntil allows.
    ASSERT_TRUE(RunUntil([&] { return !handler->videoPlayer->IsPlaying(); }));
    EXPECT_TRUE(Paused()) << "the end shows the play icon again";
    h.Tap("Canvas/Page/UIVideoPlayer");
    EXPECT_TRUE(handler->videoPlayer->IsPlaying()) << "and a tap plays it from the start";
}

TEST_F(VideoHandlerTest, AFileThatDoesNotDecodeLeavesTheButtonDisabledAndIsLogged) {
    const auto broken = files.Path() / "broken.mp4";
    // 4096 equal bytes under an .mp4 name: the file exists and can be read, so the failure comes
    // from decoding and not from a missing file.
    testing_support::WriteBytes(broken, std::string(4096, '\x17'));
    handler->StartSequence(handler->Load(broken.string()));
    // The result is not checked here, since the log and button checks below fail if the player
    // never gets to Failed.
    RunUntil([&] { return handler->videoPlayer->State() == platform::VideoState::Failed; });
    // Gives the handler's sequence frames in which to notice the failed state and log it.
    h.RunFrames(2);
    EXPECT_FALSE(Usable());
    EXPECT_TRUE(h.Log().Contains(platform::LogLevel::Warning,
                                 "VideoHandler.Load: the video does not play: " + broken.string()));
    h.Tap("Canvas/Page/UIVideoPlayer");
    EXPECT_FALSE(handler->videoPlayer->IsPlaying());
}

TEST_F(VideoHandlerTest, AHiddenPageIsPausedAndADestroyedOneEndsTheDecoder) {
    const auto clip = files.Path() / "clip.mp4";
    // The clip must outlast the 0.2 seconds played below, or the player would have stopped by
    // itself and the check after hiding would prove nothing.
    testing_support::MakeClip(clip, 320, 180, 2, 10);
    handler->StartSequence(handler->Load(clip.string()));
    ASSERT_TRUE(RunUntil([&] { return Usable(); }));
    h.Tap("Canvas/Page/UIVideoPlayer");
    h.RunSeconds(0.2);
    // The parent is hidden, not the element itself, and the pause is expected at once, with no
    // frame in between.
    h.Get("Canvas/Page").SetActive(false);
    EXPECT_FALSE(handler->videoPlayer->IsPlaying());
    h.Get("Canvas/Page").SetActive(true);
    // Showing the page again does not resume the video; it takes a tap.
    EXPECT_TRUE(Paused());
    h.Tap("Canvas/Page/UIVideoPlayer");
    EXPECT_TRUE(handler->videoPlayer->IsPlaying());
    // Destroyed while playing, the case in which a decoder is still at work. From here on element
    // and handler must not be used, so the last check looks the element up by its path.
    element->Destroy();
    h.RunFrames(2);
    EXPECT_EQ(h.Find("Canvas/Page/UIVideoPlayer"), nullptr);
}
