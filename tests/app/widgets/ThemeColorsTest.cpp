/*
 * Checks that the text colour chosen for a background is the expected one of two theme colours,
 * and that the pair reaches a contrast ratio of at least 4.5.
 */
#include "app/widgets/ThemeColors.h"

#include <gtest/gtest.h>

namespace {

// Text on every edition ground and button colour stays readable.
TEST(ThemeColorsTest, TextOnEditionColoursKeepsItsContrast) {
    struct Case {
        const char* Ground;
        platform::Color Expected;
    };
    for (const Case& c :
         {Case{"#c69c58", guide::Ink}, Case{"#e3ab4f", guide::Ink}, Case{"#206fb7", guide::Paper},
          Case{"#1f1f1f", guide::Paper}, Case{"#ffffff", guide::Ink}}) {
        // The parse result is dereferenced without a check, so every ground in the table must be a
        // well-formed colour.
        platform::Color ground = *platform::Color::ParseHtml(c.Ground);
        platform::Color text = guide::TextColorOn(ground);
        EXPECT_EQ(text, c.Expected) << c.Ground;
        EXPECT_GE(platform::ContrastRatio(text, ground), 4.5f) << c.Ground;
    }
}

} // namespace
