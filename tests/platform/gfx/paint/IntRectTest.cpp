/*
 * Checks the integer rectangle arithmetic used for painting pixels: intersection, union, overlap,
 * subtraction, the conversions from float rectangles and the containment check. Intersection,
 * union and the conversions walk tables of inputs with hand-written results, while subtraction is
 * judged by its effect, counting for each pixel of a small grid how many pieces cover it. Right
 * and bottom edges are exclusive throughout, and a rectangle with a zero or negative size counts
 * as empty.
 */
#include "platform/gfx/paint/IntRect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

namespace platform::paint {

// Sits in the rectangle's own namespace, outside the unnamed one, because GoogleTest finds a
// printer by argument-dependent lookup; failures then show the four numbers instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const IntRect& r) {
    return out << "{" << r.X << ", " << r.Y << ", " << r.Width << ", " << r.Height << "}";
}

namespace {

// Half-open on both axes, so two rectangles that only share an edge never both claim a pixel: {0,
// 0, 10, 10} holds x = 9 but not x = 10.
bool Contains(const IntRect& r, int x, int y) {
    return x >= r.X && x < r.Right() && y >= r.Y && y < r.Bottom();
}

TEST(IntRectTest, IntersectUnionAndOverlap) {
    const IntRect a{0, 0, 10, 10};
    struct Case {
        const char* what;
        IntRect b;
        IntRect intersection; // compared only when not empty
        IntRect united;
        bool overlap;
    };
    const Case cases[] = {
        {"crossing", {5, 5, 10, 10}, {5, 5, 5, 5}, {0, 0, 15, 15}, true},
        {"inside", {2, 3, 4, 5}, {2, 3, 4, 5}, a, true},
        {"apart", {20, 0, 5, 5}, {}, {0, 0, 25, 10}, false},
        {"touching the right edge", {10, 0, 10, 10}, {}, {0, 0, 20, 10}, false},
        {"touching the bottom edge", {0, 10, 10, 1}, {}, {0, 0, 10, 11}, false},
        {"zero width", {3, 3, 0, 5}, {}, a, false},
        {"negative size", {5, 5, -3, 4}, {}, a, false},
        {"negative position", {-5, -5, 8, 8}, {0, 0, 3, 3}, {-5, -5, 15, 15}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const IntRect& got : {Intersect(a, c.b), Intersect(c.b, a)}) {
            // For the case "apart" the left edge is 20 and the right edge 10, a raw width of -10;
            // the result has to be clamped to zero.
            EXPECT_GE(got.Width, 0);
            EXPECT_GE(got.Height, 0);
            // An empty result may sit anywhere, so its position isn't compared.
            if (c.intersection.Empty()) {
                EXPECT_TRUE(got.Empty()) << got;
            } else {
                EXPECT_EQ(got, c.intersection);
            }
        }
        EXPECT_EQ(Union(a, c.b), c.united);
        EXPECT_EQ(Union(c.b, a), c.united);
        EXPECT_EQ(Overlap(a, c.b), c.overlap);
        EXPECT_EQ(Overlap(c.b, a), c.overlap);
    }
    EXPECT_TRUE(Union(IntRect{}, IntRect{4, 4, -1, 2}).Empty());
}

// Checked pixel by pixel: the pieces cover exactly the pixels of a outside b, once each.
TEST(IntRectTest, SubtractLeavesExactlyThePixelsOutside) {
    const IntRect a{5, 5, 12, 10};
    const IntRect holes[] = {
        {8, 8, 4, 3},  {0, 0, 30, 30}, {0, 0, 8, 8},   {14, 12, 10, 10}, {5, 5, 12, 10}, {20, 5, 3, 3},
        {17, 5, 3, 3}, {5, 0, 12, 6},  {10, 0, 2, 30}, {0, 9, 30, 1},    {5, 5, 0, 10},  {8, 8, -2, 4},
    };
    std::vector<IntRect> none;
    Subtract({3, 3, 0, 4}, {0, 0, 2, 2}, none);
    EXPECT_TRUE(none.empty()) << "nothing is left of an empty rectangle";
    for (const IntRect& b : holes) {
        SCOPED_TRACE(::testing::Message() << "minus " << b);
        std::vector<IntRect> parts;
        Subtract(a, b, parts);
        EXPECT_LE(parts.size(), 4u);
        // The grid reaches past a, which ends at x = 17 and y = 15, so a piece spilling over an
        // edge is counted too.
        for (int y = 0; y < 25; ++y) {
            for (int x = 0; x < 25; ++x) {
                int covered = 0;
                for (const IntRect& part : parts) {
                    covered += Contains(part, x, y) ? 1 : 0;
                }
                const bool wanted = Contains(a, x, y) && !Contains(b, x, y);
                ASSERT_EQ(covered, wanted ? 1 : 0) << "at " << x << "," << y;
            }
        }
    }
}

TEST(IntRectTest, FloatRectanglesBecomeThePixelsTheyTouch) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        PixelRect r;
        IntRect snap, outward, texels, dest;
    };
    // The third row tells the conversions apart by height. Its bottom is 2.5 + 4.9 = 7.4: Snap
    // rounds both edges, 7 - 3 = 4; SnapOutward widens them to 2 and 8, giving 6; SourceTexels
    // gives 5; DestPixels truncates 4.9 by itself to 4. The NaN row splits in the same way: a NaN
    // left edge makes the right edge NaN as well, and with both taken as 0 the width is 0, while
    // DestPixels keeps its 10.
    const Case cases[] = {
        {{0, 0, 10, 10}, {0, 0, 10, 10}, {0, 0, 10, 10}, {0, 0, 10, 10}, {0, 0, 10, 10}},
        {{0.4f, 0.6f, 10.2f, 10.2f}, {0, 1, 11, 10}, {0, 0, 11, 11}, {0, 0, 11, 11}, {0, 0, 10, 10}},
        {{1.9f, 2.5f, 3.9f, 4.9f}, {2, 3, 4, 4}, {1, 2, 5, 6}, {1, 2, 5, 5}, {1, 2, 3, 4}},
        // At least one texel, however small the source.
        {{3.2f, 3.2f, 0.1f, 0.1f}, {3, 3, 0, 0}, {3, 3, 1, 1}, {3, 3, 1, 1}, {3, 3, 0, 0}},
        // Negative sizes give nothing to fill; truncation goes toward zero.
        {{5, 5, -3, 2}, {5, 5, 0, 2}, {5, 5, 0, 2}, {5, 5, 1, 2}, {5, 5, -3, 2}},
        {{-1.5f, -0.5f, 2, 2}, {-2, -1, 3, 3}, {-2, -1, 3, 3}, {-2, -1, 3, 3}, {-1, 0, 2, 2}},
        // Far-out coordinates are pinned and non-finite ones taken as 0: the results stay defined.
        {{0, 0, 1e9f, 10},
         {0, 0, 10000000, 10},
         {0, 0, 10000000, 10},
         {0, 0, 10000000, 10},
         {0, 0, 10000000, 10}},
        {{nan, 0, 10, 10}, {0, 0, 0, 10}, {0, 0, 0, 10}, {0, 0, 1, 10}, {0, 0, 10, 10}},
        {{0, 0, inf, 10}, {0, 0, 0, 10}, {0, 0, 0, 10}, {0, 0, 1, 10}, {0, 0, 0, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.r.X << ", " << c.r.Y << ", " << c.r.Width << ", " << c.r.Height);
        EXPECT_EQ(Snap(c.r), c.snap);
        EXPECT_EQ(SnapOutward(c.r), c.outward);
        EXPECT_EQ(SourceTexels(c.r), c.texels);
        EXPECT_EQ(DestPixels(c.r), c.dest);
    }
    // Halves go away from zero, and large values are pinned at ten million.
    EXPECT_EQ(Round(2.5f), 3);
    EXPECT_EQ(Round(-2.5f), -3);
    EXPECT_EQ(Round(-3e9f), -10000000);
    EXPECT_EQ(Round(-inf), 0);
}

TEST(IntRectTest, InsideAPicture) {
    EXPECT_TRUE(Inside({0, 0, 8, 4}, 8, 4));
    EXPECT_TRUE(Inside({7, 3, 1, 1}, 8, 4));
    EXPECT_FALSE(Inside({7, 3, 2, 1}, 8, 4));
    EXPECT_FALSE(Inside({-1, 0, 2, 2}, 8, 4));
    EXPECT_FALSE(Inside({2, 2, 0, 1}, 8, 4));
}

} // namespace
} // namespace platform::paint
