/*
 * Draws small lists of commands and checks single pixels or pixel counts in the output. Many tests
 * go through Paint, which renders one list on white in a fresh headless renderer; tests about
 * several frames or lists keep a renderer of their own, because textures live on in it between
 * frames. The window tests run on SDL's dummy driver, compare the window's pixels with the
 * headless ones and skip themselves when no window can be made. A window's pixels are read between
 * Draw and EndFrame. The last two tests cover how a window keeps its portrait shape.
 */
#include "platform/gfx/PictureDecoder.h"
#include "platform/gfx/SoftwareRenderer.h"
#include "platform/gfx/TextEngine.h"
#include "platform/gfx/WindowRenderer.h"
#include "tests/support/TempDir.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

using namespace platform;

constexpr Color Red{1, 0, 0, 1};
constexpr Color Blue{0, 0, 1, 1};

// Draws one list on white into a fresh headless output and returns the pixels.
MutablePicturePtr Paint(const DrawList& list, int w = 100, int h = 100) {
    // List coordinates are output pixels, not canvas units: an output 100 pixels wide has a canvas
    // scale of 100 / 360, yet a rectangle at x 10 starts at pixel 10.
    SoftwareRenderer renderer(w, h);
    renderer.BeginFrame(Color::White());
    renderer.Draw(list);
    renderer.EndFrame();
    return renderer.ReadPixels();
}

// The tolerance applies to each channel separately and includes its limit. The default of 2
// absorbs rounding, such as 127 or 128 for half of 255.
bool Near(Rgba8 got, Rgba8 want, int tolerance = 2) {
    return std::abs(got.R - want.R) <= tolerance && std::abs(got.G - want.G) <= tolerance &&
           std::abs(got.B - want.B) <= tolerance && std::abs(got.A - want.A) <= tolerance;
}

std::string Show(Rgba8 p) {
    return "(" + std::to_string(p.R) + "," + std::to_string(p.G) + "," + std::to_string(p.B) + "," +
           std::to_string(p.A) + ")";
}

// The four channels arrive as separate macro arguments and are gathered into one colour. The
// message after the check is built only on failure, and the picture expression is then evaluated
// again.
#define EXPECT_PIXEL(picture, x, y, ...)                                                                     \
    EXPECT_TRUE(Near((picture)->At(x, y), Rgba8{__VA_ARGS__}))                                               \
        << "at " << (x) << "," << (y) << ": " << Show((picture)->At(x, y))

constexpr uint8_t W = 255;

// With one colour throughout, filtering while scaling cannot change the result, so tests can
// expect the exact colour wherever the picture covers a pixel.
PicturePtr Solid(int w, int h, Rgba8 colour) {
    auto picture = std::make_shared<Picture>(w, h);
    picture->Fill(colour);
    return picture;
}

TEST(RendererTest, CanvasScalesByWidth) {
    // The canvas is 360 units wide whatever the output: 720 / 360 gives scale 2, and 1600 / 2
    // gives a height of 800 units.
    auto canvas = CanvasMetrics::ForPixels(720, 1600);
    EXPECT_FLOAT_EQ(canvas.Scale, 2);
    EXPECT_FLOAT_EQ(canvas.Width, 360);
    EXPECT_FLOAT_EQ(canvas.Height, 800);
    SoftwareRenderer renderer(412, 915);
    // The scale is about 1.144 here and the height about 799.5 units, so neither is rounded to a
    // whole number.
    EXPECT_NEAR(renderer.Canvas().Height, 915 / (412 / 360.0f), 1e-3);
}

TEST(RendererTest, RectanglesFillTheirPixelsOnly) {
    DrawList list;
    list.AddRect({10, 10, 20, 20}, Red);
    // Half-transparent black over white leaves 255 × 0.5, about 128, in each colour channel.
    list.AddRect({50, 10, 20, 20}, {0, 0, 0, 0.5f});
    list.AddRect({10, 50, 40, 40}, Blue, 10);
    auto p = Paint(list);
    EXPECT_PIXEL(p, 15, 15, W, 0, 0, W);
    EXPECT_PIXEL(p, 10, 10, W, 0, 0, W);
    EXPECT_PIXEL(p, 9, 15, W, W, W, W);
    EXPECT_PIXEL(p, 30, 15, W, W, W, W); // right edge is exclusive
    EXPECT_PIXEL(p, 60, 20, 128, 128, 128, W);
    // Rounded corners leave the corner pixel, fill the middle of every edge.
    EXPECT_PIXEL(p, 10, 50, W, W, W, W);
    EXPECT_PIXEL(p, 49, 89, W, W, W, W);
    EXPECT_PIXEL(p, 30, 50, 0, 0, W, W);
    EXPECT_PIXEL(p, 10, 70, 0, 0, W, W);
    EXPECT_PIXEL(p, 30, 70, 0, 0, W, W);
}

