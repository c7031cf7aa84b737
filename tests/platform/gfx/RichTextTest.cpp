/*
 * Hands marked-up strings to RichText and compares the runs that come back with runs written out
 * by hand. One table drives Parse through well-formed, malformed and crossed tags on a plain base
 * style. The later tests cover an italic base, text taken literally, tag stripping and very deep
 * nesting.
 */
#include "platform/gfx/RichText.h"

#include <gtest/gtest.h>

namespace {

using platform::Color;
using platform::RichText;
using platform::TextRun;
using platform::TextRunStyle;

// The default size of 10 is the one Base carries, so an expected run that no size tag touches can
// leave it out.
TextRunStyle Style(bool bold, bool italic, float size = 10, std::optional<Color> colour = std::nullopt) {
    return {bold, italic, size, colour};
}

const TextRunStyle Base = Style(false, false);
const TextRunStyle B = Style(true, false);
const TextRunStyle I = Style(false, true);
const TextRunStyle BI = Style(true, true);

// Makes a failed comparison readable: a bold run prints as [bold|b|10.000000]. A colour shows only
// as present, not which one it is.
std::string Describe(const std::vector<TextRun>& runs) {
    std::string out;
    for (const auto& r : runs) {
        out += "[" + r.Text + "|" + (r.Style.Bold ? "b" : "") + (r.Style.Italic ? "i" : "") + "|" +
               std::to_string(r.Style.Size) + (r.Style.Colour ? "|colour" : "") + "]";
    }
    return out;
}

TEST(RichTextTest, ParsesTheSubsetAndLeavesEverythingElseLiteral) {
    const Color red{1, 0, 0, 1};
    const Color halfBlue{0, 0, 1, 128 / 255.0f};
    struct Case {
        const char* Text;
        std::vector<TextRun> Expected;
    };
    // A tag acts only together with its partner. In <b>x<i>y</b>z</i> the closing b pairs across
    // the open i, so both i tags stay as text. Neighbouring text of one style comes back as a
    // single run, as with abc.
    const Case cases[] = {
        {"plain text", {{"plain text", Base}}},
        {"", {}},
        {"<b>bold</b> rest", {{"bold", B}, {" rest", Base}}},
        {"a <i>b</i> c", {{"a ", Base}, {"b", I}, {" c", Base}}},
        {"<b><i>both</i> bold</b>", {{"both", BI}, {" bold", B}}},
        {"<b>a<b>b</b>c</b>", {{"abc", B}}},
        {"<size=20>big</size>", {{"big", Style(false, false, 20)}}},
        {"<size=12.5>x</size>", {{"x", Style(false, false, 12.5f)}}},
        {"<color=#FF0000>red</color>", {{"red", Style(false, false, 10, red)}}},
        {"<color=#0000ff80>blue</color>", {{"blue", Style(false, false, 10, halfBlue)}}},
        {"<b><color=#ff0000><size=16>x</size></color></b>", {{"x", Style(true, false, 16, red)}}},
        // Unknown or malformed tags stay in the text.
        {"<u>under</u>", {{"<u>under</u>", Base}}},
        {"<B>caps</B>", {{"<B>caps</B>", Base}}},
        {"<size=0>x</size>", {{"<size=0>x</size>", Base}}},
        {"<size=-2>x</size>", {{"<size=-2>x</size>", Base}}},
        {"<size=1e3>x</size>", {{"<size=1e3>x</size>", Base}}},
        {"<size=>x</size>", {{"<size=>x</size>", Base}}},
        {"<color=red>x</color>", {{"<color=red>x</color>", Base}}},
        {"<color=#12345>x</color>", {{"<color=#12345>x</color>", Base}}},
        {"<color=#gg0000>x</color>", {{"<color=#gg0000>x</color>", Base}}},
        // Unbalanced and crossed tags: only properly paired ones count.
        {"close</b> only", {{"close</b> only", Base}}},
        {"<b>never closed", {{"<b>never closed", Base}}},
        {"<b>x<i>y</b>z</i>", {{"x<i>y", B}, {"z</i>", Base}}},
        {"<i>a</b>b</i>", {{"a</b>b", I}}},
        {"1 < 2 and <b>3 > 2</b>", {{"1 < 2 and ", Base}, {"3 > 2", B}}},
        {"<<b>>x</b>", {{"<", Base}, {">x", B}}},
        {"<size=10", {{"<size=10", Base}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Describe(RichText::Parse(c.Text, Base)), Describe(c.Expected)) << c.Text;
        // Catches what Describe leaves out, such as a wrong colour value.
        EXPECT_EQ(RichText::Parse(c.Text, Base), c.Expected) << c.Text;
    }
}

TEST(RichTextTest, RunsStartFromTheBaseStyle) {
    auto runs = RichText::Parse("a<b>b</b>", Style(false, true, 16));
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].Style, Style(false, true, 16));
    // The b tag adds to the italic base instead of replacing it, and the size of 16 carries over.
    EXPECT_EQ(runs[1].Style, Style(true, true, 16));
    EXPECT_EQ(Describe(RichText::Plain("<b>x</b>", Base)), Describe({{"<b>x</b>", Base}}));
}

TEST(RichTextTest, StripTagsShowsWhatIsDrawn) {
    EXPECT_EQ(RichText::StripTags("<b>Kő</b> <size=20>és</size> <u>ß</u>"), "Kő és <u>ß</u>");
}

TEST(RichTextTest, DeepNestingNeedsNoRecursion) {
    std::string text;
    // 40000 tags are open when the x arrives. The tags have no text between them, and that must
    // not leave empty runs behind.
    for (int i = 0; i < 20000; ++i) {
        text += "<b><i>";
    }
    text += "x";
    for (int i = 0; i < 20000; ++i) {
        text += "</i></b>";
    }
    auto runs = RichText::Parse(text, Base);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0], (TextRun{"x", BI}));
}

} // namespace
