/*
 * Compares the fast integer pixel routines with slow, exact arithmetic. ReferenceBlend works out a
 * blend in doubles; the single-texel Blend is checked against it first, then the row blenders
 * texel by texel. The other tests cover baking RGBA bytes into tinted ARGB texels, finding the
 * inked part of each row and turning float colours into bytes.
 */
#include "platform/gfx/paint/Argb.h"

#include <gtest/gtest.h>

#include <cmath>

namespace platform::paint {
namespace {

// Channels are not masked, so a value above 255 would spill into the channel above it.
uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    return a << 24 | r << 16 | g << 8 | b;
}

uint32_t Channel(uint32_t argb, int shift) {
    return (argb >> shift) & 0xffu;
}

// SDL's BLEND mode in exact arithmetic: colour = src * a + dst * (1 - a),
// alpha = a + dst alpha * (1 - a), each rounded to the nearest byte.
uint32_t ReferenceBlend(uint32_t src, uint32_t dst) {
    const double a = Channel(src, 24);
    // The two products are added before the one rounding; rounding each by itself could be off by
    // one.
    auto mix = [&](int shift) {
        return uint32_t(std::lround((Channel(src, shift) * a + Channel(dst, shift) * (255 - a)) / 255.0));
    };
    // Alpha blends like a channel whose source value is 255. Alpha 128 over 100 gives (255 * 128 +
    // 100 * 127) / 255 = 177.8, so 178.
    const uint32_t alpha = uint32_t(std::lround((255 * a + Channel(dst, 24) * (255 - a)) / 255.0));
    return Argb(alpha, mix(16), mix(8), mix(0));
}

TEST(ArgbTest, DivisionBy255RoundsInBothLanes) {
    // 255 * 255 is the largest product of two bytes, so the loop covers every value that one such
    // product can have.
    for (uint32_t x = 0; x <= 255 * 255; ++x) {
        const uint32_t want = uint32_t(std::lround(x / 255.0));
        // The upper lane gets the mirrored value, so the two lanes seldom hold the same number and
        // one leaking into the other would show. Both fit in 16 bits, as 65025 is below 65536.
        const uint32_t other = 255 * 255 - x;
        const uint32_t got = Div255Lanes(x | other << 16);
        ASSERT_EQ(got & 0xffffu, want) << x;
        ASSERT_EQ(got >> 16, uint32_t(std::lround(other / 255.0))) << other;
    }
}

TEST(ArgbTest, BlendingMatchesExactArithmeticAtEveryAlpha) {
    const uint32_t colours[] = {Argb(0, 0, 0, 0),     Argb(0, 255, 255, 255), Argb(255, 12, 200, 77),
                                Argb(128, 255, 0, 1), Argb(1, 254, 3, 129),   Argb(77, 90, 91, 92)};
    for (uint32_t alpha : {0u, 1u, 2u, 127u, 128u, 200u, 254u, 255u}) {
        for (uint32_t colour : colours) {
            // The colour's own alpha is replaced for the source but kept for the destination, so
            // translucent and clear destinations are covered too.
            const uint32_t src = (colour & 0x00ffffffu) | alpha << 24;
            for (uint32_t dst : colours) {
                ASSERT_EQ(Blend(src, dst), ReferenceBlend(src, dst))
                    << std::hex << "src " << src << " over " << dst;
            }
        }
    }
    EXPECT_EQ(Blend(Argb(0, 9, 9, 9), Argb(100, 1, 2, 3)), Argb(100, 1, 2, 3)) << "alpha 0 leaves dst";
    EXPECT_EQ(Blend(Argb(255, 9, 8, 7), Argb(100, 1, 2, 3)), Argb(255, 9, 8, 7)) << "alpha 255 replaces";
}

// Rows mixing runs that the row blender skips or copies by fours with translucent texels, at
// lengths that leave a tail; each texel must come out as blending it alone would.
TEST(ArgbTest, RowBlendersAgreeWithBlendingEachTexel) {
    const uint32_t clear = Argb(0, 50, 60, 70), solid = Argb(255, 10, 20, 30), half = Argb(128, 200, 100, 0);
    // The first pattern is four clear, four solid and a tail of one. The others break up such
    // groups of four, and the last two are a single texel and an empty row, for which the count is
    // 0.
    const std::vector<uint32_t> patterns[] = {
        {clear, clear, clear, clear, solid, solid, solid, solid, half},
        {half, clear, solid, clear, half, half, half, half, clear, solid},
        {solid, solid, solid, half, clear, clear, clear},
        {half},
        {},
    };
    const uint32_t background = Argb(255, 240, 230, 220);
    for (const auto& src : patterns) {
        SCOPED_TRACE(src.size());
        std::vector<uint32_t> row(src.size(), background), faded(src.size(), background),
            coloured(src.size(), background);
        BlendRow(src.data(), row.data(), int(src.size()));
        BlendRowFaded(src.data(), faded.data(), int(src.size()), 100);
        BlendColourRow(half, coloured.data(), int(src.size()));
        for (size_t i = 0; i < src.size(); ++i) {
            EXPECT_EQ(row[i], ReferenceBlend(src[i], background)) << i;
            // The fade multiplies alpha first, truncating as SDL's alpha modulation does.
            const uint32_t fadedSrc = (src[i] & 0x00ffffffu) | (Channel(src[i], 24) * 100 / 255) << 24;
            // With a fade of 100 the solid texels get alpha 100, and the half ones 128 * 100 / 255
            // = 50.2, so 50.
            EXPECT_EQ(faded[i], ReferenceBlend(fadedSrc, background)) << i;
            EXPECT_EQ(coloured[i], ReferenceBlend(half, background)) << i;
        }
    }
    uint32_t untouched = background;
    // 128 * 1 / 255 is 0.5, which is cut to 0.
    BlendRowFaded(&half, &untouched, 1, 1);
    EXPECT_EQ(untouched, background) << "an alpha that fades to 0 leaves the pixel";
}

TEST(ArgbTest, BakingConvertsToArgbAndTintsAsSdlModulates) {
    const uint8_t rgba[] = {255, 200, 1, 255, /**/ 10, 20, 30, 40, /**/ 0, 128, 255, 0};
    std::vector<uint32_t> texels;
    // The result is false here, where two texels have alpha 40 and 0, and true for the padded
    // picture below, where every alpha is 255.
    EXPECT_FALSE(BakeTexels(rgba, 3, 1, 12, {255, 255, 255, 255}, texels));
    EXPECT_EQ(texels,
              (std::vector<uint32_t>{Argb(255, 255, 200, 1), Argb(40, 10, 20, 30), Argb(0, 0, 128, 255)}));
    // value * factor / 255, truncated: 200 * 128 / 255 = 100.4, 1 * 254 / 255 = 0.996.
    EXPECT_FALSE(BakeTexels(rgba, 3, 1, 12, {128, 128, 254, 128}, texels));
    EXPECT_EQ(texels[0], Argb(128, 128, 100, 0));
    // Alpha is tinted like the colours: 40 * 128 / 255 = 20.1, so 20, and blue is 30 * 254 / 255 =
    // 29.9, so 29.
    EXPECT_EQ(texels[1], Argb(20, 5, 10, 29));
    // Rows are read pitch bytes apart; the padding between them is not pixels.
    const uint8_t padded[] = {1, 2, 3, 255, 9, 9, 9, 9, /**/ 4, 5, 6, 255, 9, 9, 9, 9};
    EXPECT_TRUE(BakeTexels(padded, 1, 2, 8, {255, 255, 255, 255}, texels));
    // The vector held three texels from the call before, so this also shows that baking replaces
    // its contents.
    EXPECT_EQ(texels, (std::vector<uint32_t>{Argb(255, 1, 2, 3), Argb(255, 4, 5, 6)}));
}

TEST(ArgbTest, InkSpansCoverEveryTexelWithAlpha) {
    // Alpha 1 is the faintest there is and must still count as ink, even with black as the colour.
    const uint32_t o = 0, x = Argb(1, 0, 0, 0);
    const std::vector<uint32_t> texels = {
        o, o, o, o, o, //
        x, o, o, o, x, //
        o, o, x, o, o, //
        x, x, x, x, x, //
    };
    const auto ink = FindInk(texels, 5, 4);
    ASSERT_EQ(ink.size(), 4u);
    // Only the order of the two ends is fixed for an empty row, not their values.
    EXPECT_GE(ink[0].first, ink[0].second) << "an empty row has no span";
    // A row has a single span, so ink at both ends covers the clear texels between them. The end
    // is exclusive: 2 to 3 below is one texel.
    EXPECT_EQ(ink[1], std::make_pair(0, 5));
    EXPECT_EQ(ink[2], std::make_pair(2, 3));
    EXPECT_EQ(ink[3], std::make_pair(0, 5));
}

TEST(ArgbTest, ColourChannelsRoundToBytes) {
    // Values are clamped to 0 and 1, then scaled by 255 and rounded: 0.002 gives 0.51, so 1; 0.5
    // gives 127.5, so 128; 0.998 gives 254.49, so 254.
    const std::pair<float, uint8_t> cases[] = {{-1, 0},     {0, 0},        {0.001f, 0}, {0.002f, 1},
                                               {0.5f, 128}, {0.998f, 254}, {1, 255},    {7, 255}};
    for (auto [value, byte] : cases) {
        EXPECT_EQ(ToByte(value), byte) << value;
    }
    EXPECT_EQ(ToArgb(ToRgba8({1, 0.5f, 0, 0.2f})), Argb(51, 255, 128, 0));
}

} // namespace
} // namespace platform::paint
