/*
 * Runs the description layout in a real scene and checks the elements it builds: texts, headings,
 * rules and pictures stacked in a container. The fixture prepares the page, the project folder and
 * a reference text element; Layout configures a ParseHTML, run starts it, and Settle steps frames
 * until it has finished. Pictures are written to disk first, since they are loaded from the
 * project's folder. Further tests cover the splitting of long texts, stopping half way, the entry
 * point of the details views, and the later change of widths.
 */
#include "app/media/ParseHTML.h"

#include "app/media/DescriptionLayout.h"

#include "app/media/RecalculateDetailsViewWidths.h"
#include "app/media/TextBlockSplit.h"
#include "app/settings/AppSettings.h"
#include "platform/gfx/PictureEncoder.h"
#include "platform/gfx/TextEngine.h"
#include "platform/net/Network.h"
#include "platform/net/SimReachability.h"
#include "platform/scene/TemplateLibrary.h"
#include "platform/scene/testing/SceneHarness.h"
#include "platform/ui/ContentSizeFitter.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutElement.h"
#include "platform/ui/Text.h"
#include "platform/ui/VerticalLayoutGroup.h"
#include "tests/support/DescriptionCorpus.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace guide {
namespace {

namespace fs = std::filesystem;
using platform::Element;

// An empty component on the page element, there because ParseHTML is constructed with a component.
class Host : public platform::Component {};

// A details page's nesting: the page (whose width the layout reads), a scroll view, the body and
// the container that stacks what the layout builds.
class ParseHTMLTest : public ::testing::Test {
protected:
    // The settings are reset and the project gets its Id before the folder is asked for, because
    // the path depends on both. The reference is added last, as the container's first child, and
    // one frame runs so that the scene is laid out before a test begins.
    ParseHTMLTest() : network(h.GetPlatform(), std::make_unique<platform::SimReachability>()) {
        AppSettings::Reset();
        project.Id = 7;
        folder = AppSettings::Path("", &project);
        fs::create_directories(fs::path(folder) / "Images");
        Element* page = h.GetCanvas().Root().AddChild("Page");
        page->SetSize({360, 640});
        host = page->AddComponent<Host>();
        container = page->AddChild("Scroll")->AddChild("Body")->AddChild("Container");
        // With the pivot at the top left, the container grows downwards as the fitter raises its
        // height.
        container->SetPivot({0, 1});
        container->SetSize({330, 10});
        auto* stack = container->AddComponent<platform::VerticalLayoutGroup>();
        // The group only stacks its children and leaves their sizes alone, so the widths and
        // heights the tests read are those the layout has set.
        stack->SetChildControlSize(platform::Axes::None);
        stack->SetChildForceExpand(platform::Axes::None);
        container->AddComponent<platform::ContentSizeFitter>()->SetVerticalFit(
            platform::FitMode::PreferredSize);
        reference = platform::Templates::Instantiate("DetailsViewRichText", *container);
        h.RunFrames(1);
    }
    ~ParseHTMLTest() override { AppSettings::Reset(); }

    // Fills the whole picture with one colour whose red is 120, by which a test can recognise a
    // project picture. The extension picks the format: .jpg is written as JPEG, all others as PNG.
    std::string Picture(const std::string& file, int w, int h) {
        platform::Picture picture(w, h);
        picture.Fill({120, 90, 60, 255});
        const fs::path path = fs::path(folder) / file;
        fs::create_directories(path.parent_path());
        const auto format =
            path.extension() == ".jpg" ? platform::PictureFormat::Jpeg : platform::PictureFormat::Png;
        platform::PictureEncoder::Save(picture, path, format);
        return path.string();
    }

    // Prepares a layout without starting it, so a test can still set options such as
    // bottomSpaceNeeded before run. Both callbacks record the element they are given, which lets
    // the tests check how often they came and with what.
    std::shared_ptr<ParseHTML> Layout(const std::string& text) {
        auto layout = std::make_shared<ParseHTML>(*host);
        layout->setHRColor(hrColor);
        layout->setMaxImageWidth(300);
        layout->setProject(project);
        layout->setRowId(42);
        layout->setup(reference, text);
        layout->onFinish([this](Element* c) { finished.push_back(c); });
        layout->onInit([this](Element* c) { initialised.push_back(c); });
        return layout;
    }

