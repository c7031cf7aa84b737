/*
 * Checks the path from a component's properties to pixels: a test builds elements on the canvas,
 * runs a frame, and then looks either at the commands in the draw list or at the picture read back
 * from the software renderer. The fixture joins canvas, renderer and text engine before each test
 * body, at one pixel per canvas unit. Canvas y points up while commands and pixels count down from
 * the top, so expected positions are flipped through the height of 640. Setters take effect on the
 * draw list at the next frame, so each round of changes needs its own Frame call before anything
 * is read.
 */
#include "UiFixture.h"

#include "platform/gfx/SoftwareRenderer.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/Text.h"

#include <variant>

namespace platform {
namespace {

class DrawTest : public UiTest {
protected:
    SoftwareRenderer renderer{360, 640};

    void SetUp() override {
        canvas.SetRenderer(&renderer);
        // White marks whatever nothing has painted, which is how the tests below tell a clipped or
        // unfilled spot from a drawn one.
        canvas.SetClearColor(Color::White());
        canvas.SetTextEngine(&Fonts());
    }
    // The pixel at canvas units (x, y), y up.
    Rgba8 PixelAt(float x, float y) {
        // Needs a frame drawn beforehand. The flip turns y = 35 into row 605; y must be above 0,
        // because y = 0 gives row 640, one past the last row of a 640-row picture.
        auto picture = renderer.ReadPixels();
        return picture->At(int(x), int(640 - y));
    }
    static PicturePtr Solid(int w, int h, Rgba8 colour) {
        auto p = std::make_shared<Picture>(w, h);
        p->Fill(colour);
        return p;
    }
};

TEST_F(DrawTest, IdleFramesReuseTheDrawListAndChangesRebuildItOnce) {
    Element* e = Box("box", {10, 10, 50, 50});
    auto* image = e->AddComponent<Image>();
    image->SetColor({1, 0, 0, 1});
    Frame();
    // Both counters are taken after the first frame, so building the list and any uploads it needs
    // are already in the baseline.
    auto version = canvas.DrawListVersion();
    size_t uploads = renderer.TextureUploadCount();
    Frame(10);
    EXPECT_EQ(canvas.DrawListVersion(), version);
    EXPECT_FALSE(canvas.LayoutDirty());
    // Two changes before one frame must cost one rebuild, so the version rises by 1 and not 2, and
    // the later colour, green, is the one drawn.
    image->SetColor({0, 0, 1, 1});
    image->SetColor({0, 1, 0, 1});
    Frame();
    EXPECT_EQ(canvas.DrawListVersion(), version + 1);
    EXPECT_EQ(renderer.TextureUploadCount(), uploads);
    EXPECT_EQ(PixelAt(35, 35), (Rgba8{0, 255, 0, 255}));
}

TEST_F(DrawTest, SoftwareOutputPutsCanvasUnitsWithYUpOnTheRightPixels) {
    // Bottom-left red square; a picture in the top-right corner; a clipped child.
    Box("red", {0, 0, 40, 40})->AddComponent<Image>()->SetColor({1, 0, 0, 1});
    auto* picture = Box("picture", {320, 600, 40, 40})->AddComponent<Image>();
    picture->SetPicture(Solid(4, 4, {0, 0, 255, 255}));
    // The child spans 100 to 200 on both axes, but its parent ends at 150. So (125, 125) shows the
    // child, while (175, 175), inside the child's own rectangle, stays white.
    Element* clip = Box("clip", {100, 100, 50, 50});
    clip->SetClipping(Clipping::Children);
    Box(*clip, "overflow", {0, 0, 100, 100})->AddComponent<Image>()->SetColor({0, 0, 0, 1});
    Frame();
    EXPECT_EQ(PixelAt(5, 5), (Rgba8{255, 0, 0, 255}));
    EXPECT_EQ(PixelAt(5, 50), (Rgba8{255, 255, 255, 255}));
    EXPECT_EQ(PixelAt(355, 635), (Rgba8{0, 0, 255, 255}));
    EXPECT_EQ(PixelAt(125, 125), (Rgba8{0, 0, 0, 255}));
    EXPECT_EQ(PixelAt(175, 175), (Rgba8{255, 255, 255, 255}));
}

TEST_F(DrawTest, FilledImagesShowTheirShare) {
    auto* bar = Box("bar", {0, 0, 100, 20})->AddComponent<Image>();
    bar->SetPicture(Solid(10, 2, {255, 0, 0, 255}));
    bar->SetType(ImageType::Filled);
    bar->SetFillMethod(FillMethod::Horizontal);
    // A quarter of 100 units fills x from 0 to 25: x = 10 is red and x = 40 is not. With the
    // origin on the right the filled part is 75 to 100, so the two ends swap.
    bar->SetFillAmount(0.25f);
    Frame();
    EXPECT_EQ(PixelAt(10, 10), (Rgba8{255, 0, 0, 255}));
    EXPECT_EQ(PixelAt(40, 10), (Rgba8{255, 255, 255, 255}));
    bar->SetFillOrigin(FillOrigin::Right);
    Frame();
    EXPECT_EQ(PixelAt(10, 10), (Rgba8{255, 255, 255, 255}));
    EXPECT_EQ(PixelAt(90, 10), (Rgba8{255, 0, 0, 255}));
    bar->SetFillAmount(0);
    Frame();
    EXPECT_EQ(PixelAt(90, 10), (Rgba8{255, 255, 255, 255}));
    bar->SetFillAmount(5); // clamped
    EXPECT_EQ(bar->FillAmount(), 1);

    auto* native = Box("native", {200, 200, 1, 1})->AddComponent<Image>();
    native->SetPicture(Solid(64, 32, {0, 0, 0, 255}));
    // The element starts at 1 × 1 and takes the picture's pixel size as its size in units, here 64
    // × 32.
    native->SetNativeSize();
    EXPECT_EQ(native->GetElement().Size(), Vec2(64, 32));
}

TEST_F(DrawTest, SlicedAndAspectKeepingImagesAskTheRendererForTheRightShapes) {
    auto* frame = Box("frame", {0, 0, 200, 100})->AddComponent<Image>();
    frame->SetPicture(Solid(30, 30, {0, 0, 0, 255}));
    frame->SetType(ImageType::Sliced);
    frame->SetBorder({10, 10, 10, 10});
    frame->SetPixelsPerUnit(2); // the border is 5 units wide on screen
    auto* photo = Box("photo", {0, 300, 200, 100})->AddComponent<Image>();
    photo->SetPicture(Solid(40, 20, {0, 0, 0, 255}));
    photo->SetPreserveAspect(true);
    Frame();
    auto& commands = canvas.GetDrawList().Commands();
    // Stops the test before the indexing below could run past the end; the frame comes first
    // because it was added first.
    ASSERT_EQ(commands.size(), 2u);
    auto& sliced = std::get<DrawPictureCommand>(commands[0]);
    EXPECT_EQ(sliced.Slice.Left, 10);
    EXPECT_FLOAT_EQ(sliced.SliceScale, 0.5f);
    // Dest is in pixels from the top: the element covers y 0 to 100, so its top edge is 640 − 100
    // = 540.
    EXPECT_EQ(sliced.Dest, (PixelRect{0, 540, 200, 100}));
    // 2:1 inside 200 × 100: the full rectangle; made taller it is centred vertically.
    EXPECT_EQ(std::get<DrawPictureCommand>(commands[1]).Dest, (PixelRect{0, 240, 200, 100}));
    // The element now covers y 300 to 500. At 2:1 a width of 200 allows a height of 100, centred
    // at 350 to 450, so the top edge in pixels is 640 − 450 = 190.
    photo->GetElement().SetHeight(200);
    Frame();
    EXPECT_EQ(std::get<DrawPictureCommand>(canvas.GetDrawList().Commands()[1]).Dest,
              (PixelRect{0, 190, 200, 100}));
}

TEST_F(DrawTest, RawImageShowsItsUvRectangle) {
    // Top half blue, bottom half green; UV (0, 0, 1, 0.5) is the bottom half.
    auto picture = std::make_shared<Picture>(2, 2);
    // Picture rows count from the top but UV v counts from the bottom, so row 1 is the half that v
    // from 0 to 0.5 selects.
    picture->Set(0, 0, {0, 0, 255, 255});
    picture->Set(1, 0, {0, 0, 255, 255});
    picture->Set(0, 1, {0, 255, 0, 255});
    picture->Set(1, 1, {0, 255, 0, 255});
    auto* raw = Box("raw", {0, 0, 50, 50})->AddComponent<RawImage>();
    raw->SetPicture(picture);
    raw->SetUvRect({0, 0, 1, 0.5f});
    Frame();
    EXPECT_EQ(PixelAt(25, 25), (Rgba8{0, 255, 0, 255}));
}

TEST_F(DrawTest, TextIsDrawnWithItsLayoutColourAndShadow) {
    Element* e = Box("title", {10, 500, 300, 40});
    auto* text = e->AddComponent<Text>();
    text->SetText("Abbey <color=#ff0000>gate</color>");
    text->SetColor({0, 0, 0, 1});
    text->SetShadow({0, 0, 0, 0.5f}, {1, -1});
    Frame();
    auto& commands = canvas.GetDrawList().Commands();
    // The coloured run and the shadow add no commands of their own; both travel within the single
    // text command.
    ASSERT_EQ(commands.size(), 1u);
    auto& command = std::get<DrawTextCommand>(commands[0]);
    EXPECT_EQ(command.X, 10);
    // The box covers y 500 to 540, and the command carries its top edge in pixels, 100.
    EXPECT_EQ(command.Y, 640 - 540);
    EXPECT_EQ(command.ShadowOffsetY, 1); // pixels point down
    ASSERT_TRUE(command.Layout);
    EXPECT_NEAR(command.Layout->PreferredHeight(), text->PreferredHeight(), 0.01);
    // Some dark ink lands inside the text box.
    auto pixels = renderer.ReadPixels();
    // The loop covers the box's pixel rows 100 to 139. Red glyphs have a high R just like the
    // white background, so the coloured word does not count as ink and the dark pixels must come
    // from elsewhere in the text.
    int ink = 0;
    for (int y = 100; y < 140; ++y) {
        for (int x = 10; x < 200; ++x) {
            ink += pixels->At(x, y).R < 128 ? 1 : 0;
        }
    }
    EXPECT_GT(ink, 20);
}

} // namespace
} // namespace platform