TEST(RendererTest, PicturesScaleTintAndCropTheirSource) {
    auto quad = std::make_shared<Picture>(2, 2);
    quad->Set(0, 0, {W, 0, 0, W});
    quad->Set(1, 0, {0, W, 0, W});
    quad->Set(0, 1, {0, 0, W, W});
    quad->Set(1, 1, {0, 0, 0, W});
    auto strip = std::make_shared<Picture>(4, 1);
    for (int x = 0; x < 4; ++x) {
        strip->Set(x, 0, {uint8_t(x * 80), 0, 0, W});
    }
    DrawList list;
    list.AddPicture(quad, {0, 0, 40, 40});
    // The tint multiplies the white picture to blue at half alpha, so over white the red and green
    // fall to 128 and blue stays full.
    list.AddPicture(Solid(4, 4, {W, W, W, W}), {50, 0, 40, 40}, {0, 0, 1, 0.5f});
    DrawPictureCommand cropped;
    cropped.Picture = strip;
    cropped.Dest = {0, 50, 40, 40};
    // Source is measured in texels: this takes the single texel at x 2, whose red is 2 × 80 = 160,
    // and stretches it over the whole destination.
    cropped.Source = {2, 0, 1, 1};
    list.AddPicture(cropped);
    auto p = Paint(list);
    // Scaling filters between texels, so only the middle of each quarter is its texel's colour.
    EXPECT_TRUE(Near(p->At(10, 10), {W, 0, 0, W}, 16)) << Show(p->At(10, 10));
    EXPECT_TRUE(Near(p->At(30, 10), {0, W, 0, W}, 16)) << Show(p->At(30, 10));
    EXPECT_TRUE(Near(p->At(10, 30), {0, 0, W, W}, 16)) << Show(p->At(10, 30));
    EXPECT_TRUE(Near(p->At(30, 30), {0, 0, 0, W}, 16)) << Show(p->At(30, 30));
    EXPECT_PIXEL(p, 45, 45, W, W, W, W);
    EXPECT_PIXEL(p, 70, 20, 128, 128, W, W);
    EXPECT_PIXEL(p, 20, 70, 160, 0, 0, W);
}

TEST(RendererTest, HorizontalAndRadialFillShowTheirShare) {
    auto red = Solid(8, 8, {W, 0, 0, W});
    DrawList list;
    DrawPictureCommand bar;
    bar.Picture = red;
    bar.Dest = {0, 0, 100, 10};
    bar.Fill = PictureFill::Horizontal;
    // 0.3 of 100 pixels is 30, so x 25 is filled and x 35 is not.
    bar.FillAmount = 0.3f;
    list.AddPicture(bar);
    DrawPictureCommand quarter;
    quarter.Picture = red;
    quarter.Dest = {0, 20, 40, 40};
    quarter.Fill = PictureFill::Radial360;
    // The centre of this pie is (20, 40), and the four pixels checked below lie ten away from it
    // on both axes, one in each quadrant.
    quarter.FillAmount = 0.25f;
    list.AddPicture(quarter);
    DrawPictureCommand most = quarter;
    most.Dest = {50, 20, 40, 40};
    // 0.7 × 360 = 252 degrees clockwise from the top. Around the centre (70, 40) the pixel (60,
    // 50) lies at 225 degrees and is filled, while (60, 24) lies at about 328 and stays white.
    most.FillAmount = 0.7f;
    list.AddPicture(most);
    auto p = Paint(list);
    EXPECT_PIXEL(p, 25, 5, W, 0, 0, W);
    EXPECT_PIXEL(p, 35, 5, W, W, W, W);
    // A quarter, clockwise from the top: the top-right quadrant only.
    EXPECT_PIXEL(p, 30, 30, W, 0, 0, W);
    EXPECT_PIXEL(p, 10, 30, W, W, W, W);
    EXPECT_PIXEL(p, 30, 50, W, W, W, W);
    EXPECT_PIXEL(p, 10, 50, W, W, W, W);
    // 70 %: everything but the upper part of the top-left quadrant.
    EXPECT_PIXEL(p, 80, 30, W, 0, 0, W);
    EXPECT_PIXEL(p, 80, 50, W, 0, 0, W);
    EXPECT_PIXEL(p, 60, 50, W, 0, 0, W);
    EXPECT_PIXEL(p, 60, 24, W, W, W, W);
}

// At scales that are not whole numbers, destinations fall between pixels; the pie must still
// be drawn, with its quadrants where they belong.
TEST(RendererTest, RadialFillDrawsAtFractionalPositions) {
    DrawPictureCommand pie;
    pie.Picture = Solid(8, 8, {W, 0, 0, W});
    // The pie spans x 10.4 to 60.7 and y 7.6 to 57.9 with its centre near (35.5, 32.8). The last
    // two pixels checked, x 5 and x 65, lie just outside it and must stay background.
    pie.Dest = {10.4f, 7.6f, 50.3f, 50.3f};
    pie.Fill = PictureFill::Radial360;
    pie.FillAmount = 0.75f;
    DrawList list;
    list.AddPicture(pie);
    auto p = Paint(list);
    // Three quarters clockwise from the top: all but the top-left quadrant.
    EXPECT_PIXEL(p, 50, 20, W, 0, 0, W);
    EXPECT_PIXEL(p, 50, 45, W, 0, 0, W);
    EXPECT_PIXEL(p, 20, 45, W, 0, 0, W);
    EXPECT_PIXEL(p, 20, 20, W, W, W, W);
    EXPECT_PIXEL(p, 5, 45, W, W, W, W);
    EXPECT_PIXEL(p, 65, 20, W, W, W, W);
}

