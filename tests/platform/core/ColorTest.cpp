/*
 * Checks the contrast ratio of two colours and the mixing of colours channel by channel, alpha
 * included.
 */
#include "platform/core/Color.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(ColorTest, ContrastRatiosFollowTheWcagFormula) {
    struct Case {
        const char* A;
        const char* B;
        float Ratio;
    };
    for (const Case& c : {
             Case{"#000000", "#ffffff", 21.0f},
             Case{"#777777", "#777777", 1.0f},
             Case{"#206fb7", "#ffffff", 5.23f},
             Case{"#c69c58", "#262320", 6.18f},
             Case{"#767676", "#ffffff", 4.54f},
         }) {
        // White on black gives (1 + 0.05) / (0 + 0.05) = 21, the highest ratio there is; two equal
        // colours give 1.
        EXPECT_NEAR(ContrastRatio(*Color::ParseHtml(c.A), *Color::ParseHtml(c.B)), c.Ratio, 0.02f)
            << c.A << c.B;
        EXPECT_NEAR(ContrastRatio(*Color::ParseHtml(c.B), *Color::ParseHtml(c.A)), c.Ratio, 0.02f)
            << "symmetric";
    }
}

TEST(ColorTest, MixRunsFromOneColourToTheOther) {
    Color a{0, 0.5f, 1, 1}, b{1, 0.5f, 0, 0};
    EXPECT_EQ(Mix(a, b, 0), a);
    EXPECT_EQ(Mix(a, b, 1), b);
    // A quarter of the way, the first channel has risen from 0 to 0.25 and the third has fallen
    // from 1 to 0.75.
    EXPECT_EQ(Mix(a, b, 0.25f), (Color{0.25f, 0.5f, 0.75f, 0.75f}));
    EXPECT_EQ(a.WithAlpha(0.3f), (Color{0, 0.5f, 1, 0.3f}));
}

} // namespace
} // namespace platform
