// A visitor's walk through each edition's real scenes, judged by the tree dumps the headless
// runner writes: home, categories, a list, its map and levels, a marker's page, and back home.
#include "app/settings/AppSettings.h"
#include "platform/core/TextHelpers.h"
#include "tests/app/views/BrowseFixture.h"

#include <nlohmann/json.hpp>

#include <deque>
#include <map>
#include <stdexcept>

namespace views_testing {
namespace {

// The dumped elements by path (the first of equal paths), for reading a whole screen at once.
class Screen {
public:
    // Keeps pointers into the dump instead of copies, so the dump must outlive this object and
    // stay unmodified; a temporary would leave them dangling.
    explicit Screen(const nlohmann::json& dump) { Add(dump); }
    bool Shown(const std::string& path) const {
        const nlohmann::json& node = At(path);
        // An element in the middle of a fade does not count as shown: 0.9 fails, while 0.995
        // passes as a finished fade with rounding.
        return node["activeInHierarchy"].get<bool>() && node["alpha"].get<float>() > 0.99f;
    }
    // Ignores alpha, so an element that is active but fully transparent still counts. Expecting
    // false here is therefore stricter than expecting Shown to be false.
    bool Active(const std::string& path) const { return At(path)["activeInHierarchy"].get<bool>(); }
    std::string Text(const std::string& path) const {
        const nlohmann::json& text = At(path)["text"];
        return text.is_string() ? text.get<std::string>() : "";
    }
    // The texts of the shown children of path (rows, markers), each from its own part named child.
    std::vector<std::string> ShownTexts(const std::string& path, const std::string& child) const {
        std::vector<std::string> texts;
        for (const nlohmann::json& node : At(path)["children"]) {
            // The bar is lower than in Shown: a child drawn at 0.5 is still read, one at 0.3 is
            // left out.
            if (!node["activeInHierarchy"].get<bool>() || node["alpha"].get<float>() < 0.4f) {
                continue;
            }
            // Children without a text are dropped, so the result can be shorter than the number of
            // visible children and its indexes need not match theirs.
            if (std::string text = PartText(node, child); !text.empty()) {
                texts.push_back(text);
            }
        }
        return texts;
    }

private:
    void Add(const nlohmann::json& node) {
        if (node.contains("path")) {
            // Parents are added before their children and emplace keeps an existing entry, so of
            // several elements with one path the first in tree order wins.
            nodes_.emplace(node["path"].get<std::string>(), &node);
        }
        for (const nlohmann::json& child : node["children"]) {
            Add(child);
        }
    }
    const nlohmann::json& At(const std::string& path) const {
        auto found = nodes_.find(path);
        if (found == nodes_.end()) {
            // A wrong or renamed path ends the test with the path in its message, instead of
            // passing as an element that is merely hidden.
            throw std::runtime_error("the dump has no " + path);
        }
        return *found->second;
    }
    // The text of the named part anywhere under node (a marker's number sits one level down).
    static std::string PartText(const nlohmann::json& node, const std::string& name) {
        for (const nlohmann::json& part : node["children"]) {
            if (part["name"] == name && part["activeInHierarchy"].get<bool>()) {
                // An active match ends the search among these siblings even when it has no text.
                // One level up, the empty result reads as not found, and the search goes on with
                // the next sibling.
                return part["text"].is_string() ? part["text"].get<std::string>() : "";
            }
            if (std::string text = PartText(part, name); !text.empty()) {
                return text;
            }
        }
        return "";
    }
    std::map<std::string, const nlohmann::json*> nodes_;
};

class Tour : public Browse, public ::testing::WithParamInterface<const char*> {
protected:
    // Dumps are kept alive while their screen is read.
    const Screen& Look(const std::string& shot) {
        device.Shot(shot);
        dumps_.push_back(device.H().Dump());
        // Built from the stored dump, not from the value Dump returned, because the screen points
        // into it.
        screens_.emplace_back(dumps_.back());
        return screens_.back();
    }
    // A deque leaves its existing elements in place when one is added at the end. With a vector,
    // growth could move them and break both the pointers inside each Screen and the references
    // Look has handed out.
    std::deque<nlohmann::json> dumps_;
    std::deque<Screen> screens_;
};

TEST_P(Tour, HomeCategoriesListMapLevelMarkerPageAndBackHome) {
    Open(GetParam());
    // With one group holding one category there is nothing to choose: Start leads directly to the
    // list, and the category checks are skipped.
    const bool single = Shell().Groups.size() == 1 && Shell().Categories.size() == 1;
    EXPECT_TRUE(Look("tour_0_home").Shown("Canvas/HomeView"));

    Start();
    if (!single) {
        const Screen& categories = Look("tour_1_categories");
        EXPECT_TRUE(categories.Shown("Canvas/CategoryView/SubCategoryChooser"));
        EXPECT_EQ(
            categories.Text("Canvas/CategoryView/CategoryChooser/Groups/ProjectCategoryChooser/Rule/Name"),
            Shell().Groups.front()->Name);
        // The slide shows its name in capitals, so the content's name is converted before the two
        // are compared.
        EXPECT_EQ(categories.Text(
                      "Canvas/CategoryView/SubCategoryChooser/Slides/ProjectSubCategoryChooserSlide/Name"),
                  platform::Upper(Shell().Categories.front()->Name));
        Run(R"([{"tap": "Canvas/CategoryView/SubCategoryChooser/Slides"}, {"wait": 1.5}])");
    }
    // Holds for both ways in: the tap on the slides and the direct start each open the first
    // category.
    const int category = Shell().SelectedCategory;
    EXPECT_EQ(category, Shell().Categories.front()->Id);
    const Screen& list = Look("tour_2_list");
    EXPECT_TRUE(list.Shown("Canvas/ListView/POIs"));
    EXPECT_FALSE(list.Active("Canvas/HomeView"));
    EXPECT_EQ(list.Text("Canvas/ListView/Switcher/List/Label"), "List");
    EXPECT_EQ(list.Text("Canvas/ListView/Switcher/Map/Label"), "Map");
    const std::vector<std::string> names = list.ShownTexts("Canvas/ListView/POIs/Content", "Name");
    ASSERT_FALSE(names.empty());
    std::vector<std::string> expected;
    // ListedIds reads the live rows and the names above come from the dump, both in child order. A
    // row that is active but too faint for ShownTexts would make the lists differ in length.
    for (int id : ListedIds()) {
        expected.push_back(POI(id)->Name);
    }
    EXPECT_EQ(names, expected) << "each row shows its own POI, in list order";

    ShowMap();
    // The map picture sits on the content's first child. It is awaited before the shot so that the
    // dump and the picture show a loaded map.
    WaitForPicture(*List().GetMapContentByLevel(0)->Child(0));
    device.SettlePictures();
    const Screen& map = Look("tour_3_map");
    EXPECT_TRUE(map.Shown("Canvas/ListView/Map"));
    EXPECT_FALSE(map.Shown("Canvas/ListView/POIs"));
    EXPECT_TRUE(map.Shown("Canvas/ListView/Map/Levels/Level0"));
    EXPECT_FALSE(map.ShownTexts("Canvas/ListView/Map/Levels/Level0/Viewport/Content", "Number").empty());
    EXPECT_EQ(device.H().State("Canvas/ListView/Map/Levels/Level0").Colour,
              std::optional<platform::Color>(guide::AppSettings::Instance().MapsBackgroundColor))
        << "the first map stands on the edition's map background";

    // A map with levels is looked at on its second level too.
    if (device.Shown("Canvas/ListView/Map/MapSwitcher")) {
        Run(R"([{"tap": "Canvas/ListView/Map/MapSwitcher/Level1"}, {"wait": 0.5}])");
        WaitForPicture(*List().GetMapContentByLevel(1)->Child(0));
        const Screen& level = Look("tour_4_level");
        EXPECT_TRUE(level.Shown("Canvas/ListView/Map/Levels/Level1"));
        EXPECT_FALSE(level.Active("Canvas/ListView/Map/Levels/Level0"));
        // Return to the ground floor, since the marker tapped below is chosen from that level and
        // must be on screen to receive the tap.
        Run(R"([{"tap": "Canvas/ListView/Map/MapSwitcher/Level0"}, {"wait": 0.5}])");
    }

    // The first marker on the ground floor that opens a page: a group or a POI without children.
    std::shared_ptr<guide::POIDataRow> target;
    for (const auto& poi : *Shell().POIs) {
        if (poi->Category == category && poi->MapIndex == 0 && poi->MapOpenIndex == 0 &&
            (poi->GroupChilds != 0 || !poi->HasChildren()) && Marker(poi->Id) != nullptr) {
            target = poi;
            break;
        }
    }
    // Fatal, because the lines below dereference the target.
    ASSERT_NE(target, nullptr);
    TapOn(*Marker(target->Id));
    device.Wait(2);
    const Screen& page = Look("tour_5_page");
    EXPECT_TRUE(page.Shown("Canvas/DetailsView"));
    EXPECT_EQ(page.Text("Canvas/DetailsView/Content/Scroll/Page/Header/Name"), target->Name);
    EXPECT_FALSE(page.Active("Canvas/ListView"));
    EXPECT_EQ(Stack().get(1).name, "DETAILS");

    Back();
    const Screen& again = Look("tour_6_map_again");
    // Back from the page must restore the map the visitor came from, not the list of rows.
    EXPECT_TRUE(again.Shown("Canvas/ListView/Map"));
    EXPECT_FALSE(again.Active("Canvas/DetailsView"));

    // The number of steps home depends on the edition, so Back is pressed until the home view
    // shows. The limit of four keeps a broken way back from looping forever; the check after it
    // then fails.
    for (int presses = 0; presses < 4 && !device.Shown("Canvas/HomeView"); ++presses) {
        Back();
    }
    const Screen& home = Look("tour_7_home");
    EXPECT_TRUE(home.Shown("Canvas/HomeView"));
    EXPECT_FALSE(home.Active("Canvas/ListView/POIs"));
    EXPECT_FALSE(home.Active("Canvas/ListView/Map"));
    // Arriving home must also leave the state clean: a history still locked or a category still
    // selected would carry over into the next visit.
    EXPECT_FALSE(Stack().isLocked());
    EXPECT_EQ(Shell().SelectedCategory, 0);
}

// Each edition becomes a test of its own with a fresh fixture, so one edition's failure does not
// stop the others.
INSTANTIATE_TEST_SUITE_P(Editions, Tour, ::testing::Values(Velmorin, Abbey, Jubilee));

} // namespace
} // namespace views_testing