TEST(RendererTest, SlicedPicturesKeepTheirBorder) {
    auto framed = std::make_shared<Picture>(3, 3);
    framed->Fill({0, 0, W, W});
    framed->Set(1, 1, {W, 0, 0, W});
    DrawPictureCommand command;
    command.Picture = framed;
    command.Dest = {10, 10, 60, 30};
    command.Slice = {1, 1, 1, 1};
    // Each one-texel border becomes five pixels wide, so the frame covers x 10 to 14 and 65 to 69,
    // and y 10 to 14 and 35 to 39.
    command.SliceScale = 5;
    DrawList list;
    list.AddPicture(command);
    auto p = Paint(list);
    EXPECT_PIXEL(p, 12, 25, 0, 0, W, W);
    EXPECT_PIXEL(p, 67, 25, 0, 0, W, W);
    EXPECT_PIXEL(p, 40, 12, 0, 0, W, W);
    EXPECT_PIXEL(p, 40, 25, W, 0, 0, W);
    // This pixel tells slicing from plain stretching: stretched evenly, the left column would be
    // 20 pixels wide and x 20 would still be blue.
    EXPECT_PIXEL(p, 20, 25, W, 0, 0, W);
}

// Slices placed at fractional positions and scales must meet edge to edge: no row or column of
// the background may show between them.
TEST(RendererTest, SlicedPicturesHaveNoSeamsAtFractionalPlaces) {
    auto framed = std::make_shared<Picture>(3, 3);
    framed->Fill({0, 0, W, W});
    framed->Set(1, 1, {W, 0, 0, W});
    struct Case {
        PixelRect Dest;
        float Scale;
    };
    // The three cases differ in the fractions of both position and border width, so the inner
    // edges fall at different places between pixels.
    for (const Case& c : {Case{{10.6f, 10.3f, 60.7f, 30.45f}, 4.4f}, Case{{11.5f, 12.5f, 50.5f, 40.5f}, 2.5f},
                          Case{{9.3f, 8.7f, 70.2f, 33.9f}, 1.144f}}) {
        DrawPictureCommand command;
        command.Picture = framed;
        command.Dest = c.Dest;
        command.Slice = {1, 1, 1, 1};
        command.SliceScale = c.Scale;
        DrawList list;
        list.AddPicture(command);
        auto p = Paint(list);
        // Only pixels that lie wholly inside the destination are searched, since those on its edge
        // may rightly mix with the background. For X 10.6 and a right edge at 71.3 that is x 11 to
        // 70.
        const int x0 = int(std::ceil(c.Dest.X)), x1 = int(std::floor(c.Dest.Right())) - 1;
        const int y0 = int(std::ceil(c.Dest.Y)), y1 = int(std::floor(c.Dest.Bottom())) - 1;
        int background = 0;
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                // The counter rises for each background pixel found, but only the first three are
                // reported, so a whole missing row does not flood the output.
                if (Near(p->At(x, y), {W, W, W, W}) && ++background <= 3) {
                    ADD_FAILURE() << "background at " << x << "," << y << " for x " << c.Dest.X << " scale "
                                  << c.Scale;
                }
            }
        }
        EXPECT_EQ(background, 0) << "for x " << c.Dest.X << " scale " << c.Scale;
        // The centre must still be red; a picture filled entirely with its blue border would also
        // have no background showing.
        EXPECT_PIXEL(p, int(c.Dest.X + c.Dest.Width / 2), int(c.Dest.Y + c.Dest.Height / 2), W, 0, 0, W);
    }
}

TEST(RendererTest, ClipsNestAndEndWithTheirPop) {
    DrawList list;
    list.PushClip({0, 0, 50, 50});
    // Nested clips intersect: with the outer one this leaves only x and y from 25 to 49.
    list.PushClip({25, 25, 50, 50});
    list.AddRect({0, 0, 100, 100}, Red);
    list.PopClip();
    // After one pop the outer clip applies again, so the strip shows at x 45 but not at x 55.
    list.AddRect({0, 0, 100, 10}, Blue);
    list.PushClip({80, 80, 10, 10}); // outside the enclosing clip: nothing shows
    list.AddRect({0, 0, 100, 100}, Red);
    list.PopClip();
    list.PopClip();
    list.PopClip(); // unbalanced: ignored
    list.AddRect({90, 90, 10, 10}, Blue);
    list.PushClip({0, 95, 5, 5}); // left open: closed at the end of the list
    auto p = Paint(list);
    EXPECT_PIXEL(p, 30, 30, W, 0, 0, W);
    EXPECT_PIXEL(p, 20, 30, W, W, W, W);
    EXPECT_PIXEL(p, 55, 30, W, W, W, W);
    EXPECT_PIXEL(p, 45, 5, 0, 0, W, W);
    EXPECT_PIXEL(p, 55, 5, W, W, W, W);
    EXPECT_PIXEL(p, 85, 85, W, W, W, W);
    EXPECT_PIXEL(p, 95, 95, 0, 0, W, W);

    // A clip left open by one list does not reach the next one.
    SoftwareRenderer renderer(100, 100);
    renderer.BeginFrame(Color::White());
    renderer.Draw(list);
    DrawList next;
    next.AddRect({0, 0, 100, 100}, Red);
    renderer.Draw(next);
    // The open clip spans only x 0 to 4 and y 95 to 99, so if it reached the second list this
    // pixel would stay white.
    EXPECT_PIXEL(renderer.ReadPixels(), 50, 50, W, 0, 0, W);
}

