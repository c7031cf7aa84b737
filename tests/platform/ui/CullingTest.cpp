#include "UiFixture.h"

#include "platform/gfx/SoftwareRenderer.h"
#include "platform/ui/Image.h"

#include <algorithm>
#include <variant>

namespace platform {
namespace {

// Draw and hit walks pass by subtrees whose bounds miss the visible area or the pointer. What
// they pass by must be exactly what would not have been drawn or hit: a descendant that sticks
// out of its parent still counts, and a move anywhere below is seen at the next frame.
class CullingTest : public UiTest {
protected:
    SoftwareRenderer renderer{360, 640};

    void SetUp() override {
        canvas.SetRenderer(&renderer);
        canvas.SetTextEngine(&Fonts());
    }

    Image* Painted(Element& parent, const std::string& name, Rect rect, Color colour) {
        auto* image = Box(parent, name, rect)->AddComponent<Image>();
        image->SetColor(colour);
        return image;
    }

    // The colours of the rectangles in the draw list.
    std::vector<Color> Drawn() {
        Frame();
        std::vector<Color> colours;
        for (const DrawCommand& command : canvas.GetDrawList().Commands()) {
            if (const auto* rect = std::get_if<DrawRectCommand>(&command)) {
                colours.push_back(rect->Fill);
            }
        }
        return colours;
    }
    bool IsDrawn(Color colour) {
        auto colours = Drawn();
        return std::find(colours.begin(), colours.end(), colour) != colours.end();
    }
    Element* Hit(Vec2 point) { return canvas.HitTestTop(point); }
};

const Color Red{1, 0, 0, 1}, Green{0, 1, 0, 1}, Blue{0, 0, 1, 1}, Grey{0.5f, 0.5f, 0.5f, 1};

TEST_F(CullingTest, DescendantsOutsideTheirParentStillDrawAndHit) {
    // A small holder far from its child, which is on screen: the holder's own rectangle is off
    // screen, its subtree is not.
    Element* holder = Box("holder", {-500, -500, 10, 10});
    Image* child = Painted(*holder, "child", {600, 600, 40, 40}, Green);
    EXPECT_TRUE(IsDrawn(Green));
    EXPECT_EQ(Hit({120, 120}), &child->GetElement());

    // Moving the holder, or only the grandchild's own holder, is seen at the next frame.
    holder->SetAnchoredPosition({-2000, -2000});
    EXPECT_FALSE(IsDrawn(Green));
    EXPECT_EQ(Hit({120, 120}), nullptr);
    child->GetElement().SetAnchoredPosition({2100, 2100});
    EXPECT_TRUE(IsDrawn(Green));
    EXPECT_EQ(Hit({110, 110}), &child->GetElement());
    child->GetElement().SetSizeDelta({1, 1});
    EXPECT_EQ(Hit({130, 130}), nullptr) << "a shrunk rectangle is hit only where it still is";
}

TEST_F(CullingTest, ScrolledAwayRowsAreNeitherDrawnNorHitAndComeBackWhenScrolledIn) {
    Element* view = Box("view", {0, 100, 360, 200});
    view->SetClipping(Clipping::Children);
    Element* content = Box(*view, "content", {0, 0, 360, 200});
    std::vector<Image*> rows;
    const Color colours[] = {Red, Green, Blue, Grey};
    for (int i = 0; i < 4; ++i) {
        rows.push_back(
            Painted(*content, "row" + std::to_string(i), {0, float(-i * 200), 360, 200}, colours[i]));
    }
    EXPECT_EQ(Drawn(), (std::vector<Color>{Red})) << "only the row in the view";
    EXPECT_EQ(Hit({50, 150}), &rows[0]->GetElement());
    EXPECT_EQ(Hit({50, 50}), nullptr) << "rows below the view are clipped away";

    content->SetAnchoredPosition({0, 400}); // the third row in the view
    EXPECT_EQ(Drawn(), (std::vector<Color>{Blue}));
    EXPECT_EQ(Hit({50, 150}), &rows[2]->GetElement());

    // A row that is switched off, or added, changes what the content covers.
    rows[2]->GetElement().SetActive(false);
    EXPECT_TRUE(Drawn().empty());
    EXPECT_EQ(Hit({50, 150}), nullptr);
    Painted(*content, "late", {0, -400, 360, 200}, Grey);
    EXPECT_EQ(Drawn(), (std::vector<Color>{Grey}));
    rows[2]->GetElement().SetActive(true);
    EXPECT_EQ(Drawn(), (std::vector<Color>{Blue, Grey}));
}

} // namespace
} // namespace platform
