/*
 * Draws into a small pixel buffer through ArgbTarget and compares the buffer with a picture made
 * of characters. Fills are tested with clipping, replacing and blending, and compositing with
 * clipping, ink spans, opacity and fading. Each row ends in padding of a known colour, so a write
 * beyond the width shows up in the same comparison. Expected blends come from Blend, which has its
 * own tests.
 */
#include "platform/gfx/paint/ArgbTarget.h"

#include "platform/gfx/paint/Argb.h"

#include <gtest/gtest.h>

#include <vector>

namespace platform::paint {
namespace {

constexpr uint32_t Back = 0xff101010u, Pad = 0xdeadbeefu;

// An 8 × 6 target whose rows are 10 texels apart; the last two of each row are padding that
// nothing may touch.
class ArgbTargetTest : public ::testing::Test {
protected:
    static constexpr int Width = 8, Height = 6, Stride = 10;
    // Must stay declared before target: members are initialised in this order, and target takes
    // the address of these pixels.
    std::vector<uint32_t> pixels = [] {
        std::vector<uint32_t> p(Stride * Height, Back);
        for (int y = 0; y < Height; ++y) {
            p[y * Stride + 8] = p[y * Stride + 9] = Pad;
        }
        return p;
    }();
    ArgbTarget target{pixels.data(), Width, Height, Stride};
    const IntRect all{0, 0, Width, Height};

    uint32_t At(int x, int y) const { return pixels[size_t(y * Stride + x)]; }
    // The pixels of the target as rows of characters: '.' background, otherwise by the table.
    std::vector<std::string> Picture(const std::vector<std::pair<uint32_t, char>>& legend) const {
        std::vector<std::string> rows;
        for (int y = 0; y < Height; ++y) {
            std::string row;
            // Runs over the full stride and not just the width, so that the padding appears as
            // bars and a stray write into it is visible.
            for (int x = 0; x < Stride; ++x) {
                char c = At(x, y) == Back ? '.' : At(x, y) == Pad ? '|' : '?';
                // A legend entry wins over the built-in marks; a colour that neither knows stays a
                // question mark.
                for (auto [colour, mark] : legend) {
                    c = At(x, y) == colour ? mark : c;
                }
                row += c;
            }
            rows.push_back(row);
        }
        return rows;
    }
};

TEST_F(ArgbTargetTest, FillsStayInsideTheClipAndTheTarget) {
    // Each part is x, y, width, height. The first reaches from -3 to 1 across and from -2 to 1
    // down, so only a 2 by 2 corner is left of it. The second runs off the right and bottom edges.
    const IntRect parts[] = {{-3, -2, 5, 4}, {6, 4, 10, 10}, {3, 1, 2, 2}};
    // The clip is five rows high, so the second part colours row 4 but not row 5.
    target.Fill(parts, {255, 0, 0, 255}, FillOp::Replace, {0, 0, 8, 5});
    target.Fill(std::span(parts + 2, 1), {0, 0, 255, 128}, FillOp::Blend, all);
    const uint32_t red = 0xffff0000u, blend = Blend(0x800000ffu, red);
    EXPECT_EQ(Picture({{red, 'r'}, {blend, 'b'}}), (std::vector<std::string>{
                                                       "rr......||",
                                                       "rr.bb...||",
                                                       "...bb...||",
                                                       "........||",
                                                       "......rr||",
                                                       "........||",
                                                   }));
    // Replace writes a translucent colour as it is; Blend mixes it with what is there.
    target.Fill(std::span(parts, 1), {0, 0, 255, 128}, FillOp::Replace, all);
    EXPECT_EQ(At(0, 0), 0x800000ffu);
    // The second part covers the pixel at 7, 5, which the clip kept untouched until now.
    target.Fill(std::span(parts + 1, 1), {0, 0, 255, 0}, FillOp::Blend, all);
    EXPECT_EQ(At(7, 5), Back) << "a clear colour blends to nothing";
}

TEST_F(ArgbTargetTest, CompositingClipsSourceAndTargetAndSkipsRowsWithoutInk) {
    const uint32_t o = 0x00000000u, a = 0xff00ff00u, h = 0x80ff0000u;
    const std::vector<uint32_t> texels = {
        a, a, a, //
        o, o, o, //
        h, a, o, //
    };
    // One span per source row, from the first column with ink to the one after the last. 3 to 3 is
    // empty, so the middle row is passed over.
    const std::pair<int, int> ink[] = {{0, 3}, {3, 3}, {0, 2}};
    // The first draw puts texel 0, 0 at pixel 1, 1, since its source rectangle starts at -1, -1.
    // The second would start at row 2, but its clip begins at row 3, so only the source's last row
    // shows, at row 4. Its third column would fall on the padding at x = 8.
    const PixelView view{texels.data(), 3, 3, false, ink, 255};
    // The source starts one texel left of and above the pixels: only what exists lands, shifted.
    target.Composite(view, {-1, -1, 4, 4}, 0, 0, all);
    // Whole, with its right column past the target's edge and its top row above the clip.
    target.Composite(view, {0, 0, 3, 3}, 6, 2, {0, 3, 8, 3});
    const uint32_t mixed = Blend(h, Back);
    EXPECT_EQ(Picture({{a, 'a'}, {mixed, 'h'}}), (std::vector<std::string>{
                                                     "........||",
                                                     ".aaa....||",
                                                     "........||",
                                                     ".ha.....||",
                                                     "......ha||",
                                                     "........||",
                                                 }));
}

TEST_F(ArgbTargetTest, CompositingFadesOrCopiesAsThePixelsAsk) {
    const std::vector<uint32_t> texels = {0xff204060u, 0xff204060u};
    // The opaque flag together with alpha 255 allows a plain copy. There are no ink spans here,
    // and both texels must still be drawn.
    target.Composite({texels.data(), 2, 1, true, nullptr, 255}, {0, 0, 2, 1}, 1, 1, all);
    EXPECT_EQ(At(1, 1), 0xff204060u);
    EXPECT_EQ(At(2, 1), 0xff204060u);
    target.Composite({texels.data(), 2, 1, true, nullptr, 64}, {0, 0, 2, 1}, 1, 2, all);
    // Alpha 255 faded by 64 is 64, or 0x40, so the opaque flag alone must not lead to a copy.
    EXPECT_EQ(At(1, 2), Blend(0x40204060u, Back)) << "an opaque picture at alpha 64 blends";
    // An empty clip must not be taken for having no clip at all.
    target.Composite({texels.data(), 2, 1, true, nullptr, 255}, {0, 0, 2, 1}, 1, 3, {0, 0, 0, 0});
    EXPECT_EQ(At(1, 3), Back) << "an empty clip draws nothing";
}

} // namespace
} // namespace platform::paint
