/*
 * Lays out real text with the shipped fonts and checks the lines, pieces and pixels that result.
 * The fixture owns one engine, and its helpers turn a layout into something easy to compare: a
 * string of its lines or a count of inked pixels. Expected sizes are mostly relations, such as
 * taller, wider or within a tolerance, because exact figures depend on the font files. The last
 * tests need no fixture: one builds an engine on a missing folder, the other decodes malformed
 * UTF-8.
 */
#include "platform/gfx/TextEngine.h"
#include "platform/core/Failure.h"
#include "platform/core/Log.h"
#include "platform/gfx/Utf8.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using namespace platform;

// The macro has to expand to a string literal, since the path is joined by literal concatenation.
const char* FontsDir = GUIDE_SOURCE_DIR "/assets/fonts";

class TextEngineTest : public ::testing::Test {
protected:
    // The test framework builds a new fixture for each test, so no test sees layouts cached by
    // another.
    TextEngine engine_{FontsDir};

    // A width of 0 means no wrapping: "Hxg" stays on one line at 0, while "ab" at width 1 breaks
    // in two. The height of 0 is for tests that don't care about vertical placement.
    std::shared_ptr<const TextLayout> Set(std::string_view text, float width, TextStyle style = {}) {
        return engine_.Layout(text, style, width, 0);
    }

    // Every line ends in a bar, the last one too, so two lines holding a and b give "a|b|".
    static std::string Shown(const TextLayout& layout) {
        std::string all;
        for (const auto& line : layout.Lines()) {
            for (const auto& piece : line.Pieces) {
                all += piece.Text;
            }
            all += '|';
        }
        return all;
    }

    // Counts pixels with alpha above 128, which leaves out faint glyph edges. Either picture may
    // be null and is then skipped; a pixel inked in both counts twice.
    static int InkPixels(const TextLayout& layout) {
        const auto& raster = layout.Raster();
        int count = 0;
        for (const auto* picture : {raster.Mask.get(), raster.Coloured.get()}) {
            if (!picture) {
                continue;
            }
            for (int y = 0; y < picture->Height(); ++y) {
                for (int x = 0; x < picture->Width(); ++x) {
                    count += picture->At(x, y).A > 128;
                }
            }
        }
        return count;
    }
};

const char* Paragraph = "A múzeum gyűjteményében őrzött tárgyak között különös figyelmet érdemel a "
                        "díszes köntös, amelyet a Straße der Künste ausstellung is bemutatott.";

TEST_F(TextEngineTest, ShippedFontsCarryHungarianAndGermanLetters) {
    for (const char* family : {"Sans", "Serif"}) {
        for (bool bold : {false, true}) {
            for (bool italic : {false, true}) {
                // Two families in four styles with ten letters each make 80 checks, so a gap in a
                // single font file is reported with its style and code point.
                auto font = engine_.Fonts().Get(family, bold, italic, 16);
                for (char32_t c : {U'ő', U'ű', U'Ő', U'Ű', U'ß', U'ä', U'ö', U'ü', U'Ä', U'é'}) {
                    EXPECT_TRUE(font->HasGlyph(c))
                        << family << " bold " << bold << " italic " << italic << " U+" << std::hex << int(c);
                }
            }
        }
    }
    for (const char* letter : {"ő", "ű", "Ő", "Ű", "ß", "ä"}) {
        // Having a glyph is not enough: the letter must also take up width and leave pixels when
        // it is laid out and drawn.
        auto layout = Set(letter, 0);
        EXPECT_TRUE(layout->HasInk());
        EXPECT_GT(layout->PreferredWidth(), 4) << letter;
        EXPECT_GT(InkPixels(*layout), 10) << letter;
    }
}

