/*
 * Checks the list half of the browse view: which POIs of a category get a row, how the rows look
 * in each edition, and how the list is left and reached again through pages, the menu and game
 * scenes. OpenChurch brings up the list of category 10; the tests then compare the listed ids, tap
 * rows and read the newest history entry. Rows outlive a change of category and are switched on or
 * off, so existing and being listed are different things here. Long lists grow over several
 * frames, which the last test measures.
 */
#include "app/data/RecordModule.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "tests/app/views/BrowseFixture.h"

using testing_support::GuideDevice;

namespace views_testing {
namespace {

class POIList : public Browse {
protected:
    // The edition is opened first because the row template and the POIs both come with it.
    void OpenChurch(const char* edition = Velmorin) {
        Open(edition);
        Start();
        OpenCategory(10);
    }
    // A row's background is its first child, and its colour is returned as a copy.
    static platform::Color Background(const platform::Element& row) {
        return row.Child(0)->GetComponent<platform::Image>()->GetColor();
    }
};

TEST_F(POIList, ContainersListTheirChildrenGroupsListThemselvesAndCodesGetTheirZero) {
    OpenChurch();
    // 100 and 110 are containers (their children are listed), 120 only leads to another map and
    // 130 groups its children on one page.
    EXPECT_EQ(ListedIds(), (std::vector<int>{101, 102, 103, 104, 111, 112, 130}));
    ASSERT_NE(POI(130), nullptr);
    ASSERT_TRUE(POI(130)->HasChildren());
    EXPECT_EQ(Linked(POI(130)->Childrens->front()->ListObject), nullptr) << "a group's children get no rows";
    EXPECT_EQ(Row(120), nullptr);
    // Children are read by position: in this template the title is the fourth child and the code
    // the fifth.
    EXPECT_EQ(GuideDevice::TextOf(*Row(112)->Child(4)), "07");
    EXPECT_EQ(GuideDevice::TextOf(*Row(130)->Child(4)), "08");
    EXPECT_EQ(GuideDevice::TextOf(*Row(111)->Child(3)), "Organ");
    // Backgrounds alternate by the position among every listed POI.
    EXPECT_NE(Background(*Row(101)), platform::Color::White());
    EXPECT_EQ(Background(*Row(102)), platform::Color::White());
    EXPECT_NE(Background(*Row(103)), platform::Color::White());
    EXPECT_EQ(Stack().get(1).name, "LIST");
    EXPECT_EQ(Stack().get(1).categoryId, 10);
    // Thumbnails are decoded at the size they are shown, not at the picture's own.
    const platform::Element& frame = *Row(101)->Child(1);
    WaitForPicture(*frame.Child(0));
    const auto& thumbnail = frame.Child(0)->GetComponent<platform::Image>()->GetPicture();
    ASSERT_TRUE(thumbnail);
    // The frame's width is in canvas units, and the scale turns it into pixels: 40 units at a
    // scale of 3 are 120 pixels, so a thumbnail may measure up to 120 * 1.5 + 1 = 181. The margin
    // leaves room for a decoder that cannot hit the exact size.
    const float pixels = frame.WorldRect().Width * frame.GetCanvas()->Scale();
    EXPECT_LE(thumbnail->Width(), pixels * 1.5f + 1);
    EXPECT_LE(thumbnail->Height(), pixels * 1.5f + 1);
    device.Shot("list_church");
}

TEST_F(POIList, AnotherCategoryReusesTheRowsAndShowsOnlyItsOwn) {
    OpenChurch();
    // The pointer is held across the change of category and used afterwards, which works only as
    // long as rows are kept.
    platform::Element* altar = Row(101);
    Back();
    Start();
    OpenCategory(12);
    EXPECT_EQ(ListedIds(), (std::vector<int>{301, 302, 303, 304}));
    EXPECT_EQ(Row(101), altar) << "made once, switched off";
    EXPECT_FALSE(altar->ActiveSelf());
    // The position that sets the background counts the rows of every category.
    EXPECT_NE(Background(*Row(301)), Background(*Row(302)));
}

TEST_F(POIList, SquareRowsCarryTheSecondTitleAndTheirMarksFollowTheDatabase) {
    OpenChurch(Abbey);
    ASSERT_EQ(Shell().POIViewTemplate, "POIViewSquareImageWithSecondaryTitle");
    platform::Element* portal = Row(101);
    ASSERT_NE(portal, nullptr);
    // The second title is the last child of the row in this template.
    EXPECT_EQ(GuideDevice::TextOf(*portal->Child(portal->ChildCount() - 1)), POI(101)->Alt);
    // The mark is faint at 0.3 until the POI has been watched and full after that.
    EXPECT_NEAR(Alpha(*portal->Child(5)), 0.3f, 1e-3);
    EXPECT_FALSE(portal->Child(6)->ActiveSelf()) << "favourites are off";
    // The database is changed first and the list then told to refresh; the mark is read from the
    // same row element, so the row is updated in place.
    Shell().DB->WatchedHandler(guide::RecordModule::POI, 101, "portal", {});
    List().UpdatePOIList();
    EXPECT_NEAR(Alpha(*portal->Child(5)), 1, 1e-3);
}

TEST_F(POIList, TheAudioGuideEndRowIsEmptyAndAnswersNoTap) {
    OpenChurch(Abbey);
    const auto& content = device.H().Get("Canvas/ListView/POIs/Content");
    platform::Element* last = content.Child(content.ChildCount() - 1);
    ASSERT_TRUE(last->ActiveSelf());
    EXPECT_EQ(last->GetComponent<guide::POIDataHolder>(), nullptr);
    // Starts at 1 because child 0, the background, is not part of this check.
    for (size_t i = 1; i < last->ChildCount(); ++i) {
        EXPECT_FALSE(last->Child(i)->ActiveSelf());
    }
    device.H().RunFrames(2);
    // The row lies at the end of the list, so the content is dragged up by 240 units to bring it
    // under the finger. Without this the tap could miss it, and the test would pass for the wrong
    // reason.
    Run(R"([{"drag": [[180, 300], [180, 60], 0.3]}, {"wait": 1.5}])");
    TapOn(*last);
    device.Wait(1);
    EXPECT_FALSE(device.H().Get("Canvas/DetailsView").ActiveSelf());
    EXPECT_EQ(Stack().get(1).name, "LIST");
}

TEST_F(POIList, ARowOpensThePageOfItsPOIAndBackReturnsToTheList) {
    OpenChurch();
    TapOn(*Row(102));
    device.Wait(2);
    ASSERT_TRUE(device.Shown("Canvas/DetailsView"));
    EXPECT_EQ(device.Text("Canvas/DetailsView/Content/Scroll/Page/Header/Name"), "Pulpit");
    // rfind with a start of 0 tests for a prefix, so text may follow the number.
    EXPECT_EQ(device.Text("Canvas/DetailsView/Content/Scroll/Page/Header/Number").rfind("03", 0), 0u);
    EXPECT_EQ(Stack().get(1).name, "DETAILS");
    EXPECT_EQ(Stack().get(1).id, 102);
    EXPECT_EQ(List().POIListObject.Get(), Row(102));
    EXPECT_EQ(device.Text("Canvas/UIHeader/Bar/Back"), "Points");
    Back();
    EXPECT_TRUE(device.Shown("Canvas/ListView/POIs"));
    EXPECT_FALSE(device.H().Get("Canvas/DetailsView").ActiveSelf());
    EXPECT_EQ(Stack().get(1).name, "LIST");
    // 0 stands for no POI selected, so the way back has to clear the selection.
    EXPECT_EQ(Shell().SelectedPOI, 0);
}

TEST_F(POIList, TheMapChosenLastComesBackThroughTheStack) {
    OpenChurch();
    ShowMap();
    EXPECT_TRUE(List().mapViewIsSelected);
    EXPECT_EQ(Stack().get(1).name, "LIST") << "the switcher adds no entry";
    TapOn(*Marker(130));
    device.Wait(2);
    ASSERT_TRUE(device.Shown("Canvas/DetailsView"));
    // The entry below the page is still LIST; the map comes back because the controller remembers
    // that it was chosen.
    Back();
    EXPECT_TRUE(device.Shown("Canvas/ListView/Map"));
    EXPECT_FALSE(device.H().Get("Canvas/ListView/POIs").ActiveSelf());
    EXPECT_NEAR(device.H().State("Canvas/ListView/Switcher/Map").Alpha, 1, 1e-3);
    EXPECT_FALSE(Stack().isLocked());
}

TEST_F(POIList, TheMenusListEntryRestoresTheListAndTheRestorePushesNothing) {
    OpenChurch();
    const int before = Stack().count();
    Run(R"([{"tap": "Canvas/UIHeader/Bar/Menu"}, {"wait": 0.5}, {"tap": "Canvas/UIMenu/Panel/List"}])");
    // The menu entry rebuilds the view in restore mode, so both the end of the restore and the
    // unlock are awaited before the entries are counted.
    device.RunUntil([&] { return !Stack().isInRestoreMode() && !Stack().isLocked(); });
    device.Wait(1);
    EXPECT_TRUE(device.Shown("Canvas/ListView/POIs"));
    // The menu's own entry, and nothing from the list rebuilt in restore mode.
    ASSERT_EQ(Stack().count(), before + 1);
    EXPECT_EQ(Stack().get(1).name, "LIST");
    EXPECT_FALSE(ListedIds().empty());
}

TEST_F(POIList, ASingleProjectsStartGoesStraightToItsList) {
    Open(Jubilee);
    // The wait is cut to 0.8 s on purpose, to catch the list while it is still coming in.
    Run(R"([{"tap": "Canvas/HomeView/Start"}, {"wait": 0.8}])");
    // No wait for a category view: the list is already fading in.
    EXPECT_GT(device.H().State("Canvas/ListView/POIs").Alpha, 0);
    device.Wait(1);
    EXPECT_TRUE(device.Shown("Canvas/ListView/POIs"));
    EXPECT_FALSE(device.H().Get("Canvas/CategoryView").ActiveSelf());
    EXPECT_EQ(ListedIds().front(), 410) << "the group POI is listed itself";
}

} // namespace
} // namespace views_testing

