/*
 * Checks how layout groups, layout elements, size fitters and text agree on sizes and positions.
 * Each test builds a group with children, lets a frame or a forced rebuild run the layout pass,
 * and compares the resulting rectangles with sums worked out by hand. Children state minimum,
 * preferred and flexible sizes; the group adds padding and spacing, then shares out spare room or
 * shrinks its children. Changing such a size only marks the layout dirty, so rectangles are to be
 * read after the next pass.
 */
#include "UiFixture.h"

#include "platform/ui/ContentSizeFitter.h"
#include "platform/ui/HorizontalLayoutGroup.h"
#include "platform/ui/LayoutElement.h"
#include "platform/ui/LayoutRebuilder.h"
#include "platform/ui/Text.h"
#include "platform/ui/VerticalLayoutGroup.h"

#include <vector>

namespace platform {
namespace {

// Rectangles are given as (left, top, width, height) inside the group: x from its left edge,
// top from its top edge, which reads like a layout sketch.
struct Cell {
    float Left, Top, Width, Height;
};

// One vertical stack inside a group of 200 × 300. Expected must hold one cell for each active
// child, in child order, because the test pairs them by index.
struct StackCase {
    const char* Name;
    // The first two values pad the left and right sides, the last two the top and bottom.
    Padding Pad;
    float Spacing;
    Alignment Align;
    bool ControlWidth, ControlHeight, ExpandWidth, ExpandHeight;
    std::vector<float> Preferred; // preferred height of each child; below 0: inactive child
    float FixedWidth;             // own width of children where the group does not control it
    std::vector<Cell> Expected;   // active children only
};

class VerticalLayoutTest : public UiTest, public ::testing::WithParamInterface<StackCase> {};

// In the first case the width is 200 − 20 = 180 and the tops are 5, 5 + 50 + 4 = 59 and 59 + 30 +
// 4 = 93. With expansion, 300 − 10 padding − 8 spacing − 120 preferred leaves 162, so each child
// gains 54: 50 becomes 104. Centred: 100 units of children in the 290 between the paddings leave
// 95 above, plus 5 padding, so the first top is 100; the left edge is 10 + (180 − 100) / 2 = 50.
const StackCase stackCases[] = {
    {"padding and spacing",
     {10, 10, 5, 5},
     4,
     Alignment::UpperLeft,
     true,
     true,
     true,
     false,
     {50, 30, 40},
     0,
     {{10, 5, 180, 50}, {10, 59, 180, 30}, {10, 93, 180, 40}}},
    {"inactive child is skipped",
     {10, 10, 5, 5},
     4,
     Alignment::UpperLeft,
     true,
     true,
     true,
     false,
     {50, -1, 40},
     0,
     {{10, 5, 180, 50}, {10, 59, 180, 40}}},
    {"spare height shared by expansion",
     {10, 10, 5, 5},
     4,
     Alignment::UpperLeft,
     true,
     true,
     true,
     true,
     {50, 30, 40},
     0,
     {{10, 5, 180, 104}, {10, 113, 180, 84}, {10, 201, 180, 94}}},
    {"centred children of their own width",
     {10, 10, 5, 5},
     0,
     Alignment::MiddleCenter,
     false,
     true,
     false,
     false,
     {50, 50},
     100,
     {{50, 100, 100, 50}, {50, 150, 100, 50}}},
    {"bottom right",
     {0, 0, 0, 0},
     10,
     Alignment::LowerRight,
     false,
     true,
     false,
     false,
     {20},
     60,
     {{140, 280, 60, 20}}},
};

// The flags are joined bit by bit, so two false values give Axes::None and the group then leaves
// both axes alone.
Axes AxesOf(bool width, bool height) {
    return (width ? Axes::Width : Axes::None) | (height ? Axes::Height : Axes::None);
}

TEST_P(VerticalLayoutTest, ArrangesChildrenInOrder) {
    const StackCase& c = GetParam();
    // A group of 200 × 300 units whose top-left corner is the canvas's.
    Element* group = Box("group", {0, 340, 200, 300});
    auto* layout = group->AddComponent<VerticalLayoutGroup>();
    layout->SetPadding(c.Pad);
    layout->SetSpacing(c.Spacing);
    layout->SetChildAlignment(c.Align);
    layout->SetChildControlSize(AxesOf(c.ControlWidth, c.ControlHeight));
    layout->SetChildForceExpand(AxesOf(c.ExpandWidth, c.ExpandHeight));
    std::vector<Element*> active;
    for (float preferred : c.Preferred) {
        Element* child = group->AddChild("child");
        // The height of 10 is a decoy: the cases all let the group control height, so the
        // preferred height must replace it. The width survives only where ControlWidth is false.
        child->SetSizeDelta({c.FixedWidth, 10});
        // An inactive child still gets a real preferred height of 99, so counting it by mistake
        // would visibly push the later children down.
        child->AddComponent<LayoutElement>()->SetPreferredHeight(preferred < 0 ? 99 : preferred);
        if (preferred < 0) {
            child->SetActive(false);
        } else {
            active.push_back(child);
        }
    }
    Frame();
    // Guards the indexing below against a table row whose cells do not match its active children.
    ASSERT_EQ(active.size(), c.Expected.size());
    for (size_t i = 0; i < active.size(); ++i) {
        const Cell& e = c.Expected[i];
        SCOPED_TRACE(i);
        // Turns a top-down cell into a y-up rectangle; the group's top edge is at 640. Top 5 with
        // height 50 gives y = 640 − 5 − 50 = 585.
        ExpectRectNear(active[i]->WorldRect(), {e.Left, 640 - e.Top - e.Height, e.Width, e.Height});
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, VerticalLayoutTest, ::testing::ValuesIn(stackCases), [](const auto& info) {
    std::string name = info.param.Name;
    for (char& ch : name) {
        ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    }
    return name;
});

TEST_F(UiTest, HorizontalGroupHonoursPreferredWidthsAndChildOrder) {
    Element* row = Box("row", {0, 0, 300, 40});
    auto* layout = row->AddComponent<HorizontalLayoutGroup>();
    layout->SetPadding({5, 5, 0, 0});
    layout->SetSpacing(10);
    // Expansion is limited to height: children fill the row's 40 units, while spare width goes by
    // flexible width alone.
    layout->SetChildForceExpand(Axes::Height);
    Element* icon = row->AddChild("icon");
    icon->AddComponent<LayoutElement>()->SetPreferredWidth(40);
    Element* label = row->AddChild("label");
    auto* labelLayout = label->AddComponent<LayoutElement>();
    labelLayout->SetPreferredWidth(100);
    labelLayout->SetFlexibleWidth(1);
    Element* mark = row->AddChild("mark");
    mark->AddComponent<LayoutElement>()->SetPreferredWidth(30);
    Frame();
    // 300 − 10 padding − 20 spacing − 170 preferred = 100 spare units, all for the flexible label.
    ExpectRectNear(icon->WorldRect(), {5, 0, 40, 40});
    // The label gets 100 + 100 = 200 and starts at 5 + 40 + 10 = 55, so the mark starts at 55 +
    // 200 + 10 = 265.
    ExpectRectNear(label->WorldRect(), {55, 0, 200, 40});
    ExpectRectNear(mark->WorldRect(), {265, 0, 30, 40});

    // Sibling order is layout order: the mark takes 5 to 35, and the icon follows after the
    // spacing at 45.
    mark->SetAsFirstSibling();
    Frame();
    ExpectRectNear(mark->WorldRect(), {5, 0, 30, 40});
    ExpectRectNear(icon->WorldRect(), {45, 0, 40, 40});

    // Ignoring layout takes a child out; a too narrow row shrinks towards the minimum sizes.
    icon->GetComponent<LayoutElement>()->SetIgnoreLayout(true);
    // The mark sets no minimum and counts as 0. Halfway between minimum and preferred, the mark
    // gets 15 of 0 to 30 and the label 75 of 50 to 100.
    labelLayout->SetMinWidth(50);
    // Minimum total 10 + 50 + 10 + 0 = 70, preferred 150: a width of 110 lies halfway.
    row->SetWidth(110);
    Frame();
    EXPECT_NEAR(mark->Width(), 15, 0.01);
    EXPECT_NEAR(label->Width(), 75, 0.01);
    ExpectRectNear(label->WorldRect(), {5 + 15 + 10, 0, 75, 40});
}

TEST_F(UiTest, FitterSizesAGroupToItsContentAndFollowsChanges) {
    Element* list = Box("list", {0, 640, 200, 10});
    // With the pivot on the top edge a change of height moves only the bottom edge. The position
    // is set again afterwards because it places the pivot, which is now another corner.
    list->SetPivot({0, 1});
    list->SetAnchoredPosition({0, 640});
    auto* layout = list->AddComponent<VerticalLayoutGroup>();
    layout->SetPadding({0, 0, 8, 8});
    layout->SetSpacing(2);
    layout->SetChildForceExpand(Axes::Width);
    list->AddComponent<ContentSizeFitter>()->SetVerticalFit(FitMode::PreferredSize);
    std::vector<LayoutElement*> rows;
    for (int i = 0; i < 3; ++i) {
        rows.push_back(list->AddChild("row")->AddComponent<LayoutElement>());
        rows.back()->SetPreferredHeight(20);
    }
    Frame();
    EXPECT_NEAR(list->Height(), 8 + 20 * 3 + 2 * 2 + 8, 0.01);
    EXPECT_NEAR(list->WorldRect().YMax(), 640, 0.01); // the top stays at the pivot
    // The fitter's own resizing must settle within the frame; a layout left dirty here would be
    // laid out again on idle frames.
    EXPECT_FALSE(canvas.LayoutDirty());

    rows[1]->SetPreferredHeight(50);
    EXPECT_TRUE(canvas.LayoutDirty());
    Frame();
    EXPECT_NEAR(list->Height(), 8 + 90 + 4 + 8, 0.01);
    // The third row lies below the top padding, the first two rows and two gaps: 640 − 82 = 558.
    EXPECT_NEAR(rows[2]->GetElement().WorldRect().YMax(), 640 - 8 - 20 - 2 - 50 - 2, 0.01);

    // A forced pass lays out at once, without waiting for the frame.
    rows[0]->GetElement().SetActive(false);
    // Switching a row off also removes one gap: 8 + 20 + 50 + 2 + 8 = 88.
    LayoutRebuilder::ForceRebuildLayoutImmediate(*list);
    EXPECT_NEAR(list->Height(), 8 + 70 + 2 + 8, 0.01);
}

TEST_F(UiTest, TextReportsItsPreferredHeightFromTheFontsAndWrapsToItsWidth) {
    // The engine is set before any text is measured, and the expected heights below come from the
    // same fonts.
    canvas.SetTextEngine(&Fonts());
    Element* column = Box("column", {0, 0, 120, 600});
    auto* layout = column->AddComponent<VerticalLayoutGroup>();
    layout->SetChildForceExpand(Axes::Width);
    Element* shortText = column->AddChild("short");
    auto* one = shortText->AddComponent<Text>();
    one->SetText("Hall");
    Element* longText = column->AddChild("long");
    auto* many = longText->AddComponent<Text>();
    many->SetText("The great hall of the abbey was rebuilt after the fire of the old tower");
    Frame();
    float lineHeight = shortText->Height();
    EXPECT_GT(lineHeight, 10);
    EXPECT_NEAR(lineHeight, Fonts().PreferredHeight("Hall", one->Style(), 120), 0.01);
    EXPECT_NEAR(longText->Height(), Fonts().PreferredHeight(many->GetText(), many->Style(), 120), 0.01);
    // At least three lines are expected; the 5% slack allows for a wrapped block that is not an
    // exact multiple of a single line's height.
    EXPECT_GE(longText->Height(), 3 * lineHeight * 0.95f);
    EXPECT_NEAR(longText->WorldRect().YMax(), shortText->WorldRect().Y, 0.01);
    EXPECT_GT(one->PreferredWidth(), 10);
    // Being narrower than the column shows that "Hall" fits on one line, which is what lets its
    // height serve as the line height.
    EXPECT_LT(one->PreferredWidth(), 120);

    // Wider column: fewer lines. Bold rich text measures wider than plain.
    column->SetWidth(340);
    Frame();
    // The same limit from the other side: at 340 units the text must need fewer than three lines.
    EXPECT_LT(longText->Height(), 3 * lineHeight * 0.95f);
    float plain = one->PreferredWidth();
    one->SetText("<b>Hall</b>");
    // The new width is read without a frame in between, so the measurement must follow the text at
    // once. The tags are markup and select bold glyphs.
    EXPECT_GT(one->PreferredWidth(), plain);
}

} // namespace
} // namespace platform
