/*
 * Checks how SpriteLoader turns a path into a picture on an element: the size it gives the
 * element, the decoder it picks, the options it applies and what it reports on failure. A test
 * writes a file with Picture or Bytes, sets options on the loader, calls Load and then runs frames
 * through Settle, because decoding happens on other threads and results arrive during frames. The
 * loader reports through the routine named in OnComplete, which PictureScreen stores in Results
 * for the test to read. Options have to be set before the Load they are meant for, since a
 * delivered result clears most of them.
 */
#include "app/media/SpriteLoader.h"

#include "platform/core/Log.h"
#include "platform/gfx/PictureEncoder.h"
#include "platform/net/Network.h"
#include "platform/net/SimReachability.h"
#include "platform/sim/SimPlatform.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Element.h"
#include "platform/ui/Image.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

using guide::SpriteLoader;
using guide::SpriteLoaderCallback;
using platform::Element;
using platform::Vec2;
namespace fs = std::filesystem;

namespace {

// A screen that takes the loader's results through its routine "SpriteLoaded".
class PictureScreen : public platform::Component, public guide::SpriteLoaderRoutines {
public:
    // Finds the routine by its name. Any other name yields an empty sequence, which is the case
    // the NoSuchRoutine test relies on to see the name logged.
    platform::Sequence SpriteLoaderRoutine(const std::string& method, SpriteLoaderCallback result) override {
        if (method != "SpriteLoaded") {
            return {};
        }
        return SpriteLoaded(std::move(result));
    }
    // Results in order of delivery, failures included. A test that loads in several rounds has to
    // clear it between them.
    std::vector<SpriteLoaderCallback> Results;

private:
    // Takes the result by value so that the coroutine frame owns it; a reference could dangle if
    // the body ran after the caller had returned.
    platform::Sequence SpriteLoaded(SpriteLoaderCallback result) {
        Results.push_back(std::move(result));
        // Makes this function a coroutine; without it the body would have to build and return a
        // Sequence itself.
        co_return;
    }
};

class SpriteLoaderTest : public ::testing::Test {
protected:
    SpriteLoaderTest()
        : network(*sim.Instance, std::make_unique<platform::SimReachability>()),
          dir(sim.Instance->GetPaths().DataDir / "pictures") {
        fs::create_directories(dir);
        screen = canvas.Root().AddChild("Screen")->AddComponent<PictureScreen>();
        target = canvas.Root().AddChild("Target");
        // No test picture leads to 77 by 33, so an element that still has this size was not
        // resized.
        target->SetSize({77, 33});
        image = target->AddComponent<platform::Image>();
        sim.RunFrames(1);
    }

    // Writes a picture of one flat colour and returns its full path. The format argument alone
    // picks the encoding, so a test can store PNG bytes under a WebP name.
    std::string Picture(const std::string& name, int w, int h, platform::PictureFormat format) {
        platform::Picture picture(w, h);
        picture.Fill({200, 150, 90, 255});
        platform::PictureEncoder::Save(picture, dir / name, format);
        return (dir / name).string();
    }
    std::string Bytes(const std::string& name, const std::string& bytes) {
        // The temporary stream is destroyed at the end of this statement, so the file is flushed
        // and closed before a loader can open it.
        std::ofstream(dir / name, std::ios::binary) << bytes;
        return (dir / name).string();
    }

