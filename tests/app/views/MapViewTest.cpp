/*
 * Drives the map half of the list view on a simulated device and checks which markers are active,
 * where they stand and what a tap on them leads to. OpenMap comes first in each test: it walks
 * from the home view through a category to the map and returns once the first plan's picture has
 * arrived. The tests then tap, zoom or edit a POI, and read the elements, the list controller's
 * selected level and the history. Positions are compared in the map content's own units, with the
 * origin at its centre.
 */
#include "app/views/MarkerPlacement.h"
#include "platform/ui/Image.h"
#include "platform/ui/PinchZoomScrollView.h"
#include "tests/app/views/BrowseFixture.h"

using testing_support::GuideDevice;

namespace views_testing {
namespace {

class MapView : public Browse {
protected:
    // The steps depend on each other, since each one taps in the view the previous one brought up.
    // The wait for the picture matters because the map takes its height from the plan, so marker
    // positions read earlier could still belong to another size.
    void OpenMap(int category = 10) {
        Open();
        Start();
        OpenCategory(category);
        ShowMap();
        WaitForPicture(*List().GetMapContentByLevel(0)->Child(0));
        device.Wait(0.1);
    }
    // Levels count from zero: Level(1) is the second map, the organ loft in category 10.
    const platform::Element& Level(int j) {
        return device.H().Get("Canvas/ListView/Map/Levels/Level" + std::to_string(j));
    }
    // Where a marker's tip stands on its level's map, in the map content's own units from its centre.
    static platform::Vec2 Tip(const platform::Element& marker) { return marker.LocalPosition(); }
};

TEST_F(MapView, TwoMapsBringTheLevelSwitcherWithTheirLabelsOneMapHidesIt) {
    OpenMap();
    ASSERT_TRUE(device.Shown("Canvas/ListView/Map/MapSwitcher"));
    EXPECT_EQ(device.Text("Canvas/ListView/Map/MapSwitcher/Level0"), "Ground floor");
    EXPECT_EQ(device.Text("Canvas/ListView/Map/MapSwitcher/Level1"), "Organ loft");
    // Elements that are switched off can still be fetched by path, so absence is checked through
    // ActiveSelf.
    EXPECT_FALSE(device.H().Get("Canvas/ListView/Map/MapSwitcher/Level2").ActiveSelf())
        << "no third map in this category";
    EXPECT_EQ(List().LoadedMapCount(), 2);

    Run(R"([{"tap": "Canvas/ListView/Map/MapSwitcher/Level1"}, {"wait": 0.5}])");
    EXPECT_EQ(List().selectedMapLevel, 1);
    EXPECT_TRUE(device.Shown("Canvas/ListView/Map/Levels/Level1"));
    EXPECT_FALSE(Level(0).ActiveSelf());
    // The switcher dims the label that is not chosen to half alpha and leaves it in place.
    EXPECT_NEAR(device.H().State("Canvas/ListView/Map/MapSwitcher/Level0").Alpha, 0.5, 1e-3);

    // A second category in the same run shows that the switcher is worked out anew for each
    // category and does not keep its earlier state.
    Back();
    Start();
    OpenCategory(12);
    EXPECT_EQ(List().LoadedMapCount(), 1);
    EXPECT_FALSE(device.H().Get("Canvas/ListView/Map/MapSwitcher").ActiveSelf());
}

TEST_F(MapView, MarkersOfTheCategoryChildrenByTheirParentsMapAndNoneOfOtherCategories) {
    OpenMap();
    for (int id : {100, 110, 130}) {
        ASSERT_NE(Marker(id), nullptr) << id;
        EXPECT_TRUE(Marker(id)->ActiveSelf()) << id;
    }
    EXPECT_TRUE(Marker(120)->ActiveSelf()) << "on the second level";
    // A marker belongs to a level by its parent element, so the parent is checked as well as the
    // active flag.
    EXPECT_EQ(Marker(120)->Parent(), List().GetMapContentByLevel(1));
    // The nave's children wait for their container to unfold; the organ loft's stand on their map.
    EXPECT_FALSE(Marker(101)->ActiveSelf());
    EXPECT_TRUE(Marker(111)->ActiveSelf());
    EXPECT_EQ(Marker(111)->Parent(), List().GetMapContentByLevel(1));
    EXPECT_EQ(Linked(POI(130)->Childrens->front()->MapObject), nullptr) << "a group shows one marker";
    // The label is read as the marker's third child, so a change in the order of a marker's
    // children breaks these two checks.
    EXPECT_EQ(GuideDevice::TextOf(*Marker(100)->Child(2)), "01");
    EXPECT_EQ(GuideDevice::TextOf(*Marker(110)->Child(2)), "S1");
    device.Shot("map_church");

    Back();
    Start();
    OpenCategory(12);
    // The markers of category 10 still exist here and are dereferenced without a check: changing
    // the category switches them off and does not destroy them.
    EXPECT_FALSE(Marker(100)->ActiveSelf());
    EXPECT_FALSE(Marker(111)->ActiveSelf());
    EXPECT_TRUE(Marker(300)->ActiveSelf());
}

TEST_F(MapView, MarkersStandOnTheirPointsOfThePlanThatArrived) {
    OpenMap();
    const platform::Element* content = List().GetMapContentByLevel(0);
    const auto& plan = content->Child(0)->GetComponent<platform::Image>()->GetPicture();
    ASSERT_TRUE(plan);
    // The map is 800 units wide and its height follows the picture's proportions: a plan of 1000
    // by 500 pixels gives 800 * 500 / 1000 = 400 units.
    const platform::Vec2 map{800,
                             800.f * static_cast<float>(plan->Height()) / static_cast<float>(plan->Width())};
    EXPECT_NEAR(content->Height(), map.Y, 0.01) << "sized to the plan, not to the map shown before it";
    const auto nave = POI(100);
    const float m = Marker(100)->Width();
    // The marker's width enters both terms: the placement puts the marker down by its size, and
    // the offset leads from there to the tip.
    const platform::Vec2 expected =
        guide::MarkerLocalPosition(map, nave->CoordX, nave->CoordY, m) + guide::MarkerPointOffset(m);
    EXPECT_NEAR(Tip(*Marker(100)).X, expected.X, 0.01);
    EXPECT_NEAR(Tip(*Marker(100)).Y, expected.Y, 0.01);
    // The same point without the helpers. Coordinates are percentages from the left edge while the
    // origin is the centre: a CoordX of 25 gives 800 * 25 / 100 - 400 = -200.
    EXPECT_NEAR(Tip(*Marker(100)).X, map.X * nave->CoordX / 100 - map.X / 2, 0.01) << "the tip is the point";

    // A child without coordinates of its own keeps its place.
    auto altar = POI(101);
    const platform::Vec2 before = Tip(*Marker(101));
    // The POI is edited through its shared pointer, so the fixer reads the new value. CoordY is
    // left alone, which shows that a single missing coordinate is enough to leave a child where it
    // was.
    altar->CoordX = -1;
    List().POIPositionsFixer();
    EXPECT_EQ(Tip(*Marker(101)).X, before.X);
    EXPECT_EQ(Tip(*Marker(101)).Y, before.Y);
    // A top-level POI with one coordinate is still placed.
    nave->CoordX = -1;
    List().POIPositionsFixer();
    // The -1 is used as an ordinary percentage here: 800 * -1 / 100 - 400 = -408, just outside the
    // left edge.
    EXPECT_NEAR(Tip(*Marker(100)).X, map.X * -1 / 100 - map.X / 2, 0.01);
}

TEST_F(MapView, PinchZoomKeepsTheMarkersSizeAndTheirTips) {
    OpenMap();
    platform::Element* marker = Marker(110);
    // The marker hangs under the content that is zoomed, so its width on screen would double with
    // it unless it is scaled back.
    const float width = marker->WorldRect().Width;
    auto* zoom = List().LevelZoom(0);
    ASSERT_NE(zoom, nullptr);
    // Taken before the zoom, because the content's conversion to world units changes with it.
    const platform::Vec2 point = List().GetMapContentByLevel(0)->LocalToWorld(Tip(*marker));
    zoom->ZoomBy(2, point);
    device.H().RunFrames(2);
    EXPECT_NEAR(marker->WorldRect().Width, width, 0.05);
    EXPECT_NEAR(marker->WorldPosition().X, point.X, 0.05) << "zoomed about its own tip";
    // ZoomBy multiplies the current zoom. The map opens at MinZoom, so a factor of 2 must end at
    // twice that value.
    EXPECT_NEAR(zoom->Zoom(), 2 * zoom->MinZoom, 1e-3);
}

TEST_F(MapView, MarkerTapsChangeTheLevelOpenThePageOrUnfoldTheContainer) {
    OpenMap();
    TapOn(*Marker(110));
    device.Wait(0.5);
    EXPECT_EQ(List().selectedMapLevel, 1) << "the stairs lead to the organ loft";
    TapOn(*Marker(120));
    device.Wait(0.5);
    EXPECT_EQ(List().selectedMapLevel, 0) << "and back";

    // Marker 100 stands on level 0, so this tap relies on the second stairs having led back there.
    TapOn(*Marker(100));
    device.Wait(0.8);
    EXPECT_NEAR(Alpha(*Marker(100)), 0, 1e-3) << "the container makes way for its children";
    for (int child : {101, 102, 103, 104}) {
        EXPECT_TRUE(Marker(child)->ActiveSelf());
        EXPECT_NEAR(Alpha(*Marker(child)), 1, 1e-3);
    }
    // A marker outside the tapped container that has no container of its own is dimmed to half,
    // while children of another container are switched off altogether.
    EXPECT_NEAR(Alpha(*Marker(130)), 0.5, 1e-3);
    EXPECT_FALSE(Marker(111)->ActiveSelf()) << "other containers' children go";
    device.Shot("map_unfolded");

    TapOn(*Marker(101));
    device.Wait(2);
    ASSERT_TRUE(device.Shown("Canvas/DetailsView"));
    EXPECT_EQ(device.Text("Canvas/DetailsView/Content/Scroll/Page/Header/Name"), "High altar");
    EXPECT_EQ(Stack().get(1).name, "DETAILS");
    Back();
    EXPECT_TRUE(device.Shown("Canvas/ListView/Map"));
}

TEST_F(MapView, TheDetailsMapButtonShowsTheLevelChosenBeforeAndAddsAMapEntry) {
    OpenMap();
    // The level is chosen first and the list brought back after it, so that a row can be tapped
    // while level 1 is the one remembered.
    Run(R"([{"tap": "Canvas/ListView/Map/MapSwitcher/Level1"}, {"wait": 0.5}, {"tap": "Canvas/ListView/Switcher/List"},
            {"wait": 1}])");
    TapOn(*Row(101));
    device.Wait(2);
    ASSERT_TRUE(device.Shown("Canvas/DetailsView"));
    // Called on the controller directly, while the details page is still showing.
    List().ShowMap(false, false);
    device.Wait(1);
    EXPECT_TRUE(device.Shown("Canvas/ListView/Map/Levels/Level1"));
    EXPECT_FALSE(device.H().Get("Canvas/DetailsView").ActiveSelf());
    // Unlike the switcher between list and map, this way in puts an entry of its own on the
    // history, and the entry carries the category.
    EXPECT_EQ(Stack().get(1).name, "MAP");
    EXPECT_EQ(Stack().get(1).categoryId, 10);
    EXPECT_FALSE(Stack().isLocked());
}

} // namespace
} // namespace views_testing
