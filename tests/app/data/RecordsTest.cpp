/*
 * Checks the exact text that the visit records produce and which fields a holder takes over from
 * its row. The record cases fill plain structs and compare whole strings. The holder cases keep
 * the linked elements alive in local shared pointers, so an empty link can only mean that Set left
 * it out.
 */
#include "app/data/CategoryData.h"
#include "app/data/Favorites.h"
#include "app/data/POIData.h"
#include "app/data/Stat.h"
#include "app/data/Watched.h"

#include <gtest/gtest.h>

using namespace guide;

TEST(Records, TextForms) {
    Favorites f{3, "POI", 17, "Kápolna", "2024-05-01 10:00:00"};
    EXPECT_EQ(f.ToString(),
              "[Favorites: Id=3, Module=POI, TargetId=17, Date=2024-05-01 10:00:00, Text=Kápolna]");
    Watched w{4, "CATEGORY", 2, "Kert", "d"};
    EXPECT_EQ(w.ToString(), "[Watched: Id=4, Module=CATEGORY, TargetId=2, Date=d, Text=Kert]");

    Stat s;
    s.Id = 9;
    s.Module = "POI";
    s.ViewedId = 17;
    s.Start = 1700000000;
    s.End = 1700000042;
    s.ViewTime = 42;
    s.QR = 1;
    s.Number = 0;
    s.Beacon = 0;
    s.ProjectId = 1;
    s.ProjectVersionCode = 18;
    s.Uploaded = 1;
    s.DeviceId = "dev";
    EXPECT_EQ(s.ToString(), "[Stat: Id=9, Module=POI, ViewedId=17, Start=1700000000, End=1700000042, "
                            "ViewTime=42, QR=1, Number=0, "
                            "Beacon=0]");
    // The push form has no field names, so order is everything: 1,0,0 are QR, Number and Beacon,
    // then 1,18 the project and its version. Id, Uploaded and DeviceId stay out.
    EXPECT_EQ(s.GetPushData(), "POI,17,1700000000,1700000042,42,1,0,0,1,18");
}

TEST(Records, HoldersCopyEverythingButTheirLinks) {
    auto element = std::make_shared<int>(1);
    auto other = std::make_shared<int>(2);

    POIDataRow row;
    row.Id = 5;
    row.Name = "Name";
    row.MediaFiles = {"a", ""};
    row.Childrens = MakePOIList();
    row.Childrens->push_back(std::make_shared<POIDataRow>());
    row.ListObject = element;
    row.MapObject = element;
    row.YoutubeLink = "y";
    POIData data;
    // Linked before Set, so the check below shows that Set leaves an existing link alone, neither
    // replacing it with the row's nor clearing it.
    data.ListObject = other;
    data.Set(row);
    EXPECT_EQ(data.Id, 5);
    EXPECT_EQ(data.MediaFiles, row.MediaFiles);
    EXPECT_EQ(data.Childrens, row.Childrens) << "the child list is shared, not copied";
    EXPECT_EQ(data.YoutubeLink, "y");
    EXPECT_EQ(data.ListObject.lock(), other);
    EXPECT_TRUE(data.MapObject.expired());

    CategoryDataRow category;
    category.Id = 2;
    category.Map3Text = "m3";
    category.Object = element;
    CategoryData holder;
    holder.Set(category);
    EXPECT_EQ(holder.Id, 2);
    EXPECT_EQ(holder.Map3Text, "m3");
    EXPECT_TRUE(holder.Object.expired());

    // A link reads as empty once its element is gone.
    element.reset();
    EXPECT_TRUE(row.ListObject.expired());
}
