#include "platform/gfx/PictureScale.h"

#include <gtest/gtest.h>

namespace {

using platform::PictureSize;

TEST(PictureScale, CoverSizeKeepsTheAspectAndNeverEnlarges) {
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

TEST(PictureScale, AveragesWithoutDarkeningTransparentEdges) {
    platform::Picture picture(4, 2);
    // Left half opaque red, right half fully transparent black.
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 2; ++x) {
            picture.Set(x, y, {255, 0, 0, 255});
        }
    }
    const platform::MutablePicturePtr half = platform::ScalePictureDown(picture, {2, 1});
    ASSERT_EQ(half->Width(), 2);
    ASSERT_EQ(half->Height(), 1);
    EXPECT_EQ(half->At(0, 0), (platform::Rgba8{255, 0, 0, 255}));
    EXPECT_EQ(half->At(1, 0).A, 0);
    const platform::MutablePicturePtr one = platform::ScalePictureDown(picture, {1, 1});
    EXPECT_EQ(one->At(0, 0), (platform::Rgba8{255, 0, 0, 128})) << "red at half cover, not dark red";
    // Three columns into two: the middle one is shared by weight.
    platform::Picture ramp(3, 1);
    ramp.Set(0, 0, {0, 0, 0, 255});
    ramp.Set(1, 0, {90, 90, 90, 255});
    ramp.Set(2, 0, {180, 180, 180, 255});
    const platform::MutablePicturePtr two = platform::ScalePictureDown(ramp, {2, 1});
    EXPECT_EQ(two->At(0, 0).R, 30);
    EXPECT_EQ(two->At(1, 0).R, 150);
}

} // namespace
