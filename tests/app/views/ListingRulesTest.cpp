/*
 * Checks the rules for listing POIs and placing them on maps, using hand-made values and no
 * device. They cover how a number is shown, where a marker lands, how maps pair with their labels
 * and which rows of a POI tree are listed. The tests share no state; the Poi helper builds rows
 * for the last one.
 */
#include "app/data/POINumber.h"
#include "app/views/CategoryMaps.h"
#include "app/views/MarkerPlacement.h"
#include "app/views/POIListing.h"

#include <gtest/gtest.h>

namespace {

// Only a code that is exactly one digit gets the zero. "007" and "-1" are longer than one
// character, "A" is no digit, and an empty code stays empty.
TEST(ListingRules, NumbersGetAZeroOnlyInFrontOfOneDigit) {
    const std::pair<const char*, const char*> cases[] = {
        {"7", "07"},  {"0", "00"}, {"007", "007"}, {"12", "12"},
        {"B2", "B2"}, {"A", "A"},  {"", ""},       {"-1", "-1"},
    };
    for (const auto& [code, shown] : cases) {
        EXPECT_EQ(guide::POINumber(code), shown) << code;
    }
}

TEST(ListingRules, MarkersArePlacedFromPercentagesOfTheMap) {
    struct Case {
        float X, Y;
        platform::Vec2 At;
    };
    // A map of 800 × 600 units with markers 40 wide.
    const Case cases[] = {
        {50, 50, {-10, -35}}, {0, 0, {-410, 265}}, {-1, 30, {-418, 85}}, {100, 100, {390, -335}}};
    // The origin is the middle of the map with Y upwards, while percentages run from the top left.
    // For 0, 0 the point is -400, 300; a marker 40 wide is then shifted by -10, -35, giving -410,
    // 265. The case of -1 shows that values outside the map are not clamped.
    for (const Case& c : cases) {
        const platform::Vec2 at = guide::MarkerLocalPosition({800, 600}, c.X, c.Y, 40);
        EXPECT_FLOAT_EQ(at.X, c.At.X) << c.X << "," << c.Y;
        EXPECT_FLOAT_EQ(at.Y, c.At.Y) << c.X << "," << c.Y;
    }
    // The offset to the marker's tip brings it back onto the point itself.
    const platform::Vec2 tip =
        guide::MarkerLocalPosition({800, 600}, 25, 75, 40) + guide::MarkerPointOffset(40);
    EXPECT_FLOAT_EQ(tip.X, -200);
    EXPECT_FLOAT_EQ(tip.Y, -150);
}

TEST(ListingRules, MapsAreTakenInOrderWithTheirLabelsOrNa) {
    guide::CategoryFields category;
    // A second map alone yields nothing, because the first one decides whether there are maps at
    // all.
    category.Map2 = "b.png";
    EXPECT_TRUE(guide::CategoryMaps::Of(category).Paths.empty()) << "nothing without a first map";
    category.Map1 = " a.png ";
    category.Map1Text = "Ground floor";
    // A blank label becomes "n/a" and is not dropped, since paths and labels are matched by
    // position.
    category.Map2Text = "  ";
    category.Map3 = "c.png";
    category.Map3Text = "Tower";
    guide::CategoryMaps maps = guide::CategoryMaps::Of(category);
    EXPECT_EQ(maps.Paths, (std::vector<std::string>{"a.png", "b.png", "c.png"}));
    EXPECT_EQ(maps.Labels, (std::vector<std::string>{"Ground floor", "n/a", "Tower"}));
    // A blank path takes its label out with it, so "Tower" moves from position 2 to 1 together
    // with its map.
    category.Map2 = " ";
    maps = guide::CategoryMaps::Of(category);
    EXPECT_EQ(maps.Paths, (std::vector<std::string>{"a.png", "c.png"}));
    EXPECT_EQ(maps.Label(1), "Tower");
    EXPECT_EQ(maps.Label(2), "n/a") << "a button beyond the labels";
}

// The defaults describe a plain row: no group, and 0 for both map fields.
std::shared_ptr<guide::POIDataRow> Poi(int id, int category, int groupChilds = 0, int mapIndex = 0,
                                       int mapOpen = 0) {
    auto poi = std::make_shared<guide::POIDataRow>();
    poi->Id = id;
    poi->Category = category;
    poi->GroupChilds = groupChilds;
    poi->MapIndex = mapIndex;
    poi->MapOpenIndex = mapOpen;
    return poi;
}

// A group is listed itself and its children are not. A container gives way to its direct children,
// so neither row 2 nor the grandchild 231 appears. Row 3 is neither kind and is left out.
TEST(ListingRules, ListedPOIsFollowGroupsContainersAndTheirMaps) {
    guide::POIList pois = guide::MakePOIList();
    auto group = Poi(1, 10, 1);
    group->Childrens = guide::MakePOIList();
    group->Childrens->push_back(Poi(11, 10));
    auto container = Poi(2, 20);
    container->Childrens = guide::MakePOIList();
    container->Childrens->push_back(Poi(21, 99));          // listed with its parent's category
    container->Childrens->push_back(Poi(22, 20, 0, 0, 2)); // opens another map: left out
    container->Childrens->push_back(Poi(23, 20, 0, 1, 1)); // opens its own map: listed
    auto grandchild = Poi(231, 20);
    // The last child pushed is row 23, so the grandchild has to be attached before another one
    // follows.
    container->Childrens->back()->Childrens = guide::MakePOIList();
    container->Childrens->back()->Childrens->push_back(grandchild);
    pois->push_back(group);
    pois->push_back(Poi(3, 10)); // a map-only POI
    pois->push_back(container);

    const std::vector<guide::ListedPOI> rows = guide::ListedPOIs(pois);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].POI->Id, 1);
    EXPECT_EQ(rows[1].POI->Id, 21);
    EXPECT_EQ(rows[1].Category, 20);
    EXPECT_EQ(rows[2].POI->Id, 23);
    // The index counts listed rows only, without gaps for those left out.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(rows[static_cast<size_t>(i)].Index, i);
    }
    // A category whose POIs are all on the map only has an empty list.
    guide::POIList mapOnly = guide::MakePOIList();
    mapOnly->push_back(Poi(4, 30));
    EXPECT_TRUE(guide::ListedPOIs(mapOnly).empty());
    EXPECT_TRUE(guide::ListedPOIs(nullptr).empty());
}

} // namespace
