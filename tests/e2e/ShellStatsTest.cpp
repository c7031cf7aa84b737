#include "app/settings/SiteSettings.h"
#include "app/views/ProjectBaseController.h"
#include "tests/e2e/GuideServerProcess.h"
#include "tests/support/GuideDevice.h"

#include <gtest/gtest.h>

#include <algorithm>

using testing_support::GuideDevice;

namespace {

// The project shell's statistics hooks against a content server on loopback: visits end and are
// uploaded at the first pause or focus change of a run, and the quit notification ends the visits
// still open.
class ShellStats : public ::testing::Test {
protected:
    static constexpr const char* AppId = "hu.tarvesta.velmorinov";

    ShellStats() {
        server.AddUser("VelmorinMonasteryGuideAccountUsr", "velmorin", "0123456789abcdef0123456789abcdef");
        server.Start();
        guide::SiteSettings settings;
        settings.ServerUrl = server.BaseUrl();
        settings.RunningAppId = AppId;
        settings.Editions[AppId].ApiPass = "0123456789abcdef0123456789abcdef";
        guide::SiteSettings::Set(settings);
        device.Start({.AppId = AppId, .Prepare = GuideDevice::Returning});
        device.Wait(1);
        // The upload the scene starts when it opens has nothing to send yet.
        device.RunUntil([&] { return device.Shell().Sequences().RunningCount() <= 1; }, 300);
    }
    ~ShellStats() override {
        device.Stop();
        guide::SiteSettings::Set(guide::SiteSettings{});
    }

    int Uploads() {
        auto targets = server.ReceivedTargets();
        return static_cast<int>(std::count(targets.begin(), targets.end(), "/api/savestat"));
    }
    // A category visit that the shell holds open.
    int OpenVisit(int category) {
        auto& shell = device.Shell();
        shell.OpenedCatStatId = shell.DB->StartStat("CATEGORY", category, 1, 0, 0, 0, 0);
        return shell.OpenedCatStatId;
    }
    void Raise(platform::AppEvent event) { device.H().GetPlatform().Events().Raise(event); }

    testing_support::GuideServerProcess server;
    GuideDevice device;
};

} // namespace

TEST_F(ShellStats, PausingTwiceEndsTheVisitsAndUploadsOnce) {
    const int visit = OpenVisit(10);
    ASSERT_GE(visit, 1);
    const int before = Uploads();

    Raise(platform::AppEvent::Pause);
    EXPECT_NE(device.Shell().DB->GetStat(visit).End, 0) << "the open visit ends with the pause";
    // The server records the request once it has answered it.
    ASSERT_TRUE(device.RunUntil([&] { return server.StoredUploads() >= 1 && Uploads() >= before + 1; }));
    EXPECT_EQ(Uploads(), before + 1);
    EXPECT_EQ(device.Prefs().GetInt("StatsSendedInThisRun", 0), 1);
    EXPECT_EQ(device.Prefs().GetInt("UpdateChecked", -1), 0);

    OpenVisit(11);
    Raise(platform::AppEvent::FocusLost);
    Raise(platform::AppEvent::Pause);
    device.RunUntil([] { return false; }, 60);
    EXPECT_EQ(Uploads(), before + 1) << "once per run";
    EXPECT_EQ(server.StoredUploads(), 1);
}

TEST_F(ShellStats, QuitEndsTheVisitsStillOpen) {
    const int visit = OpenVisit(12);
    auto& db = *device.Shell().DB;
    EXPECT_EQ(db.GetStat(visit).End, 0);

    Raise(platform::AppEvent::Quit);
    const auto row = db.GetStat(visit);
    EXPECT_NE(row.End, 0);
    EXPECT_EQ(row.ViewTime, row.End - row.Start);
    EXPECT_EQ(device.Prefs().GetInt("UpdateChecked", -1), 0);
}
