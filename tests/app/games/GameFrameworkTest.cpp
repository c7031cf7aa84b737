/*
 * Drives the game scenes through the guide's own menu to check their intro dialog and the back
 * key. One fixture runs the guide as the base class starts it, the other restarts it in Hungarian.
 * Games are opened one after another on the same device, so each round has to end back at the
 * guide, where the menu for the next one is.
 */
#include "app/project/UIBase.h"
#include "app/shell/Translations.h"
#include "tests/app/games/GameSceneFixture.h"

// What the game scenes share: their intro dialog, and the back key.
namespace game_tests {
namespace {

const char* const Games[] = {"game_velmorin_snail",        "game_velmorin_maze",
                             "game_velmorin_stone_puzzle", "game_velmorin_saint_orvel",
                             "game_velmorin_plant_search", "game_velmorin_book_puzzle"};

// The dialog under the canvas, when one was made.
platform::Element* DialogOf(platform::SceneHarness& h) {
    // Looks at direct children only; null means that no dialog has been made, which the tests use
    // as an answer and not as an error.
    for (platform::Element* child : h.Get("Canvas").Children()) {
        if (child->Name() == "UIDialog") {
            return child;
        }
    }
    return nullptr;
}

class HungarianGames : public GameScenes {
protected:
    // The base constructor has already started the device and set the seed. This second start
    // replaces the preferences, so the language is in place before the guide comes up.
    HungarianGames() {
        device.Start({.Prepare = [](platform::Preferences& prefs) {
            GuideDevice::Returning(prefs);
            prefs.SetString("SelectedLanguage", "hu");
        }});
        device.Wait(2);
    }
};

TEST_F(GameScenes, EnglishGamesShowNoIntroDialog) {
    for (const char* game : Games) {
        OpenGame(game);
        // Together with the two seconds inside OpenGame this outlasts the longest dialog delay,
        // one second, so a late dialog would be caught.
        device.Wait(1.5);
        EXPECT_EQ(DialogOf(H()), nullptr) << game;
        H().RunScript(R"([{"tap": "Canvas/BackBtn"}, {"wait": 2}])");
    }
}

// Opens the games by script and not with OpenGame, whose two-second wait would run past the delay
// being measured.
TEST_F(HungarianGames, EachGameShowsItsDialogAfterItsDelay) {
    guide::Translations hu("hu");
    const struct {
        const char* Game;
        const char* Key;
        double Delay;
    } games[] = {
        {"game_velmorin_snail", "game_velmorin_snail_dialog", 1},
        {"game_velmorin_maze", "game_velmorin_maze_dialog", 0.8},
        {"game_velmorin_stone_puzzle", "game_velmorin_puzzle_dialog", 1},
        {"game_velmorin_saint_orvel", "game_velmorin_puzzle_dialog", 1},
        {"game_velmorin_plant_search", "game_velmorin_plant_search_dialog", 1},
        {"game_velmorin_book_puzzle", "game_velmorin_book_puzzle_dialog", 1},
    };
    for (const auto& g : games) {
        H().RunScript(
            R"([{"tap": "Canvas/UIHeader/Bar/Menu"}, {"wait": 0.6}, {"tap": "Canvas/UIMenu/Panel/)" +
            std::string(g.Game) + R"("}])");
        ASSERT_TRUE(device.RunUntil([&] { return ActiveScene() == g.Game; }, 30)) << g.Game;
        // The shell is ready a few frames later; the dialog's box comes in after the game's delay.
        ASSERT_TRUE(device.RunUntil([&] { return DialogOf(H()) != nullptr; }, 30)) << g.Game;
        platform::Element* dialog = DialogOf(H());
        EXPECT_EQ(GuideDevice::TextOf(*dialog->Child(1)->Child(0)), hu.Get(g.Key)) << g.Game;
        // Brackets the delay, counted from the moment the dialog is found: with a delay of 1 the
        // box is still unseen at 0.9 s and fully shown at 1.4 s; for the maze the two moments are
        // 0.7 s and 1.2 s.
        device.Wait(g.Delay - 0.1);
        EXPECT_LT(platform::OpacityGroup::EffectiveAlpha(*dialog->Child(1)), 0.05f) << g.Game;
        device.Wait(0.5);
        EXPECT_GT(platform::OpacityGroup::EffectiveAlpha(*dialog->Child(1)), 0.95f) << g.Game;
        if (std::string(g.Game) == "game_velmorin_maze") {
            device.Shot("maze_dialog_hu");
        }
        H().RunScript(R"([{"tap_text": "Ok"}, {"wait": 0.5}, {"tap": "Canvas/BackBtn"}, {"wait": 2}])");
        ASSERT_EQ(ActiveScene(), "02_project_home");
    }
}

TEST_F(GameScenes, BackClosesTheMenuFirstAndIsIgnoredWhileTheSceneLoads) {
    H().RunScript(
        R"([{"tap": "Canvas/UIHeader/Bar/Menu"}, {"wait": 0.6}, {"tap": "Canvas/UIMenu/Panel/game_velmorin_snail"}])");
    // The scene is loading: the history is locked and the back key does nothing.
    for (int frame = 0; frame < 20 && ActiveScene() != "game_velmorin_snail"; ++frame) {
        H().Back();
    }
    ASSERT_EQ(ActiveScene(), "game_velmorin_snail");
    // The scene is active by now but its shell is not ready. The wait after this press gives a
    // belated reaction time to show.
    H().Back();
    H().RunFrames(1);
    device.Wait(1.5);
    EXPECT_EQ(ActiveScene(), "game_velmorin_snail") << "pressed before the shell was ready";

    H().RunScript(R"([{"tap": "Canvas/UIHeader/Bar/Menu"}, {"wait": 0.6}])");
    ASSERT_TRUE(H().Get("Canvas").GetComponent<guide::UIBase>()->MenuIsOn);
    H().RunScript(R"([{"back": true}, {"wait": 0.6}])");
    EXPECT_FALSE(H().Get("Canvas/UIMenu").ActiveSelf()) << "the first press closes the menu";
    EXPECT_EQ(ActiveScene(), "game_velmorin_snail");
    // With the menu closed, the same key now leaves the game.
    H().RunScript(R"([{"back": true}])");
    EXPECT_TRUE(device.RunUntil([&] { return ActiveScene() == "02_project_home"; }, 30));
}

} // namespace
} // namespace game_tests