TEST(RendererTest, TextDrawsInItsColourWithShadow) {
    TextEngine engine(GUIDE_SOURCE_DIR "/assets/fonts");
    TextStyle style;
    style.Size = 20;
    // The first letter takes its colour from the markup, the second has none and falls back to
    // TextColor.
    auto layout = engine.Layout("<color=#ff0000>ő</color>ű", style, 0, 0);
    DrawTextCommand text;
    text.Layout = layout;
    text.X = 10;
    text.Y = 10;
    text.TextColor = Blue;
    text.ShadowColor = {0, 1, 0, 1};
    // Moves the shadow from x 10 to x 50, which is why green is counted only from x 50 on.
    text.ShadowOffsetX = 40;
    DrawList list;
    list.AddText(text);
    auto p = Paint(list, 120, 60);
    int red = 0, blue = 0, green = 0;
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 120; ++x) {
            Rgba8 c = p->At(x, y);
            // Each comparison adds 0 or 1. The limits leave out the soft edges of the letters,
            // where ink mixes with white.
            red += c.R > 200 && c.G < 60 && c.B < 60;
            blue += c.B > 200 && c.R < 60 && c.G < 60;
            green += c.G > 200 && c.R < 60 && c.B < 60 && x >= 50;
        }
    }
    EXPECT_GT(red, 20);
    EXPECT_GT(blue, 20);
    EXPECT_GT(green, 40);
    // Nothing is drawn outside the text's own area and its shadow.
    EXPECT_PIXEL(p, 5, 5, W, W, W, W);
    EXPECT_PIXEL(p, 115, 55, W, W, W, W);
}

// Counts pixels near a colour inside a rectangle.
int CountNear(const Picture& p, int x0, int y0, int x1, int y1, Rgba8 colour, int tolerance = 40) {
    int count = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            count += Near(p.At(x, y), colour, tolerance);
        }
    }
    return count;
}

TEST(RendererTest, OpaqueAndTranslucentRectanglesBlendWhereverTheyOverlap) {
    DrawList list;
    list.AddRect({0, 0, 50, 50}, Red);
    // The same half-transparent blue lands on two grounds: over red it gives 128, 0, 128 and over
    // white 128, 128, 255.
    list.AddRect({25, 25, 50, 50}, {0, 0, 1, 0.5f});
    // Covered whole by the next opaque rectangle, or in part: only what stays uncovered shows.
    list.AddRect({0, 80, 20, 20}, Red);
    list.AddRect({40, 80, 40, 20}, {0, 0, 0, 0.5f});
    // Covers x 0 to 59, which hides the red rectangle entirely and the grey one up to x 60. The
    // grey must survive from there to x 79, so a partly covered rectangle may not be dropped.
    list.AddRect({0, 80, 60, 20}, {0, 1, 0, 1});
    // An opaque rectangle hides only what its clip lets it paint.
    list.AddRect({100, 0, 100, 50}, Red);
    list.PushClip({100, 0, 50, 50});
    // Its bounds equal those of the red one beneath, but the clip stops it at x 150. Treating the
    // red as fully covered would lose the right half, where x 175 has to stay red.
    list.AddRect({100, 0, 100, 50}, Blue);
    list.PopClip();
    auto p = Paint(list, 200, 100);
    EXPECT_PIXEL(p, 10, 10, W, 0, 0, W);
    EXPECT_PIXEL(p, 40, 40, 128, 0, 128, W);
    EXPECT_PIXEL(p, 60, 60, 128, 128, W, W);
    EXPECT_PIXEL(p, 99, 99, W, W, W, W);
    EXPECT_PIXEL(p, 10, 90, 0, W, 0, W);
    EXPECT_PIXEL(p, 50, 90, 0, W, 0, W);
    EXPECT_PIXEL(p, 70, 90, 128, 128, 128, W);
    EXPECT_PIXEL(p, 125, 25, 0, 0, W, W);
    EXPECT_PIXEL(p, 175, 25, W, 0, 0, W);
}