TEST_F(TextEngineTest, BodySizeReadsAtSixteenPixelsOnThePhoneCanvas) {
    auto font = engine_.Fonts().Get("Sans", false, false, 16);
    auto layout = Set("Hxg", 0);
    ASSERT_EQ(layout->LineCount(), 1);
    EXPECT_EQ(layout->Lines()[0].Pieces[0].PixelSize, 16);
    EXPECT_FLOAT_EQ(layout->PreferredHeight(), float(font->LineSkip()));
    // A single line without letter spacing must be exactly as wide as the font itself measures it.
    EXPECT_FLOAT_EQ(layout->PreferredWidth(), float(font->MeasureWidth("Hxg")));
    // At twice the pixels per unit the glyphs are twice as large, the layout size stays.
    auto sharp = engine_.Layout(Paragraph, {}, 300, 0, 2);
    auto normal = engine_.Layout(Paragraph, {}, 300, 0, 1);
    EXPECT_EQ(sharp->Lines()[0].Pieces[0].PixelSize, 32);
    // Font metrics at 32 pixels, halved, need not equal those at 16, so the heights may differ by
    // 5%.
    EXPECT_NEAR(sharp->PreferredHeight(), normal->PreferredHeight(), normal->PreferredHeight() * 0.05);
}

TEST_F(TextEngineTest, WrappingFitsTheWidthAndKeepsEveryWord) {
    int previousLines = 0;
    // Every width holds the longest word, so lines break at spaces only.
    for (float width : {600.0f, 300.0f, 200.0f, 140.0f}) {
        auto layout = Set(Paragraph, width);
        // Relies on the widths running from wide to narrow: each step must need strictly more
        // lines than the one before.
        EXPECT_GT(layout->LineCount(), previousLines) << width;
        previousLines = layout->LineCount();
        for (const auto& line : layout->Lines()) {
            EXPECT_LE(line.Width, width) << width;
        }
        // Lines break at spaces, which the break takes.
        std::string joined;
        for (const auto& line : layout->Lines()) {
            for (const auto& piece : line.Pieces) {
                joined += piece.Text;
            }
            joined += ' ';
        }
        // The loop adds a space after the last line as well, where no break took one.
        joined.pop_back();
        EXPECT_EQ(joined, Paragraph) << width;
    }
}

TEST_F(TextEngineTest, PreferredHeightGrowsWithLines) {
    const float one = Set("Kő", 200)->PreferredHeight();
    EXPECT_GT(one, 15);
    // Line height comes from the font and not from the letters on the line, so three different
    // letters give exactly three times one line.
    EXPECT_FLOAT_EQ(Set("Kő\nű\nß", 200)->PreferredHeight(), 3 * one);
    // Without wrapping, the line count is the number of newlines plus one: an empty line counts,
    // so does the one after a final newline, and empty text still has one line.
    EXPECT_EQ(Set("a\n\nb", 200)->LineCount(), 3);
    EXPECT_EQ(Set("a\n", 200)->LineCount(), 2);
    EXPECT_EQ(Set("", 200)->LineCount(), 1);
    EXPECT_FLOAT_EQ(engine_.PreferredHeight(Paragraph, {}, 150), Set(Paragraph, 150)->PreferredHeight());
    EXPECT_GT(engine_.PreferredHeight(Paragraph, {}, 150), engine_.PreferredHeight(Paragraph, {}, 300));
    TextStyle airy;
    airy.LineSpacing = 1.5f;
    // The spacing factor applies to the whole height, not just to the gap between the lines: two
    // lines at 1.5 are as tall as three.
    EXPECT_FLOAT_EQ(Set("a\nb", 200, airy)->PreferredHeight(), 1.5f * Set("a\nb", 200)->PreferredHeight());
    // A larger size in a run makes its line taller.
    EXPECT_GT(Set("a <size=20>b</size>", 200)->PreferredHeight(), one * 1.5f);
}

