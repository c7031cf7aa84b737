/*
 * Checks that the history, the header's back button and the visible view stay in step as the
 * visitor moves between home, categories, menu and a game scene. Steps are scripted taps, the
 * device's back key or direct calls to the shell's back handler, each followed by a wait, because
 * a transition holds the history locked until it ends. The two set-up tests at the end build their
 * own device, since they must spoil the preferences or the database before the start, and they
 * judge the outcome by the log, the toast and the quit request.
 */
#include "app/project/History.h"
#include "app/views/ProjectBaseController.h"
#include "app/views/ProjectHomeViewController.h"
#include "tests/support/GuideDevice.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using guide::History;
using testing_support::GuideDevice;

namespace {

// A returning visitor on the first edition, with the home view shown.
class Navigation : public ::testing::Test {
protected:
    // The wait lets the home view settle, so each test begins with a finished screen and an empty
    // history.
    Navigation() {
        device.Start({.Prepare = GuideDevice::Returning});
        device.Wait(2);
    }

    History& Stack() { return *device.Shell().history; }
    // Reads the header button's state and presses nothing; a press goes through a script or the
    // device's own Back. The state is fetched again on each call, so it reflects the moment of the
    // check.
    platform::ElementState Back() { return device.H().State("Canvas/UIHeader/Bar/Back"); }
    // The helper does not report whether the categories opened. The locked-history test relies on
    // that and uses it for a tap that must have no effect.
    void OpenCategories() { device.H().RunScript(R"([{"tap_text": "Let's start!"}, {"wait": 1.5}])"); }

    GuideDevice device;
};

} // namespace

TEST_F(Navigation, StartOpensTheCategoriesAndBackReturnsHome) {
    ASSERT_TRUE(device.Shown("Canvas/HomeView"));
    EXPECT_EQ(Stack().count(), 0);
    // With nothing to go back to, the button stays in the header, dimmed to 0.2 and closed to
    // taps.
    EXPECT_NEAR(Back().Alpha, 0.2f, 1e-3);
    EXPECT_FALSE(Back().Interactable);

    OpenCategories();
    ASSERT_TRUE(device.Shown("Canvas/CategoryView"));
    device.Shot("4_categories");
    // get counts from the newest entry, starting at 1, so get(1) is the view on top; here it is
    // also the only entry.
    EXPECT_EQ(Stack().get(1).name, "CATEGORY");
    EXPECT_EQ(Stack().count(), 1);
    EXPECT_FALSE(Stack().isLocked());
    EXPECT_EQ(device.Text("Canvas/UIHeader/Bar/Back"), "Home");
    EXPECT_TRUE(Back().Interactable);
    const auto& groups = device.H().Get("Canvas/CategoryView/CategoryChooser/Groups");
    ASSERT_EQ(groups.ChildCount(), 2u) << "one slide per group";
    EXPECT_EQ(GuideDevice::TextOf(*groups.Child(0)), "Monastery buildings");
    const auto& slides = device.H().Get("Canvas/CategoryView/SubCategoryChooser/Slides");
    EXPECT_EQ(GuideDevice::TextOf(*slides.Child(0)->Child(3)), "CHURCH");

    device.H().RunScript(R"([{"tap": "Canvas/UIHeader/Bar/Back"}, {"wait": 1}])");
    EXPECT_TRUE(device.Shown("Canvas/HomeView"));
    // The subcategory slides are checked apart from their view, as they have an active flag of
    // their own.
    EXPECT_FALSE(device.H().Get("Canvas/CategoryView/SubCategoryChooser").ActiveSelf());
    EXPECT_EQ(Stack().count(), 0);
    EXPECT_FALSE(Stack().isLocked());
    EXPECT_NEAR(Back().Alpha, 0.2f, 1e-3);
    EXPECT_TRUE(device.H().State("Canvas/HomeView/Start").Interactable) << "the home view works again";

    // This is the device's back key and not the header button, so it reaches the shell even though
    // that button is disabled here.
    device.H().Back();
    device.Wait(1);
    EXPECT_TRUE(device.Shown("Canvas/HomeView")) << "back on the home view keeps the guide open";
    EXPECT_FALSE(device.H().GetPlatform().QuitRequested());
}

TEST_F(Navigation, BackPressesWhileLockedOrWithinTheGuardOnlyRefreshTheButton) {
    OpenCategories();
    auto& shell = device.Shell();

    // The handler is called directly below, so its own checks alone decide and the button's state
    // cannot hide them.
    Stack().lockIt(false);
    shell.StackActionHandler();
    // The second also outlasts the 0.3 s guard, so the ignored press cannot influence the next
    // one.
    device.Wait(1);
    EXPECT_TRUE(device.Shown("Canvas/CategoryView")) << "locked: ignored";
    Stack().unlockIt();

    shell.StackActionHandler();
    // A press that counts locks the history at once, so the lock tells an accepted press from an
    // ignored one without waiting for the transition.
    EXPECT_TRUE(Stack().isLocked());
    Stack().unlockIt(); // as if the transition had ended at once
    shell.StackActionHandler();
    EXPECT_FALSE(Stack().isLocked()) << "a second press within 0.3 s is ignored";
    device.Wait(0.31);
    // The first press's transition has been running during the wait. Unlocking again makes sure
    // that the time guard is the only thing left that could refuse the press.
    Stack().unlockIt();
    shell.StackActionHandler();
    EXPECT_TRUE(Stack().isLocked()) << "after 0.3 s a press counts again";
}

TEST_F(Navigation, StartTapsWhileTheHistoryIsLockedDoNothing) {
    // The same tap is made twice with only the lock differing, so the lock must be what stops the
    // first one.
    Stack().lockIt(false);
    OpenCategories();
    EXPECT_FALSE(device.H().Get("Canvas/CategoryView").ActiveSelf());
    EXPECT_TRUE(device.Shown("Canvas/HomeView"));
    Stack().unlockIt();
    OpenCategories();
    EXPECT_TRUE(device.Shown("Canvas/CategoryView"));
}

TEST_F(Navigation, BackWithTheMenuOpenOnlyClosesTheMenu) {
    OpenCategories();
    device.H().RunScript(R"([{"tap": "Canvas/UIHeader/Bar/Menu"}, {"wait": 0.5}])");
    ASSERT_TRUE(device.Shell().MenuIsOn);
    device.Shot("5_menu");
    // An X of about 0 means the panel's left edge has arrived at the screen's left edge.
    EXPECT_NEAR(device.H().State("Canvas/UIMenu/Panel").WorldRect.X, 0, 0.5);
    EXPECT_EQ(device.Text("Canvas/UIMenu/Panel/Home"), "Home");
    EXPECT_TRUE(device.H().Get("Canvas/UIMenu/Panel/List").ActiveSelf());
    EXPECT_TRUE(device.H().Get("Canvas/UIMenu/Panel/Map").ActiveSelf());

    // The menu takes this press for itself: the categories stay and their history entry is not
    // popped.
    device.H().Back();
    device.Wait(0.5);
    EXPECT_FALSE(device.Shell().MenuIsOn);
    EXPECT_FALSE(device.H().Get("Canvas/UIMenu").ActiveSelf());
    EXPECT_TRUE(device.Shown("Canvas/CategoryView"));
    EXPECT_EQ(Stack().count(), 1);
}

// Back from a game scene: the scene action is dropped and the view below it comes back at once,
// without the entrance animation, while the history itself lived through the scene load.
TEST_F(Navigation, ReloadFromAGameRestoresTheViewBelowIt) {
    OpenCategories();
    // The address is kept to compare identity. A history built anew by the loaded scene could hold
    // equal entries and still fail the check below.
    History* before = &Stack();
    // Pushed by hand as if a game had been opened, which leaves CATEGORY second from the top.
    Stack().set("SCENEACTION", "game_velmorin_maze");
    ASSERT_EQ(Stack().count(), 2);

    device.H().LoadScene("02_project_home");
    // Three frames are enough for the scene entry to be dropped but leave the restore still
    // running, so the restore flag can be seen set before it clears.
    device.H().RunFrames(3);
    EXPECT_EQ(&Stack(), before);
    EXPECT_EQ(Stack().count(), 1);
    EXPECT_EQ(Stack().get(1).name, "CATEGORY");
    EXPECT_TRUE(Stack().isInRestoreMode());
    // The result of the wait is not used; the check on the next line reports a restore that never
    // ended.
    device.RunUntil([&] { return !Stack().isInRestoreMode(); });
    EXPECT_FALSE(Stack().isInRestoreMode());
    EXPECT_FLOAT_EQ(device.H().State("Canvas/HomeView/Logo").Alpha, 1) << "no entrance animation";
    EXPECT_TRUE(device.Shown("Canvas/HomeView"))
        << "with two groups and categories, CATEGORY is the home view";
    EXPECT_FALSE(Stack().isLocked());
}

// Set-up failures are logged in the shell's failure format and end the run; nothing crashes.
TEST(NavigationSetup, AProjectIdWithoutAProjectIsLoggedAndQuits) {
    GuideDevice device;
    device.Start({.Prepare =
                      [](platform::Preferences& prefs) {
                          // The usual preferences go in first and the id after them, so 7 is the
                          // value that the start reads.
                          GuideDevice::Returning(prefs);
                          prefs.SetInt("Project", 7);
                      },
                  .FromBrand = false});
    device.Wait(1);
    auto& log = device.H().Log();
    // The expected text stops at the opening bracket, and the method and line are looked for by
    // their labels alone, so moving the logging code does not break the test.
    EXPECT_TRUE(
        log.Contains(platform::LogLevel::Error,
                     "RECEIVED ERROR: The selected project is null a.k.a. can't get it with this id: 7 ("));
    EXPECT_TRUE(log.Contains(" | Method: ")) << log.All();
    EXPECT_TRUE(log.Contains(" | Line: "));
    EXPECT_TRUE(
        log.Contains(platform::LogLevel::Error,
                     "INNER ERROR: ProjectHome module crashed: only one project is available and it is "
                     "invalid... exiting..."));
    EXPECT_TRUE(device.H().GetPlatform().QuitRequested());
    // The start must give up before it stores a category.
    EXPECT_FALSE(device.Prefs().HasKey("SelectedCategory"));
}

// An empty content database keeps the interface where it is, with the numbered notice.
TEST(NavigationSetup, AnEmptyContentDatabaseShowsTheNumberedToast) {
    GuideDevice device;
    device.Start({.Prepare =
                      [](platform::Preferences& prefs) {
                          GuideDevice::Returning(prefs);
                          // The database is replaced by a file of zero bytes, so the path exists
                          // but holds nothing. The unnamed stream creates the file and closes it
                          // within its own statement, before the start goes on.
                          const auto file =
                              platform::Platform::Current().GetPaths().DataDir / "1" / "database.db";
                          std::filesystem::remove(file);
                          std::ofstream{file};
                      },
                  .FromBrand = false});
    device.Wait(1);
    EXPECT_TRUE(device.H().Log().Contains(platform::LogLevel::Error,
                                          "UIBase.BasicSetupFinished's content database is empty!"));
    EXPECT_TRUE(device.H().Log().Contains(
        "[OVToast] 1002: An application error has occurred, please restart the application."));
    // The notice must reach the screen as well as the log.
    EXPECT_EQ(device.Text("Canvas/UIToast"),
              "1002: An application error has occurred, please restart the application.");
    // This differs from a project that cannot be found, which ends the run.
    EXPECT_FALSE(device.H().GetPlatform().QuitRequested());
}
