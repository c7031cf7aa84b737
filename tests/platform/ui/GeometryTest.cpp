/*
 * Checks how anchors, pivot, position, size and scale combine into a rectangle on the canvas, and
 * that conversions and setters work back through the same rules. A table of placements drives one
 * parameterised test, which compares the element's own rectangle with what hit testing and the
 * draw list make of it. The remaining tests cover parents that are scaled, resized, given another
 * pivot or exchanged, where a stored offset and the resulting world position differ.
 */
#include "UiFixture.h"

#include "platform/ui/Image.h"

#include <cctype>
#include <variant>

namespace platform {
namespace {

struct Placement {
    const char* Name;
    // Anchors are fractions of the parent, and the size is the anchor span times the parent's size
    // plus SizeDelta. Stretched with margins: 360 − 20 = 340 wide and 640 − 40 = 600 high.
    Vec2 AnchorMin, AnchorMax, Pivot, AnchoredPosition, SizeDelta, Scale;
    // Bottom-left corner and extent after scaling about the pivot. Scaled about its centre: the
    // pivot lies at (180 + 10, 320), and 10 units times 3 gives 30, so the corner is (190 − 15,
    // 320 − 15) = (175, 305).
    Rect World;
    // The size before scale, so the scaled rows keep 10 × 10 here while World grows.
    Vec2 Size;
};

class GeometryTest : public UiTest, public ::testing::WithParamInterface<Placement> {};

// The canvas root spans 360 × 640 units with its pivot in the middle; y points up.
const Placement placements[] = {
    {"centred",
     {.5f, .5f},
     {.5f, .5f},
     {.5f, .5f},
     {0, 0},
     {100, 50},
     {1, 1},
     {130, 295, 100, 50},
     {100, 50}},
    {"top left corner", {0, 1}, {0, 1}, {0, 1}, {10, -20}, {100, 50}, {1, 1}, {10, 570, 100, 50}, {100, 50}},
    {"stretched with margins",
     {0, 0},
     {1, 1},
     {.5f, .5f},
     {0, 0},
     {-20, -40},
     {1, 1},
     {10, 20, 340, 600},
     {340, 600}},
    {"bottom right corner", {1, 0}, {1, 0}, {1, 0}, {-5, 5}, {50, 50}, {1, 1}, {305, 5, 50, 50}, {50, 50}},
    {"top bar", {0, 1}, {1, 1}, {.5f, 1}, {0, 0}, {0, 60}, {1, 1}, {0, 580, 360, 60}, {360, 60}},
    {"scaled about its corner",
     {.5f, .5f},
     {.5f, .5f},
     {0, 0},
     {0, 0},
     {10, 10},
     {2, 2},
     {180, 320, 20, 20},
     {10, 10}},
    {"scaled about its centre",
     {.5f, .5f},
     {.5f, .5f},
     {.5f, .5f},
     {10, 0},
     {10, 10},
     {3, 3},
     {175, 305, 30, 30},
     {10, 10}},
    {"pivot shifts the rectangle",
     {.5f, .5f},
     {.5f, .5f},
     {1, 1},
     {0, 0},
     {40, 20},
     {1, 1},
     {140, 300, 40, 20},
     {40, 20}},
};

TEST_P(GeometryTest, PlacesTheRectangleInCanvasUnitsWithYUp) {
    const Placement& p = GetParam();
    Element* e = canvas.Root().AddChild("e");
    e->SetAnchors(p.AnchorMin, p.AnchorMax);
    e->SetPivot(p.Pivot);
    e->SetAnchoredPosition(p.AnchoredPosition);
    e->SetSizeDelta(p.SizeDelta);
    e->SetScale(p.Scale);
    ExpectRectNear(e->WorldRect(), p.World);
    EXPECT_EQ(e->Size(), p.Size);
    // Hit testing and drawing place elements with their own walk of the tree; it must agree.
    e->AddComponent<Image>();
    // Comparing the whole list also shows that the root is not reported as a hit.
    EXPECT_EQ(canvas.HitTest(p.World.Center()), std::vector<Element*>{e});
    // Half a unit beyond the left edge, then beyond the top edge, must miss, which pins the hit
    // area to the rectangle's borders.
    EXPECT_TRUE(canvas.HitTest({p.World.X - 0.5f, p.World.Center().Y}).empty());
    EXPECT_TRUE(canvas.HitTest({p.World.Center().X, p.World.YMax() + 0.5f}).empty());
    canvas.BuildDrawList();
    ASSERT_EQ(canvas.GetDrawList().Commands().size(), 1u);
    // An Image without a picture is drawn as a plain rectangle; std::get throws if the command is
    // of another kind.
    auto& rect = std::get<DrawRectCommand>(canvas.GetDrawList().Commands()[0]).Rect;
    EXPECT_NEAR(rect.X, p.World.X, 0.01);
    EXPECT_NEAR(rect.Y, 640 - p.World.YMax(), 0.01); // pixels count down from the top
    EXPECT_NEAR(rect.Width, p.World.Width, 0.01);
}

INSTANTIATE_TEST_SUITE_P(Placements, GeometryTest, ::testing::ValuesIn(placements), [](const auto& info) {
    std::string name = info.param.Name;
    for (char& c : name) {
        // GoogleTest accepts only letters, digits and underscores in these names, so "top left
        // corner" becomes "top_left_corner"; rows must still differ after the replacement. The
        // cast is needed because isalnum is undefined for negative char values.
        c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    }
    return name;
});

TEST_F(UiTest, LocalPositionIsRelativeToTheParentsPivot) {
    // A map of 800 × 600 centred in a viewport; a marker placed relative to the map's centre.
    Element* map = canvas.Root().AddChild("map");
    map->SetSizeDelta({800, 600});
    Element* marker = map->AddChild("marker");
    marker->SetSizeDelta({40, 40});
    marker->SetLocalPosition({-10, -35});
    EXPECT_EQ(marker->LocalPosition(), Vec2(-10, -35));
    EXPECT_EQ(marker->WorldPosition(), Vec2(180 - 10, 320 - 35));
    // The same when the map's pivot is off-centre: local positions follow the pivot.
    map->SetPivot({0, 1});
    // The marker is anchored to the map's middle, which now lies at (400, −300) from the map's
    // pivot. A local position of (100, −100) is therefore (−300, 200) from the anchor, so the two
    // offsets are no longer the same number.
    marker->SetLocalPosition({100, -100});
    EXPECT_EQ(marker->WorldPosition(), map->WorldPosition() + Vec2(100, -100));
}

TEST_F(UiTest, WorldAndLocalConversionsFollowScaleDownTheTree) {
    Element* outer = Box("outer", {100, 100, 100, 100});
    outer->SetScale({2, 2});
    Element* inner = outer->AddChild("inner");
    inner->SetSizeDelta({10, 10});
    inner->SetAnchoredPosition({5, 0}); // from the centre of outer (anchors at its middle)
    // outer's pivot is its bottom-left corner at (100, 100); its centre is 50 units further in
    // own units, 100 in canvas units.
    EXPECT_EQ(inner->WorldPosition(), Vec2(100 + 2 * (50 + 5), 100 + 2 * 50));
    EXPECT_EQ(inner->WorldScale(), Vec2(2, 2));
    // The scale of 2 makes the 10-unit square 20 wide around its pivot at (210, 200), so its
    // corner is 10 units back on both axes.
    ExpectRectNear(inner->WorldRect(), {100 + 110 - 10, 200 - 10, 20, 20});
    // The way back divides by the scale: (150, 150) is 50 canvas units from outer's pivot, which
    // is 25 of outer's own units.
    inner->SetWorldPosition({150, 150});
    EXPECT_EQ(inner->WorldPosition(), Vec2(150, 150));
    EXPECT_EQ(outer->WorldToLocal(outer->LocalToWorld({7, -3})), Vec2(7, -3));
}

TEST_F(UiTest, SetSizeKeepsStretchedAnchorsAndParentResizesStretchedChildren) {
    Element* panel = Box("panel", {0, 0, 200, 100});
    Element* fill = panel->AddChild("fill");
    fill->SetAnchors({0, 0}, {1, 1});
    fill->SetSizeDelta({-10, -10});
    EXPECT_EQ(fill->Size(), Vec2(190, 90));
    // With stretched anchors the setter stores the difference to the parent: 150 − 200 and 50 −
    // 100 both give −50. That difference is what stays when the panel grows, so the fill becomes
    // 300 − 50 by 200 − 50.
    fill->SetSize({150, 50});
    EXPECT_EQ(fill->SizeDelta(), Vec2(-50, -50));
    panel->SetSize({300, 200});
    EXPECT_EQ(fill->Size(), Vec2(250, 150));
}

TEST_F(UiTest, ReparentingKeepsWorldPlacementWhenAsked) {
    Element* a = Box("a", {10, 10, 100, 100});
    Element* b = Box("b", {200, 300, 100, 100});
    b->SetScale({2, 2});
    Element* child = Box(*a, "child", {20, 20, 10, 10});
    // The child's corner is at (30, 30) on the canvas. Under b, which doubles its children,
    // keeping this 10 × 10 rectangle takes more than a new position.
    Rect before = child->WorldRect();
    child->SetParent(b, WorldPositionStays::Yes);
    EXPECT_EQ(child->Parent(), b);
    ExpectRectNear(child->WorldRect(), before);
    Element* other = Box(*a, "other", {20, 20, 10, 10});
    // Without the request the anchored position is kept as it is, now counted from b, so the
    // element moves and its width becomes 10 × 2.
    other->SetParent(b, WorldPositionStays::No);
    EXPECT_EQ(other->AnchoredPosition(), Vec2(20, 20));
    EXPECT_EQ(other->WorldRect().Width, 20); // b's scale applies
}

} // namespace
} // namespace platform
