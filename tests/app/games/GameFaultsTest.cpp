#include "app/games/GameVelmorinBookPuzzleHotspot.h"
#include "app/games/GameVelmorinMazePlayerHandler.h"
#include "app/games/GameVelmorinPuzzle.h"
#include "app/games/UserActionVelmorinBookPuzzle.h"
#include "platform/ui/SimInput.h"
#include "platform/world2d/Body2D.h"
#include "tests/app/games/GameSceneFixture.h"

#include <algorithm>

// What a visitor's hands and the phone do to a game in the middle of a move: the game goes on,
// with no piece left stuck, no monk through a hedge, and every game still winnable.
namespace game_tests {
namespace {

class GameFaults : public GameScenes {
protected:
    platform::SimInput& Finger() { return H().App().Input(); }
    guide::Slider2& Tray() { return *H().Get("Canvas/MainView/Tray").GetComponent<guide::Slider2>(); }
    guide::GameVelmorinPuzzle& Puzzle() {
        return *H().Get("Canvas").GetComponent<guide::GameVelmorinPuzzle>();
    }
    platform::Element* FirstPiece() { return Tray().Slides().front()->Child(0); }
    float Shown(platform::Element* e) { return platform::OpacityGroup::EffectiveAlpha(*e); }
    // Picks up the first piece of the tray and moves it half way to the board.
    platform::Element* PickUp() {
        platform::Element* piece = FirstPiece();
        H().RunScript(R"([{"press": )" + Point(piece->WorldRect().Center()) +
                      R"(}, {"move": [[180, 360], 0.2]}])");
        EXPECT_TRUE(Puzzle().Dragging());
        EXPECT_EQ(Shown(piece), 0.f) << "the piece travels with the finger";
        return piece;
    }
    void ExpectReturned(platform::Element* piece) {
        EXPECT_FALSE(Puzzle().Dragging());
        EXPECT_EQ(Shown(piece), 1.f) << "back in the tray";
        EXPECT_EQ(Tray().Slides().size(), 9u);
    }
};

TEST_F(GameFaults, APuzzleDragThatEndsOddlyReturnsThePieceAndTheGameStaysWinnable) {
    OpenGame("game_velmorin_stone_puzzle");
    // The finger leaves the screen and lets go out there.
    platform::Element* piece = PickUp();
    H().RunScript(R"([{"move": [[-40, 700], 0.2]}, {"release": true}, {"wait": 0.5}])");
    ExpectReturned(piece);

    // The application is paused mid-drag; the finger is still down when it comes back.
    piece = PickUp();
    H().App().RaiseAppEvent(platform::AppEvent::Pause);
    H().RunFrames(2);
    ExpectReturned(piece);
    H().App().RaiseAppEvent(platform::AppEvent::Resume);
    H().RunScript(R"([{"release": true}, {"wait": 0.3}])");
    ExpectReturned(piece);

    // The input is reset under the finger (no release comes).
    piece = PickUp();
    H().GetCanvas().GetInput().Clear();
    H().RunFrames(2);
    ExpectReturned(piece);

    // A second finger joins and lifts while the first drags: the first keeps its piece.
    piece = PickUp();
    Finger().SecondPressAt({60, 100});
    H().RunFrames(2);
    Finger().SecondRelease();
    H().RunFrames(2);
    EXPECT_TRUE(Puzzle().Dragging());
    H().RunScript(R"([{"release": true}, {"wait": 0.5}])");
    ExpectReturned(piece);

    // A piece placed and the next one grabbed at once, before the first has left the tray: the
    // second drag waits for it, so no piece is taken out twice.
    const std::string board = "Canvas/MainView/BoardArea/Frame/Board/#";
    piece = FirstPiece();
    auto index = [](platform::Element* p) {
        return p->GetComponent<guide::GameVelmorinPuzzlePiece>()->index;
    };
    H().RunScript(R"([{"drag": [)" + Point(piece->WorldRect().Center()) + ", " +
                  Point(Centre(board + std::to_string(index(piece)))) + R"(, 0.3]}])");
    platform::Element* next = Tray().Slides()[1]->Child(0);
    H().RunScript(R"([{"press": )" + Point(next->WorldRect().Center()) +
                  R"(}, {"wait": 0.1}, {"release": true}, {"wait": 0.6}])");
    EXPECT_EQ(Tray().Slides().size(), 8u);
    PlayPuzzle(8, "stone_faults");
    ExpectWon("You arranged the floor image.");
}

TEST_F(GameFaults, BackMidDragPutsThePieceBackAndLeavesTheGame) {
    OpenGame("game_velmorin_stone_puzzle");
    platform::Element* piece = PickUp();
    H().Back();
    EXPECT_FALSE(Puzzle().Dragging());
    EXPECT_EQ(Shown(piece), 1.f);
    H().RunScript(R"([{"release": true}])");
    EXPECT_TRUE(device.RunUntil([&] { return ActiveScene() == "02_project_home"; }, 30));
}

TEST_F(GameFaults, TheMonkNeverPassesAHedge) {
    OpenGame("game_velmorin_maze");
    const std::string world = "Canvas/MainView/WorldView/World";
    auto* camera = H().Get(world).GetComponent<platform::Camera2D>();
    auto& monk = *H().Get(world + "/Monk").GetComponent<guide::GameVelmorinMazePlayerHandler>();
    auto at = [&] { return camera->ScreenToWorld(H().Get(world + "/Monk").WorldPosition()); };
    H().RunScript(R"([{"tap": ")" + world + R"(/Start"}, {"wait": 1.5}])");
    ASSERT_EQ(monk.gameState, guide::GameVelmorinMazePlayerHandler::Playing);
    // The gate behind him is closed; the outer hedges keep him in the maze whatever the finger
    // does: off the screen to the left, below it, and a frame of two seconds after a pause.
    auto inside = [&] {
        platform::Vec2 p = at();
        return p.X > -4.5f && p.X < 4.5f && p.Y > -5.0f && p.Y < 4.0f;
    };
    H().RunScript(R"([{"press": [180, 200]}, {"move": [[180, -300], 0.3]}, {"wait": 2}])");
    EXPECT_TRUE(inside()) << at().X << ", " << at().Y;
    H().RunScript(R"([{"move": [[-500, 300], 0.3]}, {"wait": 3}])");
    EXPECT_TRUE(inside()) << at().X << ", " << at().Y;
    H().GetPlatform().Loop().RunFrame(2.0);
    EXPECT_TRUE(inside()) << at().X << ", " << at().Y;

    // Paused with the finger down: he stops, and a second finger does not steer him.
    H().App().RaiseAppEvent(platform::AppEvent::Pause);
    H().RunFrames(1);
    EXPECT_EQ(H().Get(world + "/Monk").GetComponent<platform::Body2D>()->Velocity(), platform::Vec2{});
    H().RunScript(R"([{"release": true}, {"wait": 0.2}])");
    platform::Vec2 still = at();
    Finger().SecondPressAt({300, 500});
    H().RunFrames(30);
    Finger().SecondRelease();
    H().RunFrames(2);
    EXPECT_NEAR((at() - still).Length(), 0, 1e-3);

    // And the game can still be won from wherever he stands.
    std::vector<platform::Vec2> way = WayThroughTheMaze(*H().Get(world).GetComponent<platform::World2D>());
    ASSERT_FALSE(way.empty());
}

TEST_F(GameFaults, SnailTallyLeftMidRippleComesBackWhole) {
    OpenGame("game_velmorin_snail");
    device.Wait(1.2);
    H().RunScript(R"([{"tap": "Canvas/MainView/Boxes/Box3"}, {"wait": 0.06}, {"tap": "Canvas/BackBtn"}])");
    ASSERT_TRUE(device.RunUntil([&] { return ActiveScene() == "02_project_home"; }, 30));
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(device.Prefs().GetInt("GameVelmorinSnail" + std::to_string(k), -1), k <= 3 ? 1 : 0) << k;
    }
    device.Wait(2);
    OpenGame("game_velmorin_snail");
    device.Wait(1.5);
    for (int k = 0; k < 6; ++k) {
        EXPECT_NEAR(H().State("Canvas/MainView/Boxes/Box" + std::to_string(k)).Alpha, k <= 3 ? 1.f : 0.3f,
                    1e-3)
            << k;
    }
}

TEST_F(GameFaults, APlacedBookLabelIsNotPlacedAgainWhileTheSliderSettles) {
    OpenGame("game_velmorin_book_puzzle");
    device.Wait(1);
    auto& game = *H().Get("Canvas").GetComponent<guide::UserActionVelmorinBookPuzzle>();
    auto& slider = *H().Get("Canvas/MainView/Labels").GetComponent<guide::Slider2>();
    const std::string spots = "Canvas/MainView/WorldView/World/Spots/";
    // Slide to an endpaper label: it fits two spots.
    for (int i = 0; i < 14 && game.Current().ListIndex != 0 && game.Current().ListIndex != 13; ++i) {
        H().RunScript(R"([{"tap": "Canvas/MainView/Labels/Arrows/Right"}, {"wait": 0.6}])");
    }
    ASSERT_TRUE(game.Current().ListIndex == 0 || game.Current().ListIndex == 13);
    auto tapSpot = [&](const std::string& name, double wait) {
        H().RunScript(R"([{"tap_at": )" + Point(H().Get(spots + name).WorldPosition()) + R"(}, {"wait": )" +
                      std::to_string(wait) + "}]");
    };
    tapSpot("PastedEndpaper", 0.05);
    EXPECT_TRUE(game.Current().Empty()) << "the placed label is let go at once";
    tapSpot("FreeEndpaper", 0.7);
    EXPECT_FALSE(
        H().Get(spots + "FreeEndpaper").GetComponent<guide::GameVelmorinBookPuzzleHotspot>()->locked);
    EXPECT_EQ(slider.Slides().size(), 13u) << "one label left the slider, not two";
    // The other endpaper label is still there for the second spot.
    int endpapers = 0;
    for (platform::Element* slide : slider.Slides()) {
        int index = slide->GetComponent<guide::GameVelmorinPuzzlePiece>()->index;
        endpapers += index == 0 || index == 13;
    }
    EXPECT_EQ(endpapers, 1);
}

} // namespace
} // namespace game_tests
