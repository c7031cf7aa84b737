/*
 * Checks the size a picture shrinks to while still covering a given area, where a zero side sets
 * no demand.
 */
#include "platform/gfx/PictureScale.h"

#include <gtest/gtest.h>

namespace {

using platform::PictureSize;

TEST(PictureCoverSize, KeepsTheAspectAndNeverEnlarges) {
    // Fractions round up: 1600 × 80 / 1200 = 106.7 gives 107, and 1600 × 100 / 1200 = 133.3 gives
    // 134.
    const std::tuple<PictureSize, PictureSize, PictureSize> cases[] = {
        {{1600, 1200}, {80, 80}, {107, 80}},                                        // the short side covers
        {{1200, 1600}, {80, 80}, {80, 107}},  {{1600, 1200}, {0, 100}, {134, 100}}, // one side only
        {{64, 48}, {200, 200}, {64, 48}},                                           // never larger
        {{1600, 1200}, {0, 0}, {1600, 1200}},                                       // no limit
        {{0, 0}, {80, 80}, {0, 0}},
    };
    for (const auto& [picture, cover, expected] : cases) {
        EXPECT_EQ(platform::CoverSize(picture, cover), expected) << picture.Width << "x" << picture.Height;
    }
}

} // namespace
