/*
 * Copies a small numbered picture through each turn and mirroring and compares the result, spelled
 * as text.
 */
#include "platform/gfx/PictureOrientation.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

// A 3 × 2 picture whose pixels are numbered row by row:   0 1 2
//                                                          3 4 5
Picture Numbered() {
    Picture picture(3, 2);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            picture.Set(x, y, Rgba8{uint8_t(y * 3 + x), 0, 0, 255});
        }
    }
    return picture;
}

std::string Rows(const Picture& picture) {
    std::string out;
    for (int y = 0; y < picture.Height(); ++y) {
        for (int x = 0; x < picture.Width(); ++x) {
            // One digit for each pixel, so the red values must stay within 0 to 9.
            out += char('0' + picture.At(x, y).R);
        }
        out += y + 1 < picture.Height() ? "/" : "";
    }
    return out;
}

TEST(PictureOrientationTest, TurnsClockwiseAndMirrors) {
    const struct {
        int Rotation;
        bool Mirrored;
        const char* Rows;
    } cases[] = {
        {0, false, "012/345"},   {0, true, "210/543"},     {90, false, "30/41/52"},  {90, true, "03/14/25"},
        {180, false, "543/210"}, {270, false, "25/14/03"}, {-90, false, "25/14/03"}, {450, false, "30/41/52"},
    };
    const Picture source = Numbered();
    // A turn by 90 reads the left column upwards as the new top row: 012/345 becomes 30/41/52.
    // Mirroring then reverses each turned row, giving 03/14/25. Angles wrap, so -90 equals 270 and
    // 450 equals 90.
    for (const auto& c : cases) {
        const auto size = UprightSizeOf(3, 2, c.Rotation);
        Picture target(size.Width, size.Height);
        CopyUpright(source, c.Rotation, c.Mirrored, target);
        EXPECT_EQ(Rows(target), c.Rows) << c.Rotation << (c.Mirrored ? " mirrored" : "");
    }
    // A quarter turn of 3 × 2 needs a 2 × 3 target; another size must be refused.
    Picture wrong(3, 2);
    EXPECT_THROW(CopyUpright(source, 90, false, wrong), std::exception);
}

} // namespace
} // namespace platform
