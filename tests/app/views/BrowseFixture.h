#pragma once

#include "app/data/ContentDatabase.h"
#include "app/project/History.h"
#include "app/views/ProjectBaseController.h"
#include "app/views/ProjectCategoryViewController.h"
#include "app/views/ProjectListViewController.h"
#include "app/views/RecordHolders.h"
#include "platform/scene/ElementState.h"
#include "platform/ui/Element.h"
#include "platform/ui/Image.h"
#include "tests/support/GuideDevice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace views_testing {

inline constexpr const char* Velmorin = "hu.tarvesta.velmorinov";
inline constexpr const char* Abbey = "hu.tarvesta.ostrevanabbey";
inline constexpr const char* Jubilee = "hu.tarvesta.ostrevanjubilee";

// A returning visitor of one edition, browsing from the home view.
class Browse : public ::testing::Test {
protected:
    void Open(const char* appId = Velmorin) {
        device.Start({.AppId = appId, .Prepare = testing_support::GuideDevice::Returning});
        device.Wait(2);
    }
    guide::ProjectBaseController& Shell() { return device.Shell(); }
    guide::History& Stack() { return *Shell().history; }
    guide::ProjectCategoryViewController& Categories() { return *Shell().CategoryViewController; }
    guide::ProjectListViewController& List() { return *Shell().ListViewController; }
    void Run(const std::string& script) { device.H().RunScript(script); }

    void Start() { Run(R"([{"tap": "Canvas/HomeView/Start"}, {"wait": 1.5}])"); }
    // Opens the category through its slide's button, as a tap does.
    void OpenCategory(int id) {
        Categories().OpenCategory(id);
        device.Wait(1.5);
    }
    void ShowMap() { Run(R"([{"tap": "Canvas/ListView/Switcher/Map"}, {"wait": 1}])"); }
    void Back() {
        device.H().Back();
        device.Wait(1.5);
    }

    std::shared_ptr<guide::POIDataRow> POI(int id) { return List().FindPOI(id); }
    // The views load their pictures with loaders of their own, which SettlePictures does not count.
    bool WaitForPicture(const platform::Element& element) {
        return device.RunUntil([&] {
            auto* image = element.GetComponent<platform::Image>();
            return image != nullptr && image->GetPicture() != nullptr;
        });
    }
    static float Alpha(const platform::Element& element) { return platform::ReadElementState(element).Alpha; }
    static platform::Element* Linked(const guide::ElementLink& link) { return guide::LinkedElement(link); }
    // Null for a POI the content lacks, or one without a marker or row.
    platform::Element* Marker(int id) {
        auto poi = POI(id);
        return poi ? Linked(poi->MapObject) : nullptr;
    }
    platform::Element* Row(int id) {
        auto poi = POI(id);
        return poi ? Linked(poi->ListObject) : nullptr;
    }

    // The ids of the POIs whose rows are active, in list order.
    std::vector<int> ListedIds() {
        std::vector<int> ids;
        for (platform::Element* row : device.H().Get("Canvas/ListView/POIs/Content").Children()) {
            auto* holder = row->GetComponent<guide::POIDataHolder>();
            if (row->ActiveSelf() && holder != nullptr) {
                ids.push_back(holder->Data.Id);
            }
        }
        return ids;
    }
    // Taps the element where it is drawn, through the pointer, as a visitor does.
    void TapOn(const platform::Element& element) {
        const platform::Rect r = element.WorldRect();
        device.H().TapAt({r.X + r.Width / 2, r.Y + r.Height / 2});
    }

    testing_support::GuideDevice device;
};

} // namespace views_testing
