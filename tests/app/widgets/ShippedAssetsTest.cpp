#include "app/startup/AppControllers.h"
#include "platform/core/Log.h"
#include "platform/net/Network.h"
#include "platform/net/SimReachability.h"
#include "platform/scene/TemplateLibrary.h"
#include "platform/scene/testing/SceneHarness.h"
#include "platform/ui/Element.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

platform::SceneHarnessOptions SourceAssets() {
    platform::SceneHarnessOptions options;
    options.Sim.AssetsDir = fs::path(GUIDE_SOURCE_DIR) / "assets";
    return options;
}

std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() == ".json") {
            names.push_back(entry.path().stem().string());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

// Every packaged template builds and wakes with the guide's controllers, without a logged error.
TEST(ShippedAssetsTest, EveryTemplateBuildsWithTheGuidesControllers) {
    guide::RegisterAppControllers();
    platform::SceneHarness h(SourceAssets());
    auto names = Names(fs::path(GUIDE_SOURCE_DIR) / "assets/ui/templates");
    ASSERT_FALSE(names.empty());
    for (auto& name : names) {
        SCOPED_TRACE(name);
        platform::Element* root = nullptr;
        ASSERT_NO_THROW(root = h.Instantiate(name));
        root->SetActive(true);
        h.RunFrames(2);
    }
    EXPECT_FALSE(h.Log().Contains(platform::LogLevel::Error, "")) << h.Log().All();
}

// Every packaged scene loads and runs a second of frames without a logged error. The brand scene
// installs the packaged content, so the scenes run on the built assets, which hold it.
TEST(ShippedAssetsTest, EverySceneLoadsAndRuns) {
    guide::RegisterAppControllers();
    platform::SceneHarnessOptions options;
    options.Sim.AssetsDir = GUIDE_BUILD_ASSETS_DIR;
    platform::SceneHarness h(options);
    platform::Network network(platform::Platform::Current(), std::make_unique<platform::SimReachability>());
    auto& library = platform::TemplateLibrary::Current();
    if (!library.SceneExists("02_project_home")) {
        // The brand scene opens the project scene; until that is shipped, an empty one stands in.
        library.AddScene(R"({"scene": "02_project_home", "elements": [{"name": "Canvas", "tag": "Canvas"}]})",
                         "stand-in 02_project_home");
    }
    auto names = Names(fs::path(GUIDE_SOURCE_DIR) / "assets/ui/scenes");
    ASSERT_FALSE(names.empty());
    for (auto& name : names) {
        SCOPED_TRACE(name);
        ASSERT_NO_THROW(h.LoadScene(name));
        h.RunSeconds(1.0);
    }
    EXPECT_FALSE(h.Log().Contains(platform::LogLevel::Error, "")) << h.Log().All();
    library.Clear();
}