TEST(RendererTest, ClearColourAndDestinationAlphaFollowEveryList) {
    SoftwareRenderer renderer(40, 40);
    // A transparent output keeps the alpha a translucent fill gives it.
    renderer.BeginFrame(Color::Clear());
    DrawList first;
    // Over nothing, half-opaque red leaves 128 in both red and alpha: the output holds colour
    // already weighted by its alpha.
    first.AddRect({0, 0, 20, 40}, {1, 0, 0, 0.5f});
    first.AddRect({20, 0, 20, 20}, Blue);
    // Alpha 128 covers about half of what is below: red falls from 128 to 64, blue rises to 128,
    // and alpha becomes 128 + 128 / 2 = 192.
    first.AddPicture(Solid(2, 2, {0, 0, W, 128}), {0, 20, 20, 20});
    DrawList second;
    // Blends over what the first list left. On opaque blue it gives 0, 128, 127 at full alpha; on
    // the empty area below it gives half green at half alpha.
    second.AddRect({20, 0, 20, 40}, {0, 1, 0, 0.5f});
    renderer.Draw(first);
    renderer.Draw(second);
    renderer.EndFrame();
    auto p = renderer.ReadPixels();
    EXPECT_PIXEL(p, 10, 10, 128, 0, 0, 128);
    EXPECT_PIXEL(p, 10, 30, 64, 0, 128, 192);
    EXPECT_PIXEL(p, 30, 10, 0, 128, 127, W);
    EXPECT_PIXEL(p, 30, 30, 0, 128, 0, 128);

    // A frame without lists is all clear colour.
    renderer.BeginFrame(Blue);
    renderer.EndFrame();
    p = renderer.ReadPixels();
    EXPECT_PIXEL(p, 0, 0, 0, 0, W, W);
    EXPECT_PIXEL(p, 39, 39, 0, 0, W, W);
}

TEST(RendererTest, TextTakesEachDrawsColourAndOpacity) {
    TextEngine engine(GUIDE_SOURCE_DIR "/assets/fonts");
    TextStyle style;
    style.Size = 20;
    style.Bold = true;
    auto layout = engine.Layout("HH", style, 0, 0);
    SoftwareRenderer renderer(200, 60);
    // Draws one shared layout twice in a frame, at x 0 and x 100. If the colour of one draw stuck
    // to the cached text, the other half or the next frame would show it.
    auto frame = [&](Color left, Color right, float rightOpacity) {
        DrawList list;
        DrawTextCommand text;
        text.Layout = layout;
        text.TextColor = left;
        list.AddText(text);
        text.X = 100;
        text.TextColor = right;
        text.Opacity = rightOpacity;
        list.AddText(text);
        renderer.BeginFrame(Color::White());
        renderer.Draw(list);
        renderer.EndFrame();
        return renderer.ReadPixels();
    };
    // The pale colours are the pure ones at half strength over white, 255 × 0.5 being about 128.
    // The cases reach them in two ways: by Opacity 0.5 and by a text colour with alpha 0.5.
    constexpr Rgba8 red{W, 0, 0, W}, blue{0, 0, W, W}, paleRed{W, 128, 128, W}, paleBlue{128, 128, W, W};
    struct Case {
        Color Left, Right;
        float RightOpacity;
        Rgba8 WantLeft, WantRight;
    };
    for (const Case& c :
         {Case{Red, Blue, 1, red, blue}, Case{Blue, Red, 1, blue, red}, Case{Red, Blue, 0.5f, red, paleBlue},
          Case{Blue, {1, 0, 0, 0.5f}, 1, blue, paleRed}}) {
        auto p = frame(c.Left, c.Right, c.RightOpacity);
        int leftInk = CountNear(*p, 0, 0, 100, 60, c.WantLeft, 8);
        int rightInk = CountNear(*p, 100, 0, 200, 60, c.WantRight, 8);
        EXPECT_GT(leftInk, 40) << Show(c.WantLeft);
        // Both halves hold the same letters a whole number of pixels apart, so their solid ink may
        // differ by a tenth at most. The narrow tolerance of 8 in the count leaves out soft edges.
        EXPECT_NEAR(rightInk, leftInk, leftInk / 10) << Show(c.WantRight);
        EXPECT_EQ(CountNear(*p, 0, 0, 100, 60, c.WantRight, 8), 0);
    }
    // Changing only the opacity makes no new texture.
    frame(Red, Blue, 0.3f);
    const size_t uploads = renderer.TextureUploadCount();
    for (float opacity : {0.2f, 0.4f, 0.6f, 0.8f, 0.9f}) {
        frame(Red, Blue, opacity);
    }
    EXPECT_EQ(renderer.TextureUploadCount(), uploads);
}

TEST(RendererTest, TextAndPicturesStayInsideTheirClip) {
    TextEngine engine(GUIDE_SOURCE_DIR "/assets/fonts");
    TextStyle style;
    style.Size = 30;
    DrawTextCommand text;
    text.Layout = engine.Layout("WWWW", style, 0, 0);
    text.TextColor = Blue;
    DrawList list;
    list.PushClip({0, 0, 50, 100});
    // This picture crosses the clip's edge at x 50 and must be cut there; the next one ends
    // exactly at that edge and must remain whole.
    list.AddPicture(Solid(4, 4, {W, 0, 0, W}), {40, 0, 60, 20});
    list.AddPicture(Solid(20, 20, {0, W, 0, W}), {30, 60, 20, 20});
    list.AddText(text);
    list.PopClip();
    auto p = Paint(list);
    EXPECT_PIXEL(p, 45, 10, W, 0, 0, W);
    EXPECT_PIXEL(p, 40, 70, 0, W, 0, W);
    EXPECT_GT(CountNear(*p, 0, 0, 50, 100, {0, 0, W, W}), 20);
    // With tolerance 0, all 5000 pixels right of the clip must be pure white, so not even a faint
    // edge may leak out.
    EXPECT_EQ(CountNear(*p, 50, 0, 100, 100, {W, W, W, W}, 0), 50 * 100);
}

