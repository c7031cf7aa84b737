#include "app/media/DescriptionItems.h"
#include "app/media/ProjectPicturePath.h"
#include "app/media/TagRemnants.h"
#include "app/settings/AppSettings.h"
#include "platform/core/Log.h"
#include "platform/sim/SimPlatform.h"

#include <gtest/gtest.h>

namespace guide {
namespace {

class DescriptionItemsTest : public ::testing::Test {
protected:
    DescriptionItemsTest() {
        AppSettings::Reset();
        project.Id = 7;
        folder = AppSettings::Path("", &project);
    }
    ~DescriptionItemsTest() override { AppSettings::Reset(); }

    std::vector<std::string> Items(const std::string& text) {
        std::vector<std::string> out;
        for (const auto& item : DescriptionItems(text, FindRichTextTags(text), &project, 42)) {
            out.push_back(item.ToString());
        }
        return out;
    }

    platform::SimPlatform sim;
    ProjectData project;
    std::string folder;
};

TEST_F(DescriptionItemsTest, CutsAtPicturesRulesAndHeadings) {
    const std::string rule = "IMG:Projects\\hr.jpg";
    struct Case {
        std::string Text;
        std::vector<std::string> Items;
    };
    const Case cases[] = {
        {"first <hr> second", {"first", rule, "second"}},
        {"<h1 title='Single'>\n<h1 title=\"Double\">x", {"H1:Single", "H1:Double", "x"}},
        {"See <img src='Images/a.jpg'> here", {"See", "IMG:" + folder + "/Images/a.jpg", "here"}},
        // After the last tag the rest is an item even when only white space is left.
        {"word <hr>\n", {"word", rule, ""}},
        {"<hr>", {rule}},
        {"  lead \n<hr>\n\n trail  ", {"lead", rule, "trail"}},
        // Runs of spaces are the layout's to collapse; the cut keeps them.
        {"a   b\nc <hr>", {"a   b\nc", rule}},
        // A marker without a whole tag: the text is one item, without the broken piece.
        {"Look at <img> this", {"Look at  this"}},
        // Capitals count once a lower-case marker is there; a rule or heading in capitals is a
        // picture without a source, which is left out.
        {"<IMG SRC='Images/a.jpg'> one <HR> two <H1 TITLE='T'> three <hr>",
         {"IMG:" + folder + "/Images/a.jpg", "one  two  three", rule}},
        // Only the packaged rule is the rule, not a project picture whose name ends the same way.
        {"<img src='Images/uhr.jpg'>", {"IMG:" + folder + "/Images/uhr.jpg"}},
        // A text that begins like an item stays a text (written out it reads the same).
        {"<hr>IMG:/etc/passwd", {rule, "IMG:/etc/passwd"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Items(c.Text), c.Items) << c.Text;
    }
    const auto items =
        DescriptionItems("<hr>IMG:/etc/passwd", FindRichTextTags("<hr>IMG:/etc/passwd"), &project, 1);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1].Type, RichTextItem::Kind::Text);
    EXPECT_TRUE(items[0].IsRule());
}

// A picture whose source would read outside the project's folder, and pieces of broken tags,
// are left out of the page and logged with the row id; the text around them stays.
TEST_F(DescriptionItemsTest, LeavesOutUnsafeSourcesAndBrokenTagsAndNamesTheRow) {
    platform::LogCapture log;
    const std::string text =
        "Intro <img src='../../etc/passwd'> middle <img src='/etc/hostname'>\n"
        "<img\nsrc='Images/a.jpg'> <h1 title='Kept'> tail <img src='Images/ok.jpg' and more";
    EXPECT_EQ(Items(text), (std::vector<std::string>{"Intro  middle", "H1:Kept", "tail  and more"}));
    EXPECT_TRUE(log.Contains(platform::LogLevel::Error,
                             "ParseHTML.run error #0: the picture source \"../../etc/passwd\" is outside the "
                             "project folder (row id: 42)"));
    EXPECT_TRUE(
        log.Contains(platform::LogLevel::Error,
                     "ParseHTML.run error #1: the picture source \"/etc/hostname\" is an absolute path "
                     "(row id: 42)"));
    EXPECT_TRUE(log.Contains(platform::LogLevel::Warning, "\"<img src='../../etc/passwd'>\""));
    EXPECT_TRUE(
        log.Contains(platform::LogLevel::Warning, "\"<img src='Images/ok.jpg'\" were left out (row id: 42)"));
}

TEST_F(DescriptionItemsTest, PicturePathsStayInsideTheProjectFolder) {
    struct Case {
        const char* Source;
        bool Accepted;
    };
    const Case cases[] = {
        {"Images/a.jpg", true},
        {"Images/./b.jpg", true},
        {"Images/../c.jpg", true},
        {"Images\\d.jpg", true},
        {"http://server/Images/e.jpg", true},
        {"", false},
        {"../x.jpg", false},
        {"Images/../../x.jpg", false},
        {"..\\..\\x.jpg", false},
        {"Images\\..\\..\\x.jpg", false},
        {"/etc/passwd", false},
        {"\\etc\\passwd", false},
        {"C:\\x.jpg", false},
        {"file:///etc/passwd", false},
        {"FILE:x.jpg", false},
        {"http://server/Images/../../x.jpg", false},
        {"..", false},
        {".", false},
    };
    for (const Case& c : cases) {
        bool accepted = true;
        try {
            const std::string path = ProjectPicturePath(c.Source, &project);
            EXPECT_TRUE(path.starts_with(folder + "/")) << c.Source;
        } catch (const std::exception&) {
            accepted = false;
        }
        EXPECT_EQ(accepted, c.Accepted) << c.Source;
    }
    EXPECT_THROW(ProjectPicturePath("Images/a.jpg", nullptr), std::exception);
    ProjectData other;
    other.Id = 70; // a folder whose name begins like this project's
    EXPECT_FALSE(IsInProjectFolder(AppSettings::Path("x.jpg", &other), project));
}

TEST(TagRemnantsTest, TakesOutPiecesOfOurTagsOnly) {
    struct Case {
        const char* Text;
        const char* Kept;
        std::vector<std::string> Removed;
    };
    const Case cases[] = {
        {"plain <b>bold</b> text", "plain <b>bold</b> text", {}},
        {"a <img src='x'> b", "a  b", {"<img src='x'>"}},
        {"a <IMG\nSRC='x'\n> b", "a  b", {"<IMG\nSRC='x'\n>"}},
        {"<img alt='a > b' src = \"x\" width=3/> c", " c", {"<img alt='a > b' src = \"x\" width=3/>"}},
        // Not closed: the piece ends after the last attribute; the words stay.
        {"a <img src='x' and more\nnext", "a  and more\nnext", {"<img src='x'"}},
        {"a <img src='x' <b>y</b>", "a  <b>y</b>", {"<img src='x'"}},
        {"<IMG SRC=t saint", " saint", {"<IMG SRC=t"}},
        // A quote not closed on its line: to the ">" on that line, else only the quote.
        {"<img src=\"a.jpg'> b", " b", {"<img src=\"a.jpg'>"}},
        {"<h1 title='Never closed\nNext", "Never closed\nNext", {"<h1 title='"}},
        {"<h1>Title</h1> and <hr/> <Hr >", "Title and  ", {"<h1>", "</h1>", "<hr/>", "<Hr >"}},
        {"<hra> <h12> <imgx> <br> <p>", "<hra> <h12> <imgx> <br> <p>", {}},
        {"tail <h1", "tail ", {"<h1"}},
        // Lines that held only a piece go too.
        {"a\n<img src='x'>\nb", "a\nb", {"<img src='x'>"}},
        {"a\n  <hr/> <HR> \n\nb", "a\n\nb", {"<hr/>", "<HR>"}},
        {"<h1>\nTitle\n<hr/>", "Title\n", {"<h1>", "<hr/>"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> removed;
        EXPECT_EQ(LeaveOutTagRemnants(c.Text, removed), c.Kept) << c.Text;
        EXPECT_EQ(removed, c.Removed) << c.Text;
    }
}

} // namespace
} // namespace guide