TEST_F(TextEngineTest, StylesChangeTheMeasure) {
    const float plain = engine_.PreferredWidth("Museum Straße", {});
    EXPECT_GT(engine_.PreferredWidth("<b>Museum Straße</b>", {}), plain);
    // Size is not given in pixels. The default style is drawn at 16 pixels, so a size of 20 pixels
    // would widen the text only about 1.25 times, well short of the 1.8 asked for here.
    EXPECT_GT(engine_.PreferredWidth("<size=20>Museum Straße</size>", {}), plain * 1.8f);
    TextStyle literal;
    literal.Markup = TextMarkup::Plain;
    // With markup off the seven characters of the two tags are drawn too, which widens the text by
    // more than a fifth.
    EXPECT_GT(engine_.PreferredWidth("<b>Museum Straße</b>", literal), plain * 1.2f);
    TextStyle spaced;
    spaced.LetterSpacing = 2;
    // Six letters with 2 units each add 12. The tolerance of 3 allows for rounding and for a last
    // letter that gets no spacing after it.
    EXPECT_NEAR(engine_.PreferredWidth("MUSEUM", spaced), engine_.PreferredWidth("MUSEUM", {}) + 12, 3);
    TextStyle serif;
    serif.Family = "Serif";
    EXPECT_GT(engine_.PreferredWidth("iiiiii", serif), engine_.PreferredWidth("iiiiii", {}));
}

TEST_F(TextEngineTest, AlignmentPlacesLinesInTheBox) {
    TextStyle style;
    style.AlignH = TextAlignH::Center;
    style.AlignV = TextAlignV::Middle;
    auto centred = engine_.Layout("Kő", style, 200, 100);
    const auto& line = centred->Lines()[0];
    // Piece and line positions count from the top left corner of the box, so centring leaves half
    // of the unused width on the left.
    EXPECT_NEAR(line.Pieces[0].X, (200 - line.Width) / 2, 1);
    EXPECT_NEAR(line.Top, (100 - line.Height) / 2, 1);
    style.AlignH = TextAlignH::Right;
    style.AlignV = TextAlignV::Bottom;
    auto right = engine_.Layout("Kő", style, 200, 100);
    // For the right edge it is the position plus the line's width that has to reach 200, and
    // likewise top plus height for the bottom.
    EXPECT_NEAR(right->Lines()[0].Pieces[0].X + right->Lines()[0].Width, 200, 1);
    EXPECT_NEAR(right->Lines()[0].Top + right->Lines()[0].Height, 100, 1);
    // Glyph pictures sit inside the line they belong to.
    const auto& raster = right->Raster();
    EXPECT_GE(raster.OriginY, right->Lines()[0].Top - 2);
    // Mask is used without a null check, so text without a colour tag must produce one. The 2
    // units beyond the box leave room for glyph edges.
    EXPECT_LE(raster.OriginX + raster.Mask->Width(), 202);
}

TEST_F(TextEngineTest, LongWordsBreakBetweenLetters) {
    const std::string word = "Donaudampfschifffahrtsgesellschaftskapitänsmütze";
    // The word has no space to break at and is far wider than 60, so the breaks have to fall
    // inside it.
    auto layout = Set(word, 60);
    EXPECT_GT(layout->LineCount(), 3);
    std::string joined;
    for (const auto& line : layout->Lines()) {
        EXPECT_LE(line.Width, 61);
        EXPECT_FALSE(line.Pieces.empty());
        joined += line.Pieces[0].Text;
    }
    // Only the first piece of each line was joined. Equality therefore also shows that a line in
    // one style is a single piece and that a break inside a word drops nothing and adds no hyphen.
    EXPECT_EQ(joined, word);
    // Even a box narrower than one letter shows every letter, one per line.
    auto narrow = Set("ab", 1);
    EXPECT_EQ(Shown(*narrow), "a|b|");
}

TEST_F(TextEngineTest, RichRunsKeepTheirStylesAcrossWrapping) {
    auto layout = Set("one <b>two three</b> <color=#ff0000>four</color>", 70);
    std::vector<std::pair<std::string, bool>> pieces;
    bool sawColour = false;
    for (const auto& line : layout->Lines()) {
        for (const auto& piece : line.Pieces) {
            pieces.push_back({piece.Text, piece.Style.Bold});
            sawColour = sawColour || piece.Style.Colour.has_value();
        }
    }
    EXPECT_TRUE(sawColour);
    // The space stays in the first piece because "two" follows on the same line; a break at that
    // point would have taken it.
    EXPECT_EQ(pieces.front(), (std::pair<std::string, bool>{"one ", false}));
    // Searches instead of using an index, because the font's widths decide where the bold run is
    // split.
    EXPECT_TRUE(std::find_if(pieces.begin(), pieces.end(), [](auto& p) {
                    return p.second && p.first.find("two") != std::string::npos;
                }) != pieces.end());
    EXPECT_TRUE(layout->Raster().Coloured);
    // Compares pointers: with a coloured run in the text, the shadow needs a picture other than
    // the mask.
    EXPECT_NE(layout->Raster().ShadowMask, layout->Raster().Mask);
}