TEST(RendererTest, SparsePicturesKeepEveryInkedPixel) {
    auto sparse = std::make_shared<Picture>(5, 3);
    // The ink sits at the ends of the rows, and the middle row has only one translucent pixel at
    // its start. Skipping the empty parts of a picture must therefore not trim rows by too much.
    sparse->Set(4, 0, {W, 0, 0, W});
    sparse->Set(0, 1, {0, 0, W, 128});
    sparse->Set(0, 2, {0, W, 0, W});
    sparse->Set(4, 2, {0, W, 0, W});
    DrawList list;
    // Drawn at its own size on whole pixels, each texel lands on exactly one pixel and no
    // filtering blurs the result.
    list.AddPicture(sparse, {10, 10, 5, 3});
    auto p = Paint(list, 20, 20);
    EXPECT_PIXEL(p, 14, 10, W, 0, 0, W);
    // Alpha 128 leaves 255 - 128 = 127 of the white in red and green.
    EXPECT_PIXEL(p, 10, 11, 127, 127, W, W);
    EXPECT_PIXEL(p, 10, 12, 0, W, 0, W);
    EXPECT_PIXEL(p, 14, 12, 0, W, 0, W);
    EXPECT_PIXEL(p, 12, 11, W, W, W, W);
}

TEST(RendererTest, ScaledPicturesAreTheSameWhetherKeptOrScaledOnTheFly) {
    auto picture = std::make_shared<Picture>(7, 5);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 7; ++x) {
            picture->Set(x, y, {uint8_t(x * 40), uint8_t(y * 60), 200, uint8_t(x == 3 ? 120 : 255)});
        }
    }
    auto draw = [&](SoftwareRenderer& renderer, float size, Color tint) {
        // The fractional position makes each drawing depend on filtering, so two ways of scaling
        // that differ even slightly would give different bytes.
        DrawList list;
        list.AddPicture(picture, {3.5f, 2.25f, size, size * 0.75f}, tint);
        renderer.BeginFrame(Color::White());
        renderer.Draw(list);
        renderer.EndFrame();
        return renderer.ReadPixels();
    };
    auto same = [](const Picture& a, const Picture& b) {
        // Compares every byte without tolerance; both pictures have the same size here, which the
        // three-argument form of equal relies on.
        return std::equal(a.Pixels().begin(), a.Pixels().end(), b.Pixels().begin());
    };
    const Color tint{1, 0.5f, 1, 0.8f};
    SoftwareRenderer animated(90, 70);
    std::vector<MutablePicturePtr> frames;
    // The size changes on each of the first five frames and then holds at 60, so a renderer that
    // keeps scaled copies only of steady pictures goes through both of its ways.
    for (float size : {40.0f, 45.0f, 50.0f, 55.0f, 60.0f, 60.0f, 60.0f}) {
        frames.push_back(draw(animated, size, tint));
    }
    for (float size : {40.0f, 50.0f, 60.0f}) {
        SoftwareRenderer fresh(90, 70);
        auto once = draw(fresh, size, tint);
        // The second drawing uses the same renderer, so it may draw on what the first one left
        // behind and must still give the same bytes.
        EXPECT_TRUE(same(*once, *draw(fresh, size, tint))) << size;
        // Finds the frame of the animated run with this size: 40 is at index 0, 50 at 2, and 60
        // first appears at 4.
        const size_t at = size == 40 ? 0 : size == 50 ? 2 : 4;
        EXPECT_TRUE(same(*once, *frames[at])) << size;
    }
    EXPECT_TRUE(same(*frames[4], *frames[6]));
    // Blue 200 at the tint's alpha 0.8 over white, and at 0.8 × 120/255 in the translucent column.
    auto p = frames[6];
    EXPECT_NEAR(p->At(16, 20).B, 211, 4);
    EXPECT_NEAR(p->At(50, 20).B, 211, 4);
    // The translucent column is the fourth of seven, so it spans 3.5 + 3 × 60 / 7 = 29.2 to 37.8.
    // Pixel 33 lies near its middle, where filtering barely mixes in its neighbours.
    EXPECT_NEAR(p->At(33, 20).B, 234, 4);
    EXPECT_PIXEL(p, 2, 20, W, W, W, W); // left of the picture
}

// A window on SDL's dummy driver, which needs no display; null (with the reason) when none can be made.
std::unique_ptr<WindowRenderer> DummyWindow(int w, int h, std::string* why = nullptr) {
    // SDL picks its video driver when video starts, so this has to come before the window is made.
    // The final 1 replaces a value that is already set.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    WindowRenderer::Options options;
    options.Width = w;
    options.Height = h;
    options.VSync = false;
    try {
        return std::make_unique<WindowRenderer>(options);
    } catch (const std::exception& e) {
        if (why) {
            *why = e.what();
        }
        return nullptr;
    }
}

