/*
 * Checks the conversion of hex digits and digit pairs to numbers, with -1 as the answer to
 * anything else.
 */
#include "platform/core/Hex.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(HexTest, DigitsOfBothCasesAndNothingElse) {
    // The refused characters include the direct neighbours of the digit ranges, such as / and :
    // around 0 to 9.
    const struct {
        char C;
        int Value;
    } cases[] = {{'0', 0},  {'9', 9},  {'a', 10}, {'f', 15}, {'A', 10}, {'F', 15}, {'g', -1},
                 {'G', -1}, {'/', -1}, {':', -1}, {'@', -1}, {'`', -1}, {' ', -1}, {'\0', -1}};
    for (const auto& c : cases) {
        EXPECT_EQ(HexDigitValue(c.C), c.Value) << "'" << c.C << "'";
    }
    // This is negative where char is signed, so it must not be used as a table index as it stands.
    EXPECT_EQ(HexDigitValue(static_cast<char>(0xC3)), -1);
}

TEST(HexTest, ByteNeedsTwoDigitsHighFirst) {
    EXPECT_EQ(HexByteValue('0', '0'), 0);
    EXPECT_EQ(HexByteValue('f', 'F'), 255);
    EXPECT_EQ(HexByteValue('1', '0'), 16);
    EXPECT_EQ(HexByteValue('0', '1'), 1);
    EXPECT_EQ(HexByteValue('x', '1'), -1);
    EXPECT_EQ(HexByteValue('1', 'x'), -1);
}

} // namespace
} // namespace platform