namespace views_testing {
namespace {

TEST_F(POIList, AGamesMenuOffersTheListAndTheMap) {
    OpenChurch();
    // The entry is pushed by hand before the scene is loaded, in place of opening the game from a
    // page.
    Stack().set("SCENEACTION", "game_velmorin_maze");
    device.H().LoadScene("game_velmorin_maze");
    device.Wait(1);
    ASSERT_EQ(device.H().Scenes().ActiveScene(), "game_velmorin_maze");
    Run(R"([{"tap": "Canvas/UIHeader/Bar/Menu"}, {"wait": 0.5}])");
    EXPECT_TRUE(device.H().Get("Canvas/UIMenu/Panel/List").ActiveSelf());
    EXPECT_TRUE(device.H().Get("Canvas/UIMenu/Panel/Map").ActiveSelf());
}

TEST_F(POIList, TheMenusMapEntryReloadsTheSceneOnTheMap) {
    OpenChurch();
    Run(R"([{"tap": "Canvas/UIHeader/Bar/Menu"}, {"wait": 0.5}, {"tap": "Canvas/UIMenu/Panel/Map"}])");
    device.RunUntil([&] { return !Stack().isInRestoreMode() && !Stack().isLocked(); });
    device.Wait(1);
    EXPECT_TRUE(device.Shown("Canvas/ListView/Map"));
    EXPECT_FALSE(device.H().State("Canvas/ListView/POIs").Alpha > 0);
    // The menu records the map as an entry of its own, whereas the switcher leaves LIST on top.
    EXPECT_EQ(Stack().get(1).name, "MAP");
}

TEST_F(POIList, ALongListIsMadeOverSeveralFramesInListOrderWithTheEndRowLast) {
    Open(Abbey);
    Start();
    // A copy, so the template stays unchanged while the list it came from grows.
    const guide::POIDataRow model = *POI(101);
    std::vector<int> added;
    for (int i = 0; i < 600; ++i) {
        auto poi = std::make_shared<guide::POIDataRow>();
        // Only the POIFields part is assigned, so whatever POIDataRow adds to it starts out fresh
        // in each new row.
        static_cast<guide::POIFields&>(*poi) = model;
        poi->Id = 50000 + i;
        poi->Category = 10;
        // The new POIs have no children and are marked as grouped. A group gets a row of its own,
        // as 130 does in the first test, so each of them must be listed.
        poi->GroupChilds = 1;
        poi->Childrens = {};
        Shell().POIs->push_back(poi);
        added.push_back(poi->Id);
    }
    // Opened through the controller after the POIs were added, so that they are part of the list
    // and exactly one frame can be run before the first count.
    Categories().OpenCategory(10);
    device.H().RunFrames(1);
    const size_t first = ListedIds().size();
    // The category lists 4 rows of its own, and 600 more make 604.
    EXPECT_LT(first, 604u) << "not every row in the tap's frame";
    device.Wait(2);
    const std::vector<int> ids = ListedIds();
    ASSERT_EQ(ids.size(), 604u);
    // The new POIs were appended to the shell's list, so their rows must be the last 600 and in
    // the order they were added, however the work was split over frames.
    EXPECT_EQ(std::vector<int>(ids.end() - 600, ids.end()), added) << "in list order";
    const auto& content = device.H().Get("Canvas/ListView/POIs/Content");
    platform::Element* last = content.Child(content.ChildCount() - 1);
    EXPECT_TRUE(last->ActiveSelf());
    EXPECT_EQ(last->GetComponent<guide::POIDataHolder>(), nullptr) << "the audio guide's end row comes last";
}

} // namespace
} // namespace views_testing
