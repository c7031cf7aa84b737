/*
 * Checks the category screen of the default edition: which groups and categories it offers, how a
 * change of group fades in, how visits are marked, and how opening and closing a category is
 * recorded. The fixture has already started the guide and left the home view when a test body
 * begins. Tests act through scripted taps and drags or directly on the controllers, then compare
 * the element tree with the sliders, the history and the local database. Many checks depend on the
 * waits before them, because the screen changes over time.
 */
#include "app/data/RecordModule.h"
#include "tests/app/views/BrowseFixture.h"

using testing_support::GuideDevice;

namespace views_testing {
namespace {

class CategoryView : public Browse {
protected:
    // The device belongs to the base class and so already exists here. Start ends with a wait of
    // 1.5 seconds, which brings the category view up before the test body runs.
    CategoryView() {
        Open();
        Start();
    }
    const platform::Element& Slides() {
        return device.H().Get("Canvas/CategoryView/SubCategoryChooser/Slides");
    }
    // The names of the category slides the sub-category chooser offers.
    std::vector<std::string> ActiveCategories() {
        std::vector<std::string> names;
        for (platform::Element* slide : Slides().Children()) {
            if (slide->ActiveSelf()) {
                // Parts of a slide are reached by position: 3 is the name, 4 the line below it, 7
                // the visited mark and 8 the favourite mark. Reordering the slide's children
                // breaks these tests.
                names.push_back(GuideDevice::TextOf(*slide->Child(3)));
            }
        }
        return names;
    }
    guide::Slider& Groups() { return *Categories().SecondViewCategoryChooserSlider.Get(); }
    guide::Slider& SubCategories() { return *Categories().SecondViewSubCategoryChooserSlider.Get(); }
};

TEST_F(CategoryView, GroupSlidesInOrderAndOnlyTheFirstGroupsCategoriesAtFirst) {
    const auto& groups = device.H().Get("Canvas/CategoryView/CategoryChooser/Groups");
    ASSERT_EQ(groups.ChildCount(), 2u);
    EXPECT_EQ(GuideDevice::TextOf(*groups.Child(0)), "Monastery buildings");
    EXPECT_EQ(GuideDevice::TextOf(*groups.Child(1)), "Gardens and grounds");
    EXPECT_EQ(ActiveCategories(), (std::vector<std::string>{"CHURCH", "LIBRARY", "CLOISTER"}));
    EXPECT_EQ(GuideDevice::TextOf(*Slides().Child(0)->Child(4)), "BAROQUE CHURCH, 1742");
    EXPECT_EQ(Stack().get(1).name, "CATEGORY");
}

TEST_F(CategoryView, ChangingTheGroupFadesItsCategoriesInWhileTheCarouselsWait) {
    // The checks sample one fade at three moments after the tap: at about 0.2 seconds input is
    // off, at 0.45 the new categories are in place but still translucent, and at 0.95 all is
    // opaque and enabled. Changing the fade's length means changing these waits.
    Run(R"([{"tap": "Canvas/CategoryView/CategoryChooser/Next"}, {"wait": 0.2}])");
    EXPECT_FALSE(Groups().IsEnabled()) << "input waits for the fade";
    EXPECT_FALSE(SubCategories().IsEnabled());
    device.Wait(0.25);
    EXPECT_EQ(ActiveCategories(), (std::vector<std::string>{"MONASTERY GARDEN"}));
    EXPECT_LT(device.H().State("Canvas/CategoryView/SubCategoryChooser").Alpha, 1);
    EXPECT_FALSE(SubCategories().IsEnabled()) << "still fading in";
    device.Wait(0.5);
    EXPECT_TRUE(Groups().IsEnabled());
    EXPECT_TRUE(SubCategories().IsEnabled());
    EXPECT_NEAR(device.H().State("Canvas/CategoryView/SubCategoryChooser").Alpha, 1, 1e-3);
    EXPECT_EQ(Categories().ShownGroup(), 2);
    EXPECT_EQ(SubCategories().SlideCount(), 1);
}

TEST_F(CategoryView, AGroupMoveWhileTheHistoryIsLockedChangesNothing) {
    Stack().lockIt(false);
    // One second is longer than the whole fade takes in the test above, so unchanged categories
    // show that the lock held, not that the check came too early.
    Run(R"([{"tap": "Canvas/CategoryView/CategoryChooser/Next"}, {"wait": 1}])");
    EXPECT_EQ(ActiveCategories(), (std::vector<std::string>{"CHURCH", "LIBRARY", "CLOISTER"}));
    Stack().unlockIt();
    // Nothing is tapped after the unlock; the view has to catch up by itself as time passes.
    device.Wait(1.5);
    // Once the lock is gone the categories follow the group the chooser shows.
    EXPECT_EQ(ActiveCategories(), (std::vector<std::string>{"MONASTERY GARDEN"}));
}

TEST_F(CategoryView, MarksShowTheLocalDatabaseAndFavouritesStayOff) {
    auto& db = *Shell().DB;
    // Records a visit to category 11 only, so the library and the cloister can be compared as
    // visited and unvisited.
    db.WatchedHandler(guide::RecordModule::CATEGORY, 11, "Library", {});
    // Each drag to the left moves the carousel on by one slide: first to the library, then to the
    // cloister.
    Run(R"([{"drag": [[300, 300], [40, 300], 0.2]}, {"wait": 1}])");
    const platform::Element& library = *Slides().Child(1);
    EXPECT_NEAR(Alpha(*library.Child(7)), 1, 1e-3) << "visited";
    EXPECT_FALSE(library.Child(8)->ActiveSelf()) << "favourites are off in this edition";
    Run(R"([{"drag": [[300, 300], [40, 300], 0.2]}, {"wait": 1}])");
    const platform::Element& cloister = *Slides().Child(2);
    // An unvisited category keeps its mark, dimmed to 0.2 instead of hidden.
    EXPECT_NEAR(Alpha(*cloister.Child(7)), 0.2, 1e-3);
    EXPECT_FALSE(cloister.Child(8)->ActiveSelf());
}

TEST_F(CategoryView, OpeningACategoryStartsItsVisitAndGoingBackClosesIt) {
    Run(R"([{"tap": "Canvas/CategoryView/SubCategoryChooser/Slides"}, {"wait": 1.5}])");
    EXPECT_EQ(Shell().SelectedCategory, 10);
    // The id is kept because the shell resets its own to 0 on the way back, while the record must
    // still be read afterwards.
    const int visit = Shell().OpenedCatStatId;
    ASSERT_GT(visit, 0);
    const guide::Stat open = Shell().DB->GetStat(visit);
    EXPECT_EQ(open.Module, "CATEGORY");
    EXPECT_EQ(open.ViewedId, 10);
    EXPECT_EQ(open.ProjectId, Shell().SelectedProject->Id);
    EXPECT_EQ(open.ProjectVersionCode, Shell().SelectedProject->VersionCode);
    EXPECT_EQ(open.QR + open.Number + open.Beacon, 0);
    // An End of 0 marks a visit still in progress; going back fills it in.
    EXPECT_EQ(open.End, 0);

    // With two groups the categories belong to the home view: back leads there.
    Back();
    EXPECT_TRUE(device.Shown("Canvas/HomeView"));
    EXPECT_EQ(Shell().OpenedCatStatId, 0);
    EXPECT_GT(Shell().DB->GetStat(visit).End, 0) << "closed";
    EXPECT_FALSE(Stack().isLocked());
}

TEST_F(CategoryView, ACategoryTheContentDoesNotHoldOpensNothingAndWritesNoVisit) {
    // Comparing the count before and after catches a record written under any id, not just 999.
    const size_t before = Shell().DB->GetStats().size();
    Categories().OpenCategory(999);
    device.Wait(1);
    EXPECT_EQ(Shell().DB->GetStats().size(), before);
    EXPECT_TRUE(device.H().Log().Contains("there is no category 999"));
    EXPECT_FALSE(device.H().Get("Canvas/ListView").ActiveSelf());
}

} // namespace
} // namespace views_testing
