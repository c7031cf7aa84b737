/*
 * Builds the real "UIDialog" template from the assets in the source tree and checks the order of
 * its children and the components on them. The lookups go by index, so reordering children in the
 * template can break the widget and this test even when the names are kept.
 */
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

// The dialog widget addresses the parts of "UIDialog" by child position.
TEST(ShippedTemplatesTest, TheDialogHasThePartsItsWidgetAddresses) {
    SceneHarness h(SourceAssets());
    Element* dialog = h.Instantiate("UIDialog");
    EXPECT_FALSE(dialog->ActiveSelf());
    EXPECT_NE(dialog->GetComponent<OpacityGroup>(), nullptr);
    Element* background = dialog->Child(0);
    Element* box = dialog->Child(1);
    // These two pointers are dereferenced below, so a missing part has to end the test here; the
    // EXPECT checks let it run on and report several faults at once.
    ASSERT_TRUE(background && box);
    EXPECT_NE(background->GetComponent<OpacityGroup>(), nullptr);
    EXPECT_NE(box->GetComponent<OpacityGroup>(), nullptr);
    ASSERT_NE(box->Child(0), nullptr);
    EXPECT_NE(box->Child(0)->GetComponent<Text>(), nullptr);
    Element* link = box->Child(1);
    ASSERT_NE(link, nullptr);
    EXPECT_NE(link->GetComponent<Button>(), nullptr);
    // The dialog root is inactive, so the search for the label must accept inactive elements.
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
