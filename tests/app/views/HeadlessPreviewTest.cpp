#include "app/startup/HeadlessPreview.h"
#include "tests/support/GuideDevice.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

using testing_support::GuideDevice;

// The preview that `scripts/run.sh` prints without a display: a first use, screen by screen, and a
// returning visitor's start, which goes straight to the home view.
TEST(HeadlessPreview, DrawsTheChooserTheQuestionAndTheHomeViewOnAFirstUse) {
    GuideDevice device;
    device.Start({.AppId = "hu.tarvesta.ostrevanjubilee"});
    testing_support::TempDir out;
    auto shots = guide::RunHeadlessPreview(device.H().App(), "02_project_home", out.Path());
    ASSERT_EQ(shots.size(), 3u);
    const char* names[] = {"OstrevanJubilee_language.png", "OstrevanJubilee_consent.png",
                           "OstrevanJubilee_home.png"};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(shots[i].filename(), names[i]);
        EXPECT_GT(std::filesystem::file_size(shots[i]), 1000u);
    }
    EXPECT_EQ(device.Prefs().GetString("SelectedLanguage", ""), "en");
    EXPECT_EQ(device.Prefs().GetInt("StatCollectEnabled", -1), 0) << "the preview gives no consent";
    EXPECT_TRUE(device.Shown("Canvas/HomeView"));

    device.Start({.AppId = "hu.tarvesta.ostrevanjubilee"});
    shots = guide::RunHeadlessPreview(device.H().App(), "02_project_home", out.Path());
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0].filename(), "OstrevanJubilee_home.png");
}
