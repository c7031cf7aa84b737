#include "app/media/RichTextTag.h"
#include "app/media/DescriptionItems.h"
#include "app/settings/AppSettings.h"
#include "platform/core/Log.h"
#include "platform/sim/SimPlatform.h"
#include "tests/support/DescriptionCorpus.h"
#include "tests/support/PcreRichTextTags.h"

#include <gtest/gtest.h>

#include <ostream>

namespace guide {

void PrintTo(const RichTextTag& tag, std::ostream* out) {
    *out << "[" << tag.Position << ", +" << tag.Length << ") src \"" << tag.Source << "\" title \""
         << tag.Title << "\"";
}
void PrintTo(const RichTextItem& item, std::ostream* out) {
    *out << "\"" << item.ToString() << "\"";
}

namespace {

struct ExpectedTag {
    std::string Match, Source, Title;
};

// What the pattern takes, written out by hand, for the cases where its lazy parts and its
// letter-case and line rules decide.
TEST(RichTextTagTest, ThePatternTakesWhatItsLazyPartsAndLineRulesAllow) {
    struct Case {
        const char* Text;
        std::vector<ExpectedTag> Tags;
    };
    const Case cases[] = {
        {"a <hr> b", {{"<hr>", "", ""}}},
        {"<img src='a.jpg'> <img alt=\"x\" src=\"b.jpg\" width=3>",
         {{"<img src='a.jpg'>", "a.jpg", ""}, {"<img alt=\"x\" src=\"b.jpg\" width=3>", "b.jpg", ""}}},
        {"<h1 title='One'><h1 class=x title=\"Two\" id=y>",
         {{"<h1 title='One'>", "", "One"}, {"<h1 class=x title=\"Two\" id=y>", "", "Two"}}},
        // The first "src=" after "<img" counts, even inside another attribute.
        {"<img data-src='lazy.jpg' src='real.jpg'>",
         {{"<img data-src='lazy.jpg' src='real.jpg'>", "lazy.jpg", ""}}},
        // A picture tag without a source runs on to the next source on its line.
        {"<img alt='x'> text <img src='b.jpg'>", {{"<img alt='x'> text <img src='b.jpg'>", "b.jpg", ""}}},
        {"<img\nsrc='a.jpg'> <h1\ntitle='t'> <img src='a\n.jpg'>", {}},
        {"<IMG SRC='A.JPG'><HR><H1 TITLE='T'>",
         {{"<IMG SRC='A.JPG'>", "A.JPG", ""}, {"<HR>", "", ""}, {"<H1 TITLE='T'>", "", "T"}}},
        {"<hr/> <hr /> <hr", {}},
        // The shortest title that is followed by a quote: an empty one is not possible.
        {"<h1 title=''>x'>", {{"<h1 title=''>x'>", "", "'>x"}}},
        {"<img src=\"a.jpg'>", {{"<img src=\"a.jpg'>", "a.jpg", ""}}},
        {"<img ſrc='long-s.jpg'>", {{"<img ſrc='long-s.jpg'>", "long-s.jpg", ""}}},
        // A byte that is not UTF-8 is no character: nothing matches across it.
        {"\xff<img src='\xe9.jpg'> <img src='ok.jpg'>", {{"<img src='ok.jpg'>", "ok.jpg", ""}}},
    };
    for (const Case& c : cases) {
        const std::string text = c.Text;
        const auto tags = FindRichTextTags(text);
        ASSERT_EQ(tags.size(), c.Tags.size()) << text;
        for (size_t i = 0; i < tags.size(); ++i) {
            EXPECT_EQ(text.substr(tags[i].Position, tags[i].Length), c.Tags[i].Match) << text;
            EXPECT_EQ(tags[i].Source, c.Tags[i].Source) << text;
            EXPECT_EQ(tags[i].Title, c.Tags[i].Title) << text;
        }
    }
}

// The same pattern in a second, independent engine (PCRE2, backtracking, with its own Unicode
// case folding) cuts every description of the corpus at the same places with the same groups,
// and so gives the same items.
TEST(RichTextTagTest, CutsEqualThoseOfASecondEngineItemByItem) {
    platform::SimPlatform sim;
    AppSettings::Reset();
    platform::LogCapture log; // refused pictures and broken tags are logged by the hundred
    platform::Log::SetConsoleEnabled(false);
    ProjectData project;
    project.Id = 7;
    const testing::PcreRichTextTags pcre;
    size_t tags = 0;
    for (const auto& entry : testing::DescriptionCorpus()) {
        const auto ours = FindRichTextTags(entry.Text);
        const auto theirs = pcre.Find(entry.Text);
        ASSERT_EQ(ours, theirs) << entry.Name;
        const auto ourItems = DescriptionItems(entry.Text, ours, &project, 1);
        const auto theirItems = DescriptionItems(entry.Text, theirs, &project, 1);
        ASSERT_EQ(ourItems.size(), theirItems.size()) << entry.Name;
        for (size_t i = 0; i < ourItems.size(); ++i) {
            ASSERT_EQ(ourItems[i], theirItems[i]) << entry.Name << ", item " << i;
        }
        tags += ours.size();
    }
    platform::Log::SetConsoleEnabled(true);
    EXPECT_GT(tags, 3000u) << "the corpus must exercise the pattern";
    AppSettings::Reset();
}

} // namespace
} // namespace guide
