/*
 * Exercises the stack of visited views behind the back navigation. Entries go in through set and
 * come off through removeActive, and reads below the bottom give a "HOME" entry instead of
 * failing. A timed lock and a restore mode work beside the stack; while restoring, pushes and pops
 * are held back until the view to be restored pushes its own entry. Some tests fill the public
 * list directly, which goes around the rules of set.
 */
#include "app/project/History.h"

#include "platform/core/Log.h"
#include "platform/sim/SimPlatform.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Element.h"

#include <gtest/gtest.h>

using guide::History;
using guide::HistoryInfo;

namespace {

class HistoryTest : public ::testing::Test {
protected:
    HistoryTest() {
        history = canvas.Root().AddChild("History")->AddComponent<History>();
        // One frame lets the new component start before a test uses it.
        sim.RunFrames(1);
    }

    // Lists the names from the bottom of the stack to the top.
    std::string Names() {
        std::string names;
        for (auto& entry : history->history) {
            names += (names.empty() ? "" : " ") + entry.name;
        }
        return names;
    }

    platform::SimPlatform sim;
    platform::Canvas canvas;
    History* history = nullptr;
};

} // namespace

TEST_F(HistoryTest, PushKeepsNoDuplicateOnTopAndReadsBelowTheBottomGiveHome) {
    struct Push {
        const char* name;
        int id;
        int category;
    };
    // An entry is dropped only if it equals the one on top: the second "LIST" with category 10
    // goes, the one with 11 stays, and of the "DETAILS" only the repeated 100 goes. Seven pushes
    // leave five entries.
    const Push pushes[] = {{"CATEGORY", 0, 0},   {"LIST", 0, 10},      {"LIST", 0, 10},     {"LIST", 0, 11},
                           {"DETAILS", 100, 10}, {"DETAILS", 100, 10}, {"DETAILS", 110, 10}};
    for (auto& p : pushes) {
        history->set(p.name, "02_project_home", p.id, 0, p.category);
    }
    EXPECT_EQ(Names(), "CATEGORY LIST LIST DETAILS DETAILS");
    EXPECT_EQ(history->historyElementCount, 5);
    // Reads count from the top, beginning with 1, so get(6) lies one below the last of five
    // entries.
    EXPECT_EQ(history->get(1).id, 110);
    EXPECT_EQ(history->getPrev().id, 100);
    EXPECT_EQ(history->get(6).name, "HOME");
    EXPECT_EQ(history->get(6).scene, "02_project_home");

    // Two pops more than there are entries.
    for (int i = 0; i < 7; ++i) {
        history->removeActive();
    }
    EXPECT_EQ(history->count(), 0) << "popping an empty stack does nothing";
    for (auto entry : {history->get(1), history->getPrev()}) {
        EXPECT_EQ(entry.name, "HOME");
        EXPECT_EQ(entry.scene, "02_project_home");
        EXPECT_EQ(entry.id, 0);
    }
}

TEST_F(HistoryTest, NothingGoesOnTopOfTheSceneActionOfItsOwnScene) {
    history->set("SCENEACTION", "game_velmorin_maze");
    // Refused because it names the scene of the action on top; the "LIST" after it belongs to
    // another scene and is accepted.
    history->set("MAP", "game_velmorin_maze");
    history->set("LIST", "02_project_home");
    EXPECT_EQ(Names(), "SCENEACTION LIST");
    EXPECT_EQ(history->debug("Back"), "Back: HOME | SCENEACTION0[game_velmorin_maze] | LIST0");
    history->history.clear();
    EXPECT_EQ(history->debug(""), "-");
}

TEST_F(HistoryTest, AutomaticUnlockAfterThreeSecondsUnlessRelockedOrUnlocked) {
    history->lockIt(true);
    // 2.9 and then 3.1 seconds in all, one check on each side of the limit.
    sim.RunSeconds(2.9);
    EXPECT_TRUE(history->isLocked());
    sim.RunSeconds(0.2);
    EXPECT_FALSE(history->isLocked());

    history->lockIt(true);
    sim.RunSeconds(2);
    history->lockIt(false); // a later lock without the automatic unlock replaces it
    // Four seconds after the first lock, so its automatic unlock would have fired by now.
    sim.RunSeconds(2);
    EXPECT_TRUE(history->isLocked());

    history->unlockIt();
    history->lockIt(true);
    history->unlockIt();
    history->lockIt(false);
    // Longer than three seconds, so a timer left from the lock before the unlock would show.
    sim.RunSeconds(4);
    EXPECT_TRUE(history->isLocked()) << "the stopped automatic unlock does not fire later";
}

TEST_F(HistoryTest, RestoreModeRules) {
    struct Case {
        const char* label;
        std::vector<HistoryInfo> stack;
        bool restore;
        const char* point; // the restore point's name
        size_t left;       // entries left
    };
    const HistoryInfo category{"CATEGORY", "02_project_home"};
    const HistoryInfo list{"LIST", "02_project_home", 0, 0, 10};
    HistoryInfo forcedMap{"MAP", "02_project_home", 0, 0, 10};
    forcedMap.forceRestore = true;
    const HistoryInfo game{"SCENEACTION", "game_velmorin_maze"};
    const HistoryInfo ownAction{"SCENEACTION", ""}; // of the active scene (none in this test)
    // Coming back from another scene's action takes that entry off and restores the one below it,
    // or "HOME" if nothing is left. An empty scene name equals that of the active scene here, so
    // the last case stays as it is.
    const Case cases[] = {
        {"empty stack", {}, false, "HOME", 0},
        {"a plain entry", {category, list}, false, "LIST", 2},
        {"forced by the menu", {category, forcedMap}, true, "MAP", 2},
        {"back from a game", {category, game}, true, "CATEGORY", 1},
        {"back from a game to home", {game}, true, "HOME", 0},
        {"the scene's own action", {category, ownAction}, false, "SCENEACTION", 2},
    };
    for (auto& c : cases) {
        history->history = c.stack;
        // The History object is shared by all cases, so the mode of the case before has to be
        // ended first.
        history->unsetRestoreMode();
        history->setRestoreMode();
        EXPECT_EQ(history->isInRestoreMode(), c.restore) << c.label;
        EXPECT_EQ(history->getRestorePoint().name, c.point) << c.label;
        EXPECT_EQ(history->history.size(), c.left) << c.label;
    }
}

TEST_F(HistoryTest, InRestoreModePushesEndItWhenTheyMatchAndPopsWait) {
    // The last value, true, is forceRestore, which makes this entry the restore point without a
    // change of scene.
    history->history = {{"CATEGORY", "02_project_home"}, {"LIST", "02_project_home", 0, 0, 10, true}};
    history->setRestoreMode();
    ASSERT_TRUE(history->isInRestoreMode());
    history->removeActive();
    history->set("MAP", "02_project_home", 0, 0, 10);
    EXPECT_EQ(Names(), "CATEGORY LIST") << "neither pops nor pushes while restoring";
    EXPECT_TRUE(history->isInRestoreMode());
    // Agrees with the restore point in name, scene, id and category. It ends the mode and is not
    // added a second time, as the names below show.
    history->set("LIST", "02_project_home", 0, 0, 10);
    EXPECT_FALSE(history->isInRestoreMode()) << "the restored view pushed its own entry";
    EXPECT_EQ(history->getRestorePoint().name, "HOME");
    EXPECT_EQ(Names(), "CATEGORY LIST");
}