// Draws the list into a dummy-driver window, or returns null when none can be made.
MutablePicturePtr PaintInWindow(const DrawList& list, int w, int h) {
    auto window = DummyWindow(w, h);
    // A window that came out at another size cannot be compared pixel by pixel, so it counts as no
    // window.
    if (!window || window->PixelWidth() != w || window->PixelHeight() != h) {
        return nullptr;
    }
    window->BeginFrame(Color::White());
    window->Draw(list);
    // Read before EndFrame, because SDL does not promise to keep the drawn contents once a frame
    // has been presented.
    auto pixels = window->ReadPixels();
    window->EndFrame();
    return pixels;
}

TEST(RendererTest, WindowAndHeadlessAgreeOnTextPicturesAndBlending) {
    TextEngine engine(GUIDE_SOURCE_DIR "/assets/fonts");
    TextStyle style;
    style.Size = 14;
    auto translucent = std::make_shared<Picture>(16, 16);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            // The largest values are 15 × 16 = 240 and 15 × 8 + 15 × 7 = 225, so no channel
            // overflows its byte. Alpha starts at 0 and gives the blending many levels to agree
            // on.
            translucent->Set(x, y, {uint8_t(x * 16), 90, uint8_t(y * 16), uint8_t(x * 8 + y * 7)});
        }
    }
    DrawList list;
    list.AddRect({0, 0, 180, 320}, {0.9f, 0.95f, 1, 1});
    list.AddRect({10, 10, 100, 40}, {0.2f, 0.6f, 0.2f, 0.6f}, 12);
    list.PushClip({0, 60, 180, 200});
    // Drawn once at its own size and once scaled, tinted and between pixels, so both plain copying
    // and filtering are compared.
    list.AddPicture(translucent, {5, 70, 16, 16});
    list.AddPicture(translucent, {30.6f, 70.4f, 48.3f, 47.8f}, {1, 0.5f, 0.5f, 0.7f});
    list.AddPicture(Solid(6, 6, {20, 200, 90, W}), {90.5f, 70, 60, 33.5f});
    DrawTextCommand text;
    text.Layout = engine.Layout("Kő <color=#ff0000>ű</color> text", style, 0, 0);
    text.X = 10.4f;
    text.Y = 130.6f;
    text.TextColor = {0.1f, 0.1f, 0.5f, 1};
    text.Opacity = 0.8f;
    text.ShadowColor = {0, 0, 0, 0.5f};
    text.ShadowOffsetX = 2;
    text.ShadowOffsetY = 2;
    list.AddText(text);
    // It spans y 240 to 279 while the clip ends at 260. At y 250 a quarter of red lies over the
    // pale ground, 230 × 0.75 + 64 = 236; at y 270 the ground is untouched.
    list.AddRect({0, 240, 180, 40}, {1, 0, 0, 0.25f}); // runs past the clip
    list.PopClip();
    auto fromWindow = PaintInWindow(list, 180, 320);
    if (!fromWindow) {
        GTEST_SKIP() << "no window possible here";
    }
    auto headless = Paint(list, 180, 320);
    int differing = 0;
    for (int y = 0; y < 320; ++y) {
        for (int x = 0; x < 180; ++x) {
            Rgba8 a = fromWindow->At(x, y), b = headless->At(x, y);
            a.A = b.A = 0; // SDL's own blending rounds alpha lower on an opaque output
            differing += !Near(a, b, 8);
        }
    }
    // Of 57600 pixels, 20 may differ by more than 8, which leaves room for the two outputs to
    // round edges differently.
    EXPECT_LE(differing, 20);
    EXPECT_PIXEL(headless, 100, 250, 236, 181, 191, W);
    EXPECT_PIXEL(headless, 100, 270, 230, 242, W, W);
}

TEST(RendererTest, TexturesAreMadeOncePerPictureAndDroppedWithIt) {
    SoftwareRenderer renderer(50, 50);
    auto picture = std::make_shared<Picture>(4, 4);
    picture->Fill({W, 0, 0, W});
    TextEngine engine(GUIDE_SOURCE_DIR "/assets/fonts");
    auto text = engine.Layout("Kő", {}, 0, 0);
    auto frame = [&] {
        // The list ends with the frame. One that lived on would keep the picture alive, and
        // resetting the pointer below would release nothing.
        DrawList list;
        if (picture) {
            list.AddPicture(picture, {0, 0, 20, 20});
        }
        DrawTextCommand command;
        command.Layout = text;
        list.AddText(command);
        renderer.BeginFrame(Color::White());
        renderer.Draw(list);
        renderer.EndFrame();
    };
    frame();
    frame();
    frame();
    // Three frames but two uploads: one for the picture and one for the text, both reused
    // afterwards.
    EXPECT_EQ(renderer.TextureUploadCount(), 2u);
    EXPECT_EQ(renderer.CachedTextureCount(), 2u);
    picture->Fill({0, 0, W, W});
    // The picture is the same object with new pixels. Once it is marked as changed, the next frame
    // has to upload it again, which makes 2 + 1 = 3.
    picture->MarkChanged();
    frame();
    EXPECT_EQ(renderer.TextureUploadCount(), 3u);
    EXPECT_PIXEL(renderer.ReadPixels(), 10, 10, 0, 0, W, W);
    // This was the last owner, so the next frame must drop the picture's texture and leave only
    // the text's.
    picture.reset();
    frame();
    EXPECT_EQ(renderer.CachedTextureCount(), 1u);
}

