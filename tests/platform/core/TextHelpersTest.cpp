/*
 * Checks the text helpers for trimming, changing case, comparing without case and quoting text in
 * the log. Lower and Upper change ASCII letters and pass the bytes of other UTF-8 letters through;
 * UpperLetters also knows accented Latin ones.
 */
#include "platform/core/TextHelpers.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(TextHelpersTest, TrimAndBlankSeeEveryAsciiBlank) {
    const struct {
        const char* Text;
        const char* Trimmed;
    } cases[] = {
        {"", ""},         {" \t\n\v\f\r", ""},       {"[]", "[]"}, {"\r\n  hu \t", "hu"},
        {" a b ", "a b"}, {"\xC3\xA1 ", "\xC3\xA1"}, {"x", "x"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Trim(c.Text), c.Trimmed) << '"' << c.Text << '"';
        // IsBlank has to agree with Trim: a text is blank exactly when trimming leaves nothing,
        // and the empty text counts as blank.
        EXPECT_EQ(IsBlank(c.Text), std::string(c.Trimmed).empty()) << '"' << c.Text << '"';
    }
}

TEST(TextHelpersTest, CaseChangesTouchAsciiLettersOnly) {
    const struct {
        const char* Text;
        const char* Lower;
        const char* Upper;
    } cases[] = {
        {"Photo.WEBP", "photo.webp", "PHOTO.WEBP"},
        {"hu-HU_09", "hu-hu_09", "HU-HU_09"},
        {"\xC3\x81rp\xC3\xA1"
         "d",
         "\xC3\x81rp\xC3\xA1"
         "d",
         "\xC3\x81RP\xC3\xA1"
         "D"},
        {"@[`{", "@[`{", "@[`{"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Lower(c.Text), c.Lower) << c.Text;
        EXPECT_EQ(Upper(c.Text), c.Upper) << c.Text;
    }
    EXPECT_TRUE(EqualsIgnoreCase("Content-Length", "content-LENGTH"));
    EXPECT_FALSE(EqualsIgnoreCase("Content-Length", "Content-Lengt"));
    // These two differ only in bit 0x20, just as A and a do, so a comparison that merely masks
    // that bit would call them equal.
    EXPECT_FALSE(EqualsIgnoreCase("@", "`")) << "only letters fold";
}

TEST(TextHelpersTest, UpperLettersKnowsTheAccentedLatinLetters) {
    // No fixed offset gives the capitals: ÿ becomes Ÿ in another block, ı becomes the one-byte I,
    // and ÷ lies among the small letters without being one.
    const struct {
        const char* Text;
        const char* Upper;
    } cases[] = {
        {"Előzéklap", "ELŐZÉKLAP"}, // Hungarian double acute
        {"Gerincbordák, űr", "GERINCBORDÁK, ŰR"},
        {"Buchrücken Maß", "BUCHRÜCKEN MAß"}, // ß has no one-letter capital
        {"ščťž ăîș", "ŠČŤŽ ĂÎș"},             // Latin Extended-A; ș lies beyond it
        {"ÿ ı ÷ ĸ", "Ÿ I ÷ ĸ"},
        {"aÃ", "AÃ"}, // a cut sequence stays as it is
        {"ÁRPÁD 09", "ÁRPÁD 09"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UpperLetters(c.Text), c.Upper) << c.Text;
    }
}

TEST(TextHelpersTest, LogExcerptKeepsOutsideTextOnOneBoundedLine) {
    EXPECT_EQ(LogExcerpt("999\n[ERROR] forged\r\x7f"), "999\\x0a[ERROR] forged\\x0d\\x7f");
    // The limit counts bytes: E and l take two and ő takes the third and fourth, so a cut at 3
    // moves back to 2.
    EXPECT_EQ(LogExcerpt("Előzéklap", 3), "El...") << "not cut inside a UTF-8 letter";
    // 200 bytes are kept by default, and the dots add three.
    EXPECT_EQ(LogExcerpt(std::string(500, 'a')).size(), 203u);
    EXPECT_EQ(LogExcerpt("ok"), "ok");
}

} // namespace
} // namespace platform
