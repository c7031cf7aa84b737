/*
 * Checks how a rounded rectangle is split into four corner squares and a body that together tile
 * it, and the circle pictures that hold the coverage of a disc. The first test counts, pixel by
 * pixel, which pieces claim each point; the second samples the disc near its centre, in a corner
 * and on its rim.
 */
#include "platform/gfx/paint/RoundedRect.h"

#include "platform/gfx/paint/CirclePictures.h"

#include <gtest/gtest.h>

namespace platform::paint {
namespace {

bool Contains(const IntRect& r, int x, int y) {
    return x >= r.X && x < r.Right() && y >= r.Y && y < r.Bottom();
}

// Every pixel of the rectangle is painted once: by a corner or by the body; the solid part
// covers all but the corners.
TEST(RoundedRectTest, CornersAndBodyTileTheRectangle) {
    struct Case {
        PixelRect rect;
        float radius;
        int wantRadius;
    };
    // The radius is rounded, 2.5 to 3, and limited to half the shorter side: 100 on a height of 11
    // becomes 5. A negative radius comes back unchanged and means square corners.
    const Case cases[] = {
        {{2, 3, 20, 10}, 4, 4},
        {{2, 3, 21, 11}, 100, 5},
        {{0, 0, 9, 9}, 4.4f, 4},
        {{1, 1, 6, 6}, 0, 0},
        {{1, 1, 6, 6}, -3, -3},
        {{0.4f, 0.6f, 30, 20}, 2.5f, 3},
        {{0, 0, 2000, 1500}, 900, MaxCornerRadius},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.radius);
        const RoundedRect shape = RoundedRect::Of({c.rect, Color::White(), c.radius});
        EXPECT_EQ(shape.Rect, Snap(c.rect));
        EXPECT_EQ(shape.Radius, c.wantRadius);
        if (shape.Radius <= 0) {
            EXPECT_EQ(shape.Solid()[0], shape.Rect);
            EXPECT_TRUE(shape.Solid()[1].Empty());
            continue;
        }
        const auto corners = shape.Corners();
        const int d = shape.Radius * 2;
        for (const auto& corner : corners) {
            EXPECT_TRUE(Inside(corner.InCircle, d, d));
        }
        // The circle's quarters land in the same arrangement: top left, top right, bottom left, bottom right.
        EXPECT_EQ(corners[3].At.X - corners[0].At.X, shape.Rect.Width - shape.Radius);
        EXPECT_EQ(corners[3].InCircle.X - corners[0].InCircle.X, shape.Radius);
        const IntRect& r = shape.Rect;
        // Runs one pixel beyond each edge so that spills are seen; the width test in the condition
        // skips the scan for the 2000-pixel case, which would take millions of steps.
        for (int y = r.Y - 1; y <= r.Bottom() && r.Width < 100; ++y) {
            for (int x = r.X - 1; x <= r.Right(); ++x) {
                int painted = 0, inCorner = 0, solid = 0;
                for (const auto& corner : corners) {
                    inCorner += Contains(corner.At, x, y) ? 1 : 0;
                }
                for (const IntRect& part : shape.Body()) {
                    painted += Contains(part, x, y) ? 1 : 0;
                }
                for (const IntRect& part : shape.Solid()) {
                    solid += Contains(part, x, y) ? 1 : 0;
                }
                ASSERT_EQ(painted + inCorner, Contains(r, x, y) ? 1 : 0) << x << "," << y;
                // Solid parts are only asked to cover, so they may overlap, whereas body pieces
                // and corners must add up to exactly one.
                ASSERT_EQ(solid > 0, Contains(r, x, y) && inCorner == 0) << x << "," << y;
            }
        }
    }
}

TEST(RoundedRectTest, CirclePicturesAreCoverageAndReused) {
    CirclePictures circles;
    const PicturePtr& four = circles.Get(4);
    ASSERT_EQ(four->Width(), 8);
    ASSERT_EQ(four->Height(), 8);
    EXPECT_EQ(four->At(3, 3), (Rgba8{255, 255, 255, 255}));
    EXPECT_EQ(four->At(0, 0).A, 0);
    // The pixel's outer corner is sqrt(16 + 1) = 4.12 from the centre at (4, 4), just outside the
    // radius of 4, while its middle is inside, so its coverage is partial.
    EXPECT_GT(four->At(0, 3).A, 0);
    EXPECT_LT(four->At(0, 3).A, 255);
    EXPECT_EQ(four->At(7, 4), four->At(0, 3)) << "symmetric";
    EXPECT_EQ(circles.Get(4)->Id(), four->Id());
}

} // namespace
} // namespace platform::paint