TEST(RendererTest, ScreenshotsAreThePixelsAsPng) {
    testing_support::TempDir dir;
    SoftwareRenderer renderer(36, 64);
    DrawList list;
    list.AddRect({0, 0, 18, 64}, Red);
    renderer.BeginFrame(Blue);
    renderer.Draw(list);
    renderer.EndFrame();
    renderer.SavePng(dir / "shot.png");
    auto saved = PictureDecoder::DecodeFile(dir / "shot.png");
    auto pixels = renderer.ReadPixels();
    // The sizes are asserted first because equal, used below, reads the second pixel array without
    // knowing where it ends.
    ASSERT_EQ(saved->Width(), 36);
    ASSERT_EQ(saved->Height(), 64);
    // PNG is lossless, so the file must hold exactly the bytes that ReadPixels returns.
    EXPECT_TRUE(std::equal(saved->Pixels().begin(), saved->Pixels().end(), pixels->Pixels().begin()));
    EXPECT_PIXEL(saved, 5, 5, W, 0, 0, W);
    EXPECT_PIXEL(saved, 30, 5, 0, 0, W, W);
}

TEST(RendererTest, WindowAndHeadlessOutputsAgree) {
    std::string why;
    auto window = DummyWindow(180, 320, &why);
    if (!window) {
        GTEST_SKIP() << "no window possible here: " << why;
    }
    ASSERT_EQ(window->PixelWidth(), 180);
    ASSERT_EQ(window->PixelHeight(), 320);
    // 180 pixels over 360 canvas units gives one half.
    EXPECT_FLOAT_EQ(window->Canvas().Scale, 0.5f);
    EXPECT_FLOAT_EQ(window->WindowToPixelScale(), 1.0f);
    DrawList list;
    list.AddRect({5, 5, 40, 30}, Red, 6);
    DrawPictureCommand pie;
    pie.Picture = Solid(4, 4, {0, W, 0, W});
    pie.Dest = {20, 60, 50, 50};
    pie.Fill = PictureFill::Radial360;
    pie.FillAmount = 0.6f;
    list.AddPicture(pie);
    window->BeginFrame(Color::White());
    window->Draw(list);
    auto fromWindow = window->ReadPixels();
    window->EndFrame();
    auto headless = Paint(list, 180, 320);
    int differing = 0;
    for (int y = 0; y < 320; ++y) {
        for (int x = 0; x < 180; ++x) {
            // Unlike the text comparison, this one includes alpha, with the same tolerance of 8
            // for each channel.
            differing += !Near(fromWindow->At(x, y), headless->At(x, y), 8);
        }
    }
    EXPECT_LE(differing, 20);
}

using Size = WindowRenderer::Size;

TEST(WindowAspectTest, TheSideThatChangedMoreLeadsWithinTheLimit) {
    // Width divided by height, 0.5625.
    constexpr double Portrait = 405.0 / 720.0;
    struct Case {
        Size Before, After, Limit, Want;
    };
    // A limit of zero means none. In the first case the width changed by 95 and the height by 10,
    // so the width leads: 500 / 0.5625 = 888.9 gives 889. In the fourth, 800 wide would need a
    // height of 1422, above the limit of 1050, so the height becomes 1050 and the width 590, the
    // whole part of 590.6.
    for (const Case& c : {
             Case{{405, 720}, {500, 730}, {0, 0}, {500, 889}},        // wider: the height follows
             Case{{405, 720}, {410, 900}, {0, 0}, {506, 900}},        // taller: the width follows
             Case{{405, 720}, {405, 720}, {0, 0}, {405, 720}},        // unchanged
             Case{{405, 720}, {800, 720}, {1920, 1050}, {590, 1050}}, // too tall for the screen: both shrink
             Case{{405, 720}, {0, 720}, {0, 0}, {0, 720}},            // nothing sensible to keep
         }) {
        EXPECT_EQ(WindowRenderer::AspectSize(c.Before, c.After, Portrait, c.Limit), c.Want)
            << c.After.first << "x" << c.After.second;
    }
}

TEST(WindowAspectTest, AResizedWindowTakesBackItsPortraitShape) {
    std::string why;
    auto window = DummyWindow(360, 640, &why);
    if (!window) {
        GTEST_SKIP() << "no window possible here: " << why;
    }
    // The window is resized through SDL itself, as a user's drag would change it, so the renderer
    // has to find out the new size on its own.
    SDL_Window* sdlWindow = SDL_GetWindowFromID(window->WindowId());
    ASSERT_NE(sdlWindow, nullptr);
    // Dragged shorter: the width follows (small enough for any screen).
    SDL_SetWindowSize(sdlWindow, 340, 400);
    window->KeepAspect();
    int w = 0, h = 0;
    // Asks SDL for the size, which proves that the real window was changed and not just a stored
    // number.
    SDL_GetWindowSize(sdlWindow, &w, &h);
    EXPECT_EQ(w, 225);
    EXPECT_EQ(h, 400);
}

} // namespace