TEST_F(TextEngineTest, LayoutsAreCachedByTextStyleAndBox) {
    auto a = Set(Paragraph, 200);
    // Compares pointers, so this asks for the very same layout object and not just an equal one.
    EXPECT_EQ(Set(Paragraph, 200), a);
    EXPECT_NE(Set(Paragraph, 201), a);
    TextStyle bold;
    bold.Bold = true;
    EXPECT_NE(Set(Paragraph, 200, bold), a);
    // Three layouts have been made by now, for widths 200 and 201 and for bold, so lowering the
    // capacity to 2 must drop at least one at once.
    engine_.SetCacheCapacity(2);
    EXPECT_LE(engine_.CacheSize(), 2u);
    // A layout handed out stays valid after the cache let it go.
    EXPECT_TRUE(a->HasInk());
    EXPECT_GT(InkPixels(*a), 100);
}

TEST_F(TextEngineTest, OddInputIsShownSafely) {
    std::string odd = "tab\there\r\nbad\xff\xfe utf8 \xe2\x82 end";
    // The NUL is appended by hand because building the string from a literal would stop at it.
    // Before it come a tab, a CR LF pair, two bytes that never occur in UTF-8 and a three-byte
    // sequence cut off after two.
    odd.push_back('\0');
    odd += "after nul";
    auto layout = Set(odd, 100);
    EXPECT_GE(layout->LineCount(), 2);
    EXPECT_TRUE(layout->HasInk());
    // The count doesn't matter here; the call is made so that every pixel of the drawn text is
    // read once.
    InkPixels(*layout);
    TextStyle huge;
    huge.Size = 1e9f;
    EXPECT_GT(Set("x", 0, huge)->PreferredHeight(), 100);
    TextStyle nan;
    nan.Size = std::nanf("");
    nan.LineSpacing = std::nanf("");
    // A comparison with NaN is false, so this also fails if the NaN finds its way into the height.
    EXPECT_GT(Set("x", 0, nan)->PreferredHeight(), 0);
}

TEST_F(TextEngineTest, UnknownFamiliesFallBackToSans) {
    // Has to exist before the measuring below, which is what logs the warning.
    LogCapture log;
    TextStyle style;
    style.Family = "Fraktur";
    EXPECT_FLOAT_EQ(engine_.PreferredWidth("Kő", style), engine_.PreferredWidth("Kő", {}));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Fraktur"));
}

TEST(TextEngineSetupTest, AFolderWithoutFontsIsRefused) {
    EXPECT_THROW(TextEngine("/nonexistent/fonts"), Failure);
}

TEST(Utf8Test, StepsOverMalformedBytesOneAtATime) {
    const std::string text = "aő\xff\xe2\x82z\xf0\x9f\x98\x80";
    std::vector<char32_t> got;
    // The loop has no step of its own: Next moves the position forward, and it must do so on
    // malformed bytes too or the loop would never end.
    for (size_t at = 0; at < text.size();) {
        got.push_back(utf8::Next(text, at));
    }
    // The cut-off sequence e2 82 gives two replacement characters, one for each byte, and the byte
    // ff gives one more. The four bytes at the end form one code point.
    EXPECT_EQ(got, (std::vector<char32_t>{U'a', U'ő', 0xFFFD, 0xFFFD, 0xFFFD, U'z', 0x1F600}));
    std::string out;
    for (char32_t c : got) {
        utf8::Append(out, c);
    }
    // The replacement characters are written out as valid UTF-8, so the new text again counts
    // seven code points.
    EXPECT_EQ(utf8::Length(out), got.size());
}

} // namespace
