#include "app/data/ContentDatabase.h"

#include <gtest/gtest.h>

using namespace guide;

namespace {

std::shared_ptr<POIDataRow> Row(int id, const std::string& code, int groupChilds = 0, int mapOpenIndex = 0) {
    auto row = std::make_shared<POIDataRow>();
    row->Id = id;
    row->Codename = code;
    row->GroupChilds = groupChilds;
    row->MapOpenIndex = mapOpenIndex;
    return row;
}

void AddChild(const std::shared_ptr<POIDataRow>& parent, std::shared_ptr<POIDataRow> child) {
    if (!parent->Childrens) {
        parent->Childrens = MakePOIList();
    }
    child->Parent = parent->Id;
    parent->Childrens->push_back(std::move(child));
}

// Top level: plain POIs, a container whose children are POIs of their own, a group that shows
// its children on its own page, and a map opener whose children are markers on another map.
POIList SearchTree() {
    auto list = MakePOIList();
    list->push_back(Row(1, "1"));
    list->push_back(Row(5, "5"));
    list->push_back(Row(12, "A12"));
    auto container = Row(20, "20", 0, 0);
    AddChild(container, Row(21, "21"));
    AddChild(container, Row(22, "22"));
    AddChild((*container->Childrens)[0], Row(211, "211"));
    list->push_back(container);
    auto group = Row(30, "30", 1, 0);
    AddChild(group, Row(31, "31"));
    list->push_back(group);
    auto opener = Row(40, "40", 1, 2);
    AddChild(opener, Row(41, "41"));
    AddChild(opener, Row(42, "42", 0, 1));
    list->push_back(opener);
    auto firstMap = Row(45, "45", 0, 1);
    AddChild(firstMap, Row(46, "46"));
    list->push_back(firstMap);
    list->push_back(Row(60, ""));
    list->push_back(Row(77, "007"));
    return list;
}

} // namespace

TEST(ContentSearch, ByCode) {
    auto tree = SearchTree();
    struct Case {
        const char* code;
        int expected; // 0: nothing found
    };
    const Case cases[] = {
        {"1", 1},    {"01", 1},  // one leading zero, as markers show one-digit codes
        {" 05 ", 5},             // the second pass trims
        {"001", 0},              // only one zero is removed
        {"007", 77},             // an exact code wins before any zero is removed
        {"07", 0},   {" 5", 0},  // the first pass compares untrimmed
        {"a12", 0},              // case-sensitive
        {"A12", 12}, {"21", 21}, // children of a container
        {"22", 22},  {"211", 0}, // grandchildren are never searched
        {"20", 20},  {"31", 0},  // children of a group are shown on its page only
        {"30", 30},  {"40", 0},  // a map opener is never returned
        {"41", 41},              // but its children are searched
        {"42", 0},               // a child that opens a map is not returned either
        {"45", 0},   {"46", 46}, {"", 0},
        {"   ", 0},  {"0", 0}, // nothing is left after the zero: no match with a row that has no code
        {"99", 0},
    };
    for (const auto& c : cases) {
        auto found = ContentDatabase::searchPOI(c.code, tree);
        EXPECT_EQ(found ? found->Id : 0, c.expected) << "code \"" << c.code << "\"";
    }
}

TEST(ContentSearch, ById) {
    auto tree = SearchTree();
    const std::pair<int, int> cases[] = {{0, 0},  {1, 1},   {21, 21}, {211, 0}, {31, 0},  {30, 30},
                                         {40, 0}, {41, 41}, {42, 0},  {46, 46}, {60, 60}, {-3, 0}};
    for (auto [id, expected] : cases) {
        auto found = ContentDatabase::searchPOIById(id, tree);
        EXPECT_EQ(found ? found->Id : 0, expected) << "id " << id;
    }
}

TEST(ContentSearch, EmptyListsFindNothing) {
    EXPECT_EQ(ContentDatabase::searchPOI("1", nullptr), nullptr);
    EXPECT_EQ(ContentDatabase::searchPOI("1", MakePOIList()), nullptr);
    EXPECT_EQ(ContentDatabase::searchPOIById(1, nullptr), nullptr);
    EXPECT_EQ(ContentDatabase::searchPOIById(1, MakePOIList()), nullptr);
}

TEST(ContentSearch, FindsTheSharedRowObject) {
    auto tree = SearchTree();
    auto container = (*tree)[3];
    EXPECT_EQ(ContentDatabase::searchPOI("22", tree), (*container->Childrens)[1]);
}
