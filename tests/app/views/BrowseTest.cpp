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
    Open("hu.tarvesta.velmorinov");
    Run(R"([{"tap_text": "Let's start!"}, {"wait": 1.5}])");
    device.Shot("cat");
    Run(R"([{"tap": "Canvas/CategoryView/SubCategoryChooser/Slides"}, {"wait": 1.5}])");
    device.Shot("list");
    Run(R"([{"tap": "Canvas/ListView/Switcher/Map"}, {"wait": 1.5}])");
    device.Shot("map");
}

#include "platform/scene/ElementState.h"
#include <iostream>
static void Print(const platform::Element& e, int depth, int maxDepth) {
    auto s = platform::ReadElementState(e);
    std::cout << std::string(depth * 2, ' ') << s.Name << (s.Active ? "" : " [off]") << " a=" << s.Alpha
              << " rect=" << s.WorldRect.X << "," << s.WorldRect.Y << " " << s.WorldRect.Width << "x"
              << s.WorldRect.Height << (s.Text ? " '" + *s.Text + "'" : "") << "\n";
    if (depth < maxDepth)
        for (auto* c : e.Children())
            Print(*c, depth + 1, maxDepth);
}
TEST_F(Browse, Dump) {
    Open("hu.tarvesta.velmorinov");
    Run(R"([{"tap_text": "Let's start!"}, {"wait": 1.5}])");
    Print(device.H().Get("Canvas/CategoryView"), 0, 4);
}
