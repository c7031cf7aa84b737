#include "platform/scene/SceneManager.h"
#include "platform/scene/TemplateLibrary.h"
#include "platform/scene/testing/SceneHarness.h"
#include "platform/ui/Button.h"
#include "platform/ui/OpacityGroup.h"
#include "platform/ui/Text.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

namespace fs = std::filesystem;

SceneHarnessOptions SourceAssets() {
    SceneHarnessOptions options;
    options.Sim.AssetsDir = fs::path(GUIDE_SOURCE_DIR) / "assets";
    return options;
}

// Every packaged template loads, builds and wakes without a logged error.
TEST(ShippedTemplatesTest, EveryTemplateLoadsAndBuilds) {
    SceneHarness h(SourceAssets());
    size_t count = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(GUIDE_SOURCE_DIR) / "assets/ui/templates")) {
        if (entry.path().extension() != ".json") {
            continue;
        }
        std::string name = entry.path().stem().string();
        SCOPED_TRACE(name);
        Element* root = nullptr;
        ASSERT_NO_THROW(root = h.Instantiate(name));
        root->SetActive(true);
        h.RunFrames(2);
        ++count;
    }
    EXPECT_GT(count, 0u);
    EXPECT_FALSE(h.Log().Contains(LogLevel::Error, "")) << h.Log().All();
}

// The dialog widget addresses the parts of "UIDialog" by child position.
TEST(ShippedTemplatesTest, TheDialogHasThePartsItsWidgetAddresses) {
    SceneHarness h(SourceAssets());
    Element* dialog = h.Instantiate("UIDialog");
    EXPECT_FALSE(dialog->ActiveSelf());
    EXPECT_NE(dialog->GetComponent<OpacityGroup>(), nullptr);
    Element* background = dialog->Child(0);
    Element* box = dialog->Child(1);
    ASSERT_TRUE(background && box);
    EXPECT_NE(background->GetComponent<OpacityGroup>(), nullptr);
    EXPECT_NE(box->GetComponent<OpacityGroup>(), nullptr);
    ASSERT_NE(box->Child(0), nullptr);
    EXPECT_NE(box->Child(0)->GetComponent<Text>(), nullptr);
    Element* link = box->Child(1);
    ASSERT_NE(link, nullptr);
    EXPECT_NE(link->GetComponent<Button>(), nullptr);
    EXPECT_NE(link->GetComponentInChildren<Text>(IncludeInactive::Yes), nullptr);
    Element* bar = box->Child(2);
    ASSERT_NE(bar, nullptr);
    for (size_t i = 0; i < 2; ++i) {
        ASSERT_NE(bar->Child(i), nullptr);
        EXPECT_NE(bar->Child(i)->GetComponent<Button>(), nullptr);
        EXPECT_NE(bar->Child(i)->GetComponentInChildren<Text>(IncludeInactive::Yes), nullptr);
    }
    EXPECT_EQ(bar->Child(0)->GetComponentInChildren<Text>(IncludeInactive::Yes)->GetText(), "Ok");
}

} // namespace
} // namespace platform
