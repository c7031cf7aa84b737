/*
 * Runs one POI's page with a generated clip on a simulated device, from loading to leaving. The
 * clip is written into the selected project's folder and the row is pointed at it before the page
 * is loaded. The test then checks the player's size, starts it through its button, and goes back
 * to see it removed.
 */
#include "app/data/ContentDatabase.h"
#include "app/media/VideoHandler.h"
#include "app/project/History.h"
#include "app/settings/AppSettings.h"
#include "app/views/ProjectDetailsViewController.h"
#include "tests/support/GuideDevice.h"
#include "tests/support/MediaFixtures.h"

#include <gtest/gtest.h>

#include <filesystem>

using testing_support::GuideDevice;

// A POI of the first edition with a video in the project's folder: its page plays the clip in
// place, at the page's width, and leaving the page ends the player.
TEST(PageVideo, APOIsPageShowsItsVideoAtThePageWidthAndLeavingItEndsThePlayer) {
    if (!testing_support::ToolExists("ffmpeg")) {
        GTEST_SKIP() << "ffmpeg is missing (scripts/install-deps.sh installs it)";
    }
    GuideDevice device;
    device.Start({.Prepare = GuideDevice::Returning});
    device.Wait(2);
    auto& shell = device.Shell();
    auto* page = dynamic_cast<guide::ProjectDetailsViewController*>(shell.DetailsViewController);
    ASSERT_NE(page, nullptr);
    // The file name has a space in it, so the path must survive that on its way from the row to
    // the player.
    const auto clip =
        std::filesystem::path(guide::AppSettings::Path("Videos/nave tour.mp4", &*shell.SelectedProject));
    std::filesystem::create_directories(clip.parent_path());
    testing_support::MakeClip(clip, 640, 360, 1.5, 15);

    std::shared_ptr<guide::POIDataRow> nave = guide::ContentDatabase::searchPOI("1", shell.POIs);
    ASSERT_NE(nave, nullptr);
    // Changes the row in memory only; it has to happen before LoadPOIDetails is handed the row.
    nave->Video = "Videos/nave tour.mp4";
    shell.StartSequence(page->LoadPOIDetails(*nave, 1, false, false, false, {}));
    guide::VideoHandler* video = nullptr;
    // The player is looked up again on each pass, because it appears only while the page is being
    // built. The wait ends when its button can be pressed and the history is no longer locked.
    ASSERT_TRUE(device.RunUntil(
        [&] {
            video = device.H().Get("Canvas").GetComponentInChildren<guide::VideoHandler>();
            return video && video->button->IsInteractable() && !shell.history->isLocked();
        },
        900));
    const float container = video->GetElement().Parent()->Width();
    // The width is the container's less 30, and the height keeps the clip's 640 by 360 shape: a
    // container of 330 gives 300 by 168.75.
    EXPECT_FLOAT_EQ(video->GetElement().Width(), container - 30);
    EXPECT_FLOAT_EQ(video->GetElement().Height(), (container - 30) * 360 / 640);
    device.Wait(0.5);
    if (auto* scroll = page->DetailsViewScrollAreaRect.Get()) {
        scroll->SetVerticalNormalizedPosition(0); // the video in sight
    }
    device.Wait(0.2);
    device.Shot("page_video");

    video->button->Click();
    device.Wait(0.4);
    EXPECT_TRUE(video->videoPlayer->IsPlaying());
    device.Shot("page_video_playing");

    device.H().Back();
    // Inactive elements are searched too, so a player that was merely hidden would still be found
    // and fail this.
    ASSERT_TRUE(device.RunUntil([&] {
        return device.H().Get("Canvas").GetComponentInChildren<guide::VideoHandler>(
                   platform::IncludeInactive::Yes) == nullptr;
    }));
    EXPECT_FALSE(device.H().Log().Contains("VideoHandler.Load"));
}