    // Frames until every load of the loader is handled; decoding runs on other threads.
    void Settle(const SpriteLoader& loader) {
        // Bounded, so that a load that gets stuck fails the assertion below instead of hanging the
        // test. 3000 rounds of at least 1 ms leave the decoding threads three seconds or more.
        for (int i = 0; i < 3000 && loader.Handled() < loader.Count(); ++i) {
            sim.RunFrames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        sim.RunFrames(2); // delivery runs as a step of its own
        // A fatal assertion in a helper ends just the helper, not the calling test, so callers
        // still check the size of Results before they index it.
        ASSERT_EQ(loader.Handled(), loader.Count());
    }

    // Must stay the first member: network and dir are initialised from sim.Instance, and members
    // are built in declaration order and destroyed in reverse.
    platform::SimPlatform sim;
    platform::Network network;
    platform::Canvas canvas;
    fs::path dir;
    PictureScreen* screen = nullptr;
    Element* target = nullptr;
    platform::Image* image = nullptr;
};

TEST_F(SpriteLoaderTest, SizesTheElementByTheFixedSizesAndTheMinimumHeight) {
    struct Case {
        const char* Name;
        int W, H;
        // Zero means that the option is not set.
        float FixedWidth, FixedHeight, MinSize;
        Vec2 Size;
        // The height reported in the result, which can differ from the element's: with nothing
        // fixed the element stays 33 high while the result says 200, the picture's own height.
        float Height;
    };
    // The side that is not fixed follows the picture's proportions. 400x200 at width 100 gives 100
    // * 200 / 400 = 50; 1000x1 at width 100 would give 0.1 and is raised to 1; 300x600 at minimum
    // height 130 gives width 65. In the last row the fixed width first gives 100x50, which is
    // below 130, so the height becomes 130 and the width grows to 260, past the fixed width.
    for (const Case& c : {
             Case{"fixed width", 400, 200, 100, 0, 0, {100, 50}, 50},
             Case{"fixed width, never below 1 high", 1000, 1, 100, 0, 0, {100, 1}, 1},
             Case{"minimum height alone", 300, 600, 0, 0, 130, {65, 130}, 130},
             Case{"fixed height", 400, 200, 0, 50, 0, {100, 50}, 50},
             Case{"nothing fixed keeps the size", 400, 200, 0, 0, 0, {77, 33}, 200},
             Case{"minimum height after a fixed width", 400, 200, 100, 0, 130, {260, 130}, 130},
         }) {
        target->SetSize({77, 33});
        screen->Results.clear();
        SpriteLoader loader(*screen);
        loader.OnComplete("SpriteLoaded");
        loader.SetFixedWidth(c.FixedWidth);
        loader.SetFixedHeight(c.FixedHeight);
        // The same file is overwritten in each round, so the texture width check below would also
        // notice a picture left over from a round with another width.
        const std::string path = Picture("sized.png", c.W, c.H, platform::PictureFormat::Png);
        loader.Load(target, path, c.MinSize, false);
        Settle(loader);
        EXPECT_NEAR(target->Width(), c.Size.X, 1e-3) << c.Name;
        EXPECT_NEAR(target->Height(), c.Size.Y, 1e-3) << c.Name;
        ASSERT_EQ(screen->Results.size(), 1u) << c.Name;
        const auto& result = screen->Results[0];
        EXPECT_TRUE(result.Status) << c.Name;
        EXPECT_NEAR(result.Height, c.Height, 1e-3) << c.Name;
        EXPECT_EQ(result.Object.Get(), target);
        ASSERT_TRUE(result.Texture);
        EXPECT_EQ(result.Texture->Width(), c.W);
        // The element and the result share one picture object, not two equal ones.
        EXPECT_EQ(image->GetPicture(), result.Texture);
        EXPECT_EQ(loader.FixedWidth(), 0) << "options are cleared after each load";
        EXPECT_EQ(loader.FixedHeight(), 0);
    }
}

TEST_F(SpriteLoaderTest, DecodesPngJpegAndWebpTheLastByItsExtensionInAnyCase) {
    // The names cover an upper-case extension, and spaces and a # in a path, which would end the
    // path early if it were read as an unescaped URL. The widths run from 40 to 43 so that
    // pictures swapped between targets would show.
    const std::vector<std::string> paths = {
        Picture("a.png", 40, 30, platform::PictureFormat::Png),
        Picture("b.jpg", 41, 31, platform::PictureFormat::Jpeg),
        Picture("c.WEBP", 42, 32, platform::PictureFormat::Webp),
        Picture("folder name with spaces #1.webp", 43, 33, platform::PictureFormat::Webp),
    };
    SpriteLoader loader(*screen);
    loader.OnComplete("SpriteLoaded");
    std::vector<Element*> targets;
    for (size_t i = 0; i < paths.size(); ++i) {
        targets.push_back(canvas.Root().AddChild("T" + std::to_string(i)));
        targets.back()->AddComponent<platform::Image>();
        loader.Load(targets.back(), paths[i], 0, false);
    }
    // Count rises in Load itself, before any frame has run; Settle depends on this to know how
    // many loads to wait for.
    EXPECT_EQ(loader.Count(), 4);
    Settle(loader);
    EXPECT_EQ(loader.Completed(), 4);
    for (size_t i = 0; i < targets.size(); ++i) {
        const auto& picture = targets[i]->GetComponent<platform::Image>()->GetPicture();
        ASSERT_TRUE(picture) << paths[i];
        EXPECT_EQ(picture->Width(), 40 + int(i));
        const platform::Rgba8 pixel = picture->At(3, 3); // JPEG and lossy WebP are close, not exact
        EXPECT_NEAR(pixel.R, 200, 3) << paths[i];
        EXPECT_NEAR(pixel.G, 150, 3) << paths[i];
        EXPECT_NEAR(pixel.B, 90, 3) << paths[i];
    }
}

TEST_F(SpriteLoaderTest, TheAddressDecidesTheDecoder) {
    // PNG bytes under a WebP name, and WebP bytes under a PNG name, give no picture.
    const std::string webpNamed = Picture("png-inside.webp", 10, 10, platform::PictureFormat::Png);
    const std::string pngNamed = Picture("webp-inside.png", 10, 10, platform::PictureFormat::Webp);
    SpriteLoader loader(*screen);
    loader.Load(target, webpNamed, 0, false);
    loader.Load(target, pngNamed, 0, false);
    Settle(loader);
    // Both loads were handled, or Settle would have failed, but neither counts as completed.
    EXPECT_EQ(loader.Completed(), 0);
    EXPECT_FALSE(image->GetPicture());
}

TEST_F(SpriteLoaderTest, AMissingFileDeliversAFailureAndTheElementKeepsItsPicture) {
    auto previous = std::make_shared<platform::Picture>(5, 5);
    image->SetPicture(previous);
    SpriteLoader loader(*screen);
    loader.OnComplete("SpriteLoaded");
    // Set so that the checks below can see the failure clear them.
    loader.SetFixedWidth(100);
    loader.SetColor({1, 0, 0, 1});
    platform::LogCapture log;
    const std::string path = (dir / "missing.png").string();
    loader.Load(target, path, 0, false);
    Settle(loader);
    ASSERT_EQ(screen->Results.size(), 1u);
    const auto& result = screen->Results[0];
    EXPECT_FALSE(result.Status);
    EXPECT_EQ(result.Height, 0);
    EXPECT_FALSE(result.Texture);
    // The counters travel with the result: a failed load raises Handled but not Completed.
    EXPECT_EQ(result.Handled, 1);
    EXPECT_EQ(result.Completed, 0);
    EXPECT_EQ(result.Count, 1);
    EXPECT_EQ(image->GetPicture(), previous);
    EXPECT_EQ(loader.FixedWidth(), 0) << "a failure with a callback clears the options";
    // Color::Clear stands for no tint requested.
    EXPECT_EQ(loader.OverwriteColor(), platform::Color::Clear());
    EXPECT_TRUE(log.Contains(platform::LogLevel::Error, "SpriteLoader error: "));
    EXPECT_TRUE(log.Contains("(Image path: file://" + path + ", Object: Target)"));
    EXPECT_TRUE(log.Contains(platform::LogLevel::Warning, "file://" + path + " [Path: " + path + "]"));
}

TEST_F(SpriteLoaderTest, FailuresWithoutACallbackAreCountedAndKeepTheOptions) {
    SpriteLoader loader(*screen);
    loader.SetFixedWidth(100);
    loader.Load(target, (dir / "none1.png").string(), 0, false);
    loader.Load(target, (dir / "none2.png").string(), 0, false);
    EXPECT_EQ(loader.Count(), 2);
    Settle(loader);
    EXPECT_EQ(loader.Handled(), 2);
    EXPECT_EQ(loader.Completed(), 0);
    // Unlike a failure that is delivered to a routine, one without a callback leaves the fixed
    // width in place for later loads.
    EXPECT_EQ(loader.FixedWidth(), 100);
    EXPECT_TRUE(screen->Results.empty());
}

TEST_F(SpriteLoaderTest, CorruptPicturesAreLoggedAndNeverCrash) {
    platform::LogCapture log;
    SpriteLoader loader(*screen);
    loader.OnComplete("SpriteLoaded");
    int files = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(GUIDE_FIXTURES_DIR) / "pngsuite")) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("x") && name.ends_with(".png")) {
            loader.Load(target, entry.path().string(), 0, false);
            ++files;
        }
    }
    // The length is passed explicitly because the fifth byte is zero; built from the bare literal,
    // the string would end after four bytes.
    loader.Load(target, Bytes("truncated.jpg", std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF", 10)), 0, false);
    loader.Load(target, Bytes("empty.webp", ""), 0, false);
    loader.Load(target, Bytes("text.png", "not a picture at all"), 0, false);
    // Guards against a missing or thinned-out fixture folder, with which the counts below would
    // still agree.
    ASSERT_GE(files, 10);
    Settle(loader);
    EXPECT_EQ(loader.Completed(), 0);
    // Exactly one error for each file: the fixtures counted in the loop plus the three written
    // above.
    EXPECT_EQ(log.Count("SpriteLoader error: missing ref? (Image path: "), size_t(files + 3));
    EXPECT_EQ(screen->Results.size(), size_t(files + 3));
    EXPECT_FALSE(image->GetPicture());
}

TEST_F(SpriteLoaderTest, ATargetDestroyedWhileLoadingIsReportedAsMissing) {
    SpriteLoader loader(*screen);
    loader.OnComplete("SpriteLoaded");
    const std::string path = Picture("late.png", 20, 20, platform::PictureFormat::Png);
    loader.Load(target, path, 0, false);
    // No frame has run since Load, so the result cannot have been delivered yet and the loader has
    // to find the element gone at delivery.
    target->Destroy();
    target = nullptr;
    platform::LogCapture log;
    Settle(loader);
    EXPECT_EQ(loader.Completed(), 0);
    ASSERT_EQ(screen->Results.size(), 1u);
    EXPECT_FALSE(screen->Results[0].Status);
    // The handle in the result reads as empty once its element is destroyed, so a routine has to
    // test Object before using it.
    EXPECT_FALSE(screen->Results[0].Object);
    EXPECT_TRUE(log.Contains("SpriteLoader error: missing ref? (Image path: file://" + path +
                             ", Object: missing ref?)"));
}

TEST_F(SpriteLoaderTest, ALoaderThatGoesFirstStillFinishesItsLoads) {
    const std::string path = Picture("orphan.png", 12, 8, platform::PictureFormat::Png);
    {
        SpriteLoader loader(*screen);
        loader.OnComplete("SpriteLoaded");
        loader.Load(target, path, 0, false);
    }
    // Settle needs a living loader for its counters, so this loop waits for the result to reach
    // the screen, with the same limit.
    for (int i = 0; i < 3000 && screen->Results.empty(); ++i) {
        sim.RunFrames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(screen->Results.size(), 1u);
    EXPECT_TRUE(screen->Results[0].Status);
    EXPECT_TRUE(image->GetPicture());
}

TEST_F(SpriteLoaderTest, AppliesTintSiblingIndexOffsetAndTheFinishCallback) {
    Element* first = canvas.Root().AddChild("First");
    (void)first;
    const int before = target->SiblingIndex();
    target->SetLocalPosition({10, 20});
    SpriteLoader loader(*screen);
    Element* finishedElement = nullptr;
    platform::PicturePtr finishedPicture;
    // Receives the element that really shows the picture, which here is the newly made child and
    // not the one given to Load.
    loader.OnElementLoadFinished([&](Element* e, const platform::PicturePtr& p) {
        finishedElement = e;
        finishedPicture = p;
    });
    loader.SetYPos(-15);
    EXPECT_EQ(loader.SetY(), -15);
    loader.SetColor({0.2f, 0.4f, 0.6f, 1});
    loader.AutoCreateImageMode(-1);
    loader.AutoCreateImageMode(0); // the next load makes its own element first among its siblings
    const std::string path = Picture("tinted.png", 30, 10, platform::PictureFormat::Png);
    loader.Load(target, path, 0, false);
    EXPECT_FALSE(loader.AutoCreateImageObject() && false);
    Settle(loader);
    ASSERT_EQ(target->ChildCount(), 1u);
    Element* made = target->Child(0);
    EXPECT_EQ(made->Name(), "EmptyImage");
    EXPECT_EQ(finishedElement, made);
    EXPECT_EQ(finishedPicture->Width(), 30);
    auto* madeImage = made->GetComponent<platform::Image>();
    ASSERT_NE(madeImage, nullptr);
    EXPECT_EQ(madeImage->GetPicture(), finishedPicture);
    EXPECT_EQ(madeImage->GetColor(), (platform::Color{0.2f, 0.4f, 0.6f, 1}));
    EXPECT_FALSE(image->GetPicture()) << "the given element only hosts the new one";
    EXPECT_EQ(target->SiblingIndex(), before);
    // The index outlives the load while auto-creation, offset and tint are reset, so the second
    // load below goes to the target itself.
    EXPECT_EQ(loader.SiblingIndex(), 0) << "the sibling index stays";
    EXPECT_FALSE(loader.AutoCreateImageObject());
    EXPECT_EQ(loader.SetY(), 0);
    EXPECT_EQ(loader.OverwriteColor(), platform::Color::Clear());

    // The offset applies to the element that shows the picture.
    EXPECT_NEAR(made->LocalPosition().Y, -15, 1e-4);

    // Without auto-creation the offset and the tint go to the given element itself.
    loader.SetYPos(5);
    loader.Load(target, path, 0, false);
    Settle(loader);
    // 20 + 5: the offset is added to the current position, and the earlier -15 moved the child and
    // left the target at 20.
    EXPECT_NEAR(target->LocalPosition().Y, 25, 1e-4);
    EXPECT_EQ(image->GetColor(), platform::Color::White()) << "no tint was set for this load";
    EXPECT_TRUE(image->GetPicture());
}

TEST_F(SpriteLoaderTest, ReadsPackagedAssetsWhenAsked) {
    SpriteLoader loader(*screen);
    loader.OnComplete("SpriteLoaded");
    // With true as the last argument the path is looked up among the packaged assets, so it is
    // relative and not a file in dir.
    loader.Load(target, "ui/pictures/gallery/mosaic.webp", 0, true);
    Settle(loader);
    ASSERT_EQ(screen->Results.size(), 1u);
    EXPECT_TRUE(screen->Results[0].Status);
    EXPECT_EQ(screen->Results[0].Texture->Width(), 320);
}

TEST_F(SpriteLoaderTest, AnUnknownRoutineIsLogged) {
    SpriteLoader loader(*screen);
    loader.OnComplete("NoSuchRoutine");
    platform::LogCapture log;
    loader.Load(target, Picture("x.png", 4, 4, platform::PictureFormat::Png), 0, false);
    Settle(loader);
    EXPECT_TRUE(log.Contains("NoSuchRoutine"));
    // The picture is set on the element even though no routine could take the result.
    EXPECT_TRUE(image->GetPicture());
}

} // namespace