    // Frames until the layout is finished (pictures decode on worker threads), and one more for
    // the end correction.
    void Settle(const ParseHTML& layout) {
        // The short sleep gives the worker threads time to decode. Up to 5000 passes of at least
        // 200 microseconds allow a second or more before the wait is given up.
        for (int i = 0; i < 5000 && !layout.Finished(); ++i) {
            h.RunFrames(1);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        // A failed ASSERT leaves only this function, so the calling test goes on with an
        // unfinished layout.
        ASSERT_TRUE(layout.Finished());
        h.RunFrames(1);
    }

    std::shared_ptr<ParseHTML> LaidOut(const std::string& text) {
        auto layout = Layout(text);
        layout->run();
        Settle(*layout);
        return layout;
    }

    // An element without a text gives a marker instead of a null access, so pictures can be passed
    // in as well.
    static std::string TextOf(const Element* e) {
        const auto* text = e->GetComponent<platform::Text>();
        return text ? text->GetText() : "<no text>";
    }
    static float PreferredHeight(const Element* e) {
        return e->GetComponent<platform::Text>()->PreferredHeight();
    }

    // Members are initialised in the order of declaration and destroyed in reverse. The network is
    // built from the harness's platform, so h has to stay above it.
    platform::SceneHarness h;
    platform::Network network;
    ProjectData project;
    std::string folder;
    Host* host = nullptr;
    Element* container = nullptr;
    Element* reference = nullptr;
    platform::Color hrColor{0.2f, 0.4f, 0.6f, 1};
    std::vector<Element*> finished;
    std::vector<Element*> initialised;
};

// The three line breaks at the end appear only when the audio guide is enabled and bottom space is
// asked for; either one alone adds nothing.
TEST_F(ParseHTMLTest, ATextWithoutTagsFillsOnlyTheReferenceElement) {
    struct Case {
        bool AudioGuide, BottomSpace;
        const char* Ending;
    };
    for (const Case& c : {Case{true, true, "\n\n\n"}, Case{true, false, ""}, Case{false, true, ""}}) {
        AppSettings::Instance().AudioGuideEnabled = c.AudioGuide;
        // The three cases share one fixture and one reference element, so the record is emptied
        // here, and each run must replace the text of the run before.
        finished.clear();
        // The capital IMG alone does not start the cutting. The text stays in one piece, the tag
        // is taken out, and the run of spaces shrinks to one.
        auto layout = Layout("Egy   hosszú\nszöveg <b>vastagon</b>, <IMG SRC='a.jpg'>képek nélkül.");
        layout->bottomSpaceNeeded = c.BottomSpace;
        layout->run();
        Settle(*layout);
        ASSERT_EQ(container->ChildCount(), 1u);
        EXPECT_EQ(TextOf(reference),
                  std::string("Egy hosszú\nszöveg <b>vastagon</b>, képek nélkül.") + c.Ending);
        EXPECT_EQ(reference->GetComponent<platform::Text>()->FontSize(), 10);
        EXPECT_EQ(reference->Width(), 330);
        EXPECT_FLOAT_EQ(reference->Height(), PreferredHeight(reference)) << "no end correction in this path";
        EXPECT_EQ(finished, std::vector<Element*>{container});
        // The init callback belongs to the path that builds several elements; here only the finish
        // callback comes.
        EXPECT_TRUE(initialised.empty());
    }
}

TEST_F(ParseHTMLTest, LaysOutTextsHeadingsRulesAndPicturesInOrder) {
    Picture("Images/wide.png", 400, 200);
    Picture("Images/uhr.png", 100, 300); // named like the rule picture, yet a picture of the project
    // Gives seven elements: text, heading, text, rule, two pictures, text. The first text goes
    // into the reference, and the white space around the tags makes no elements of its own.
    auto layout = LaidOut("Bevezető   szöveg,\nkét sor.\n<h1 title='Az oltár'>\nLeírás.\n<hr>\n"
                          "<img class='x' src=\"Images/wide.png\">\n<img src='Images/uhr.png'>Vége.");
    const auto children = container->Children();
    ASSERT_EQ(children.size(), 7u);
    EXPECT_EQ(layout->Built(), children);
    EXPECT_EQ(children[0], reference);
    struct Expected {
        const char* Text; // null for a picture
        float FontSize;
    };
    const Expected texts[] = {{"Bevezető szöveg,\nkét sor.", 10},
                              {"Az oltár", 16},
                              {"Leírás.", 10},
                              {nullptr, 0},
                              {nullptr, 0},
                              {nullptr, 0},
                              {"Vége.", 10}};
    for (size_t i = 0; i < children.size(); ++i) {
        const Element* child = children[i];
        if (texts[i].Text) {
            EXPECT_EQ(child->Name(), "DetailsViewRichText") << i;
            EXPECT_EQ(TextOf(child), texts[i].Text) << i;
            EXPECT_EQ(child->GetComponent<platform::Text>()->FontSize(), texts[i].FontSize) << i;
            EXPECT_EQ(child->Width(), 330) << i;
            EXPECT_FLOAT_EQ(child->Height(), PreferredHeight(child)) << i;
        } else {
            ASSERT_NE(child->GetComponent<platform::Image>(), nullptr) << i;
            EXPECT_EQ(child->Width(), 300) << i;
        }
        if (i > 0) {
            // A child's top may not be higher than the bottom of the one before; the small
            // allowance is for rounding.
            EXPECT_LE(child->WorldRect().Max().Y, children[i - 1]->WorldRect().Min().Y + 1e-3)
                << "stacked, " << i;
        }
    }
    const auto picture = [&](size_t i) { return children[i]->GetComponent<platform::Image>(); };
    const auto& rule = picture(3)->GetPicture();
    ASSERT_TRUE(rule);
    // The rule is scaled to the width of 300 but is at least 1 high: a picture of 600 by 1 would
    // come to 0.5 and is raised to 1.
    const float ruleHeight = std::max(300.f * float(rule->Height()) / float(rule->Width()), 1.f);
    EXPECT_FLOAT_EQ(children[3]->Height(), ruleHeight);
    EXPECT_FLOAT_EQ(children[3]->GetComponent<platform::LayoutElement>()->PreferredHeight(), ruleHeight);
    EXPECT_EQ(picture(3)->GetColor(), hrColor) << "the rule is tinted";
    // 400 by 200 at a width of 300 is 150 high.
    EXPECT_FLOAT_EQ(children[4]->Height(), 150);
    EXPECT_FLOAT_EQ(children[4]->GetComponent<platform::LayoutElement>()->PreferredHeight(), 150);
    // 100 by 300 is enlarged to the same width, which makes it 900 high: the maximum width is also
    // the width that small pictures get.
    EXPECT_FLOAT_EQ(children[5]->Height(), 900);
    EXPECT_EQ(picture(5)->GetColor(), platform::Color::White()) << "a project picture is not tinted";
    EXPECT_EQ(initialised, std::vector<Element*>{container});
    EXPECT_EQ(finished, std::vector<Element*>{container});
    EXPECT_GT(container->Height(), 150 + 900 + ruleHeight) << "the container fits what it holds";
}

TEST_F(ParseHTMLTest, APictureFirstLeavesTheReferenceAsItWas) {
    Picture("Images/wide.png", 400, 200);
    // A text of its own shows afterwards whether the layout wrote to the reference.
    reference->GetComponent<platform::Text>()->SetText("template");
    LaidOut("<img src='Images/wide.png'> Szöveg");
    const auto children = container->Children();
    // The untouched reference, the picture, and a new element for the text, which does not go into
    // the reference because a picture came first.
    ASSERT_EQ(children.size(), 3u);
    EXPECT_EQ(TextOf(children[0]), "template");
    EXPECT_NE(children[1]->GetComponent<platform::Image>(), nullptr);
    EXPECT_EQ(TextOf(children[2]), "Szöveg");
    // With a text first, the init callback came once; with a picture first it does not come.
    EXPECT_TRUE(initialised.empty());
}

// Missing pictures, sources that climb out of the project folder or are absolute, and broken
// tags: the page is completed without them, each is logged with the row id, and no file outside
// the project folder is read (those named there are real pictures, so reading them would show).
TEST_F(ParseHTMLTest, FaultyPiecesAreLeftOutAndNothingOutsideTheProjectIsRead) {
    Picture("Images/ok.png", 40, 20);
    // One level above the project's folder, where the relative sources below lead. From Images,
    // two steps up pass the project folder and end here, even with mixed separators.
    const fs::path outside = fs::path(folder).parent_path() / "outside.png";
    {
        platform::Picture p(40, 20);
        // Red is 255 here and 120 in the project's pictures, so one pixel tells which file was
        // read.
        p.Fill({255, 0, 0, 255});
        platform::PictureEncoder::Save(p, outside, platform::PictureFormat::Png);
    }
    const std::string text =
        "Eleje <img src='Images/missing.png'> közepe\n<img src='../outside.png'>\n<img src='" +
        outside.string() +
        "'>\n<img src='Images/..\\..\\outside.png'>\n<img\nsrc='Images/ok.png'>\n"
        "<h1 title='Cím\n<img src='Images/ok.png'> vége <img src='Images/ok.png'";
    // The same good picture is named three times, but only the whole tag on one line counts. The
    // tag broken across a line and the one that is not closed are both left out.
    auto layout = LaidOut(text);
    std::vector<std::string> texts;
    int pictures = 0;
    for (Element* child : layout->Built()) {
        if (child->GetComponent<platform::Image>()) {
            ++pictures;
            EXPECT_EQ(child->GetComponent<platform::Image>()->GetPicture()->At(1, 1).R, 120)
                << "a project picture";
        } else {
            texts.push_back(TextOf(child));
        }
    }
    EXPECT_EQ(pictures, 1);
    // Lines that held only a left-out piece go with it.
    EXPECT_EQ(texts, (std::vector<std::string>{"Eleje", "közepe\nCím", "vége"}));
    for (const char* fault : {"Images/missing.png\" could not be loaded", "\"../outside.png\" is outside",
                              "is an absolute path", "\"Images/..\\..\\outside.png\" is outside",
                              "<img\nsrc='Images/ok.png'>", "<h1 title='", "<img src='Images/ok.png'\""}) {
        EXPECT_TRUE(h.Log().Contains(std::string(fault))) << fault;
    }
    // As many row ids as ParseHTML entries: a message without its row would upset the balance.
    EXPECT_EQ(h.Log().Count("(row id: 42)"), h.Log().Count("ParseHTML")) << h.Log().All();
    for (const auto& line : h.Log().Lines()) {
        EXPECT_FALSE(line.Text.starts_with("SpriteLoader") && line.Text.find("outside") != std::string::npos)
            << "the loader never tried the outside file: " << line.Text;
    }
}

TEST_F(ParseHTMLTest, ALoneTextAfterCuttingGetsExtraRoomAtTheEnd) {
    // The lower-case marker sends the text down the cutting path although it has no whole tag. The
    // piece is dropped, the two spaces it leaves become one, and this path adds 100 to the height,
    // unlike that of a text without tags.
    LaidOut("Nézze meg <img> ezt");
    ASSERT_EQ(container->ChildCount(), 1u);
    EXPECT_EQ(TextOf(reference), "Nézze meg ezt");
    EXPECT_FLOAT_EQ(reference->Height(), PreferredHeight(reference) + 100);
}

TEST_F(ParseHTMLTest, ALongDescriptionBecomesManyModestTextElements) {
    // The description refers to these files, so they must exist before the layout runs.
    for (int i = 0; i < 20; ++i) {
        Picture("media/pois/detail_" + std::to_string(i) + ".jpg", 64, 48);
    }
    const std::string text = testing::LongDescription(5000, 20, 2);
    auto layout = LaidOut(text);
    int pictures = 0, texts = 0;
    size_t letters = 0;
    for (Element* child : layout->Built()) {
        if (child->GetComponent<platform::Image>()) {
            ++pictures;
            // 64 by 48 at a width of 300 is 225 high.
            EXPECT_FLOAT_EQ(child->Height(), 225);
        } else {
            ++texts;
            // The limit is in bytes, and so is size(), so accented letters count for more than
            // one.
            EXPECT_LE(TextOf(child).size(), MaxTextBlockBytes);
            EXPECT_LT(child->Height(), 640) << "shorter than a screen";
            letters += TextOf(child).size();
        }
    }
    EXPECT_EQ(pictures, 20);
    EXPECT_GT(texts, 40);
    // Tags, white space and the breaks at the cuts may cost up to a fifth of the bytes; a greater
    // loss would mean that text had gone missing.
    EXPECT_GT(letters, text.size() * 8 / 10);
}

// Parts cut at line breaks stack to the same lines as the whole block.
TEST_F(ParseHTMLTest, PartsOfASplitBlockAreAsHighAsTheBlock) {
    std::string block;
    for (int i = 0; i < 40; ++i) {
        block += "Sor " + std::to_string(i) + ": a <b>kolostor</b> falai között őrzött emlékek.\n";
        if (i % 7 == 3) {
            block += "\n";
        }
    }
    block += "Utolsó sor.";
    const auto parts = SplitTextBlock(block, 400);
    ASSERT_GT(parts.size(), 4u);
    // Measures with the scene's own engine, style and scale, at the 330 that the texts get on the
    // page.
    platform::TextEngine& engine = h.GetCanvas().Texts();
    const platform::TextStyle style = reference->GetComponent<platform::Text>()->Style();
    const float scale = h.GetCanvas().Scale();
    float stacked = 0;
    for (const auto& part : parts) {
        EXPECT_LE(part.size(), 400u);
        // If a cut dropped a line or left an extra one, the sum would differ from the whole block
        // by a line's height.
        stacked += engine.PreferredHeight(part, style, 330, scale);
    }
    EXPECT_NEAR(stacked, engine.PreferredHeight(block, style, 330, scale), 0.01f);
}

TEST(TextBlockSplitTest, CutsWhereTheTextAllowsAndDropsOnlyTheCut) {
    // Two of these with a space between are 301 bytes before their tags are counted, so a span
    // holding both cannot fit into a part of 300.
    const std::string bold(150, 'b');
    struct Case {
        const char* Name;
        std::string Text;
    };
    const Case cases[] = {
        {"sentences", std::string(30, ' ') +
                          [] {
                              std::string s;
                              for (int i = 0; i < 60; ++i) {
                                  s += "Ez a " + std::to_string(i) + ". mondat, ékezetes betűkkel: őű. ";
                              }
                              return s;
                          }()},
        {"one long word", std::string(700, 'x') + "ő" + std::string(700, 'y')},
        {"markup spans", "<b>" + bold + " " + bold + "</b> " + std::string(200, 'c') + " <i>" + bold + " " +
                             bold + "</i> <size=12>" + bold + "</size> <color=#ff0000>" + bold +
                             " z</color>"},
        {"utf-8 only",
         [] {
             std::string s;
             // Each letter takes two bytes, which makes 800 without one space or line break to cut
             // at.
             for (int i = 0; i < 400; ++i) {
                 s += "ű";
             }
             return s;
         }()},
    };
    // Cuts may drop spaces and line breaks, so both sides are compared without them; any other
    // lost or doubled character still shows.
    const auto squeezed = [](std::string s) {
        std::erase_if(s, [](char c) { return c == ' ' || c == '\n'; });
        return s;
    };
    for (const Case& c : cases) {
        const auto parts = SplitTextBlock(c.Text, 300);
        EXPECT_GT(parts.size(), 1u) << c.Name;
        std::string joined;
        for (const auto& part : parts) {
            EXPECT_FALSE(part.empty()) << c.Name;
            // Twice the limit asked for, because a span that must stay whole can make a part
            // longer than 300.
            EXPECT_LE(part.size(), 600u) << c.Name;
            // In UTF-8 the bytes after a character's first have 10 as their top two bits. The
            // second byte of "ő" is 0x91, and 0x91 & 0xC0 is 0x80, so a part beginning with it
            // would have been cut inside the letter.
            EXPECT_NE(static_cast<unsigned char>(part[0]) & 0xC0, 0x80)
                << c.Name << ": cut inside a character";
            // The opening and closing tag must both be in a part or both be missing. The names
            // size and color stand without ">" because their opening tags carry a value.
            for (const char* tag : {"b>", "i>", "size", "color"}) {
                EXPECT_EQ(part.find(std::string("<") + tag) == std::string::npos,
                          part.find(std::string("</") + tag) == std::string::npos)
                    << c.Name << ": a span is cut: " << part;
            }
            joined += part;
        }
        EXPECT_EQ(squeezed(joined), squeezed(c.Text)) << c.Name;
    }
    const auto sentences = SplitTextBlock(cases[0].Text, 300);
    // The last part is left out, since it ends where the text does and not at a cut.
    for (size_t i = 0; i + 1 < sentences.size(); ++i) {
        EXPECT_TRUE(sentences[i].ends_with('.')) << sentences[i];
    }
    EXPECT_EQ(SplitTextBlock("short", 300), std::vector<std::string>{"short"});
}

TEST_F(ParseHTMLTest, StoppingEndsTheLayoutEvenWithAPictureUnderWay) {
    Picture("Images/wide.png", 400, 200);
    auto layout = Layout("Első <img src='Images/wide.png'> második <hr> harmadik");
    layout->run();
    // Stopped before a single frame has run. By then run has already written the first text and
    // added the element for the picture, which explains the two children below.
    layout->stop();
    // Many more frames than the rest would need, so a layout that went on in spite of the stop
    // would show.
    h.RunFrames(120);
    const auto children = container->Children();
    ASSERT_EQ(children.size(), 2u) << "nothing follows the stop";
    EXPECT_EQ(TextOf(children[0]), "Első");
    EXPECT_FALSE(children[1]->ActiveSelf()) << "the picture under way is hidden";
    EXPECT_TRUE(finished.empty());
    // A stopped layout does not count as finished, so code that waits for Finished alone would
    // wait on.
    EXPECT_FALSE(layout->Finished());

    // Dropped while its picture loads: the picture finds nobody to report to, and nothing breaks.
    auto dropped = Layout("<img src='Images/wide.png'> negyedik");
    dropped->run();
    // Gives up the test's pointer while the picture is still loading; the frames after it let the
    // load end.
    dropped.reset();
    h.RunFrames(120);
    for (Element* child : container->Children()) {
        EXPECT_NE(TextOf(child), "negyedik");
    }
}

TEST_F(ParseHTMLTest, TheDetailsViewsEntryPointBuildsIntoTheContainer) {
    // The entry point makes its own first text element, so the fixture's reference is removed.
    // Otherwise it would still be among the children that are compared with what was built.
    reference->Destroy();
    h.RunFrames(1);
    auto layout = LayOutDescription(*host, *container, "Első <hr> második",
                                    {.RuleColor = hrColor,
                                     .MaxImageWidth = 300,
                                     .Project = project,
                                     .RowId = 9,
                                     .OnFinish = [this](Element* c) { finished.push_back(c); }});
    ASSERT_TRUE(layout);
    Settle(*layout);
    const auto built = layout->Built();
    EXPECT_EQ(built, container->Children());
    ASSERT_EQ(built.size(), 3u);
    EXPECT_EQ(built[0]->Name(), "DetailsViewRichText");
    EXPECT_EQ(TextOf(built[2]), "második");
    EXPECT_EQ(built[1]->GetComponent<platform::Image>()->GetColor(), hrColor);
    EXPECT_EQ(finished, std::vector<Element*>{container});
}

TEST_F(ParseHTMLTest, WithoutAReferenceElementNothingIsLaidOut) {
    auto layout = std::make_shared<ParseHTML>(*host);
    bool called = false;
    layout->onFinish([&](Element*) { called = true; });
    // No reference element means nowhere to build. The run logs an error and ends without the
    // finish callback, and the one child counted below is the fixture's own.
    layout->setup(nullptr, "text <hr>");
    layout->run();
    h.RunFrames(2);
    EXPECT_TRUE(h.Log().Contains(platform::LogLevel::Error, "ParseHTML.run failed: obj is null"));
    EXPECT_FALSE(called);
    EXPECT_EQ(container->ChildCount(), 1u);
}

TEST_F(ParseHTMLTest, RecalculatedWidthsFollowTheTexts) {
    LaidOut("Egy hosszabb bekezdés, amely keskenyebb oszlopban több sorba törik, mint széles oszlopban. <hr> "
            "Második bekezdés.");
    // Added by hand after the layout: a slider 200 high whose frame is 180 high, so the two
    // heights can be told apart below.
    Element* slider = container->AddChild("Slider2ForDetails");
    slider->SetSize({330, 200});
    slider->AddChild("Frame")->SetSize({330, 180});
    const float wideHeight = reference->Height();
    RecalculateDetailsViewWidths(container, 160);
    EXPECT_EQ(reference->Width(), 160);
    // Half the width breaks the paragraph into more lines, so the element has to grow with its
    // text.
    EXPECT_GT(reference->Height(), wideHeight);
    EXPECT_FLOAT_EQ(reference->Height(), PreferredHeight(reference));
    EXPECT_EQ(container->Child(1)->Width(), 160);
    // Only the width follows; the height of 200 stays. The preferred height comes from the frame's
    // 180, through a layout element that the test itself does not add.
    EXPECT_EQ(slider->Size(), (platform::Vec2{160, 200}));
    EXPECT_EQ(slider->GetComponent<platform::LayoutElement>()->PreferredHeight(), 180);
    // A width of zero is refused with a log entry that names the value.
    RecalculateDetailsViewWidths(container, 0);
    EXPECT_TRUE(h.Log().Contains(
        "ParseHTML.RecalculateWidth stopped: the parent or the newWidth (val: 0) value is invalid!"));
}

} // namespace
} // namespace guide
