/*
 * Walks the guide through its real screens and records what they look like, leaving the judging to
 * whoever reads the output. One test saves a shot at each stop for three editions; the other
 * prints part of the element tree, then the log and the history state. Both call Open first, then
 * move on with small JSON scripts whose waits let a screen change finish before the next tap or
 * shot.
 */
#include "app/project/History.h"
#include "app/views/POIPlaceholderPage.h"
#include "app/views/ProjectBaseController.h"
#include "app/views/ProjectCategoryViewController.h"
#include "app/views/ProjectListViewController.h"
#include "tests/support/GuideDevice.h"

#include <gtest/gtest.h>

using guide::History;
using testing_support::GuideDevice;

namespace {

class Browse : public ::testing::Test {
protected:
    void Open(const std::string& appId) {
        device.Start({.AppId = appId, .Prepare = GuideDevice::Returning});
        device.Wait(2);
    }
    History& Stack() { return *device.Shell().history; }
    guide::ProjectListViewController& List() { return *device.Shell().ListViewController; }
    void Run(const std::string& script) { device.H().RunScript(script); }

    GuideDevice device;
};

} // namespace

TEST_F(Browse, Explore) {
    for (const char* id :
         {"hu.tarvesta.velmorinov", "hu.tarvesta.ostrevanabbey", "hu.tarvesta.ostrevanjubilee"}) {
        Open(id);
        device.Shot("0home");
        Run(R"([{"tap": "Canvas/HomeView/Start"}, {"wait": 1.5}])");
        device.Shot("1cat");
        // An edition may reach the list without a choice of category, so the slide is tapped only
        // when the chooser is on screen.
        if (device.Shown("Canvas/CategoryView/SubCategoryChooser")) {
            Run(R"([{"tap": "Canvas/CategoryView/SubCategoryChooser/Slides"}, {"wait": 1.5}])");
        }
        device.Shot("2list");
        Run(R"([{"tap": "Canvas/ListView/Switcher/Map"}, {"wait": 1.5}])");
        device.Shot("3map");
        // Maps without levels show no switcher; for them the walk goes straight back to the list
        // and takes no level shot.
        if (device.Shown("Canvas/ListView/Map/MapSwitcher")) {
            Run(R"([{"tap": "Canvas/ListView/Map/MapSwitcher/Level1"}, {"wait": 1.5}])");
            device.Shot("4level");
        }
        Run(R"([{"tap": "Canvas/ListView/Switcher/List"}, {"wait": 1.5}])");
        device.H().Tap("Canvas/ListView/POIs/Content");
        device.Wait(1.5);
        device.Shot("5page");
    }
}

#include "platform/scene/ElementState.h"
#include <iostream>
static void Print(const platform::Element& e, int depth, int maxDepth) {
    auto s = platform::ReadElementState(e);
    std::cout << std::string(depth * 2, ' ') << s.Name << (s.Active ? "" : " [off]") << " a=" << s.Alpha
              << " rect=" << s.WorldRect.X << "," << s.WorldRect.Y << " " << s.WorldRect.Width << "x"
              << s.WorldRect.Height << (s.Text ? " '" + *s.Text + "'" : "") << "\n";
    // The limit is inclusive: with maxDepth 1, the element and its direct children are printed,
    // but no grandchildren.
    if (depth < maxDepth)
        for (auto* c : e.Children())
            Print(*c, depth + 1, maxDepth);
}
TEST_F(Browse, Dump) {
    Open("hu.tarvesta.velmorinov");
    Run(R"([{"tap": "Canvas/HomeView/Start"}, {"wait": 1.5}, {"tap": "Canvas/CategoryView/SubCategoryChooser/Slides"}, {"wait": 1.5}])");
    Run(R"([{"tap": "Canvas/ListView/POIs/Content/POIViewSimple"}, {"wait": 1.5}])");
    Print(device.H().Get("Canvas"), 0, 1);
    std::cout << device.H().Log().All() << "\n"
              << Stack().count() << " locked " << Stack().isLocked() << "\n";
}
