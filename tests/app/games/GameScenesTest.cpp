/*
 * Plays the guide's mini-games the way a visitor would and checks what the scene shows afterwards.
 * Each test opens one game, drives it with JSON scripts of taps, drags and waits, and then reads
 * component state, alphas, stored preferences or the finish text. The scripts are glued together
 * from raw strings, with element paths and points spliced in between. Script steps and waits move
 * the app's time on, so the state read after a script depends on the waits inside it.
 */
#include "app/games/GameVelmorinBookPuzzleHotspot.h"
#include "app/games/GameVelmorinMazePlayerHandler.h"
#include "app/games/GameVelmorinPuzzlePiece.h"
#include "app/games/UserActionVelmorinBookPuzzle.h"
#include "tests/app/games/GameSceneFixture.h"

#include <algorithm>

namespace game_tests {

// Walks the whole maze with a single press: the finger goes down on the first waypoint, stays down
// from script to script, and is lifted only after the last move.
TEST_F(GameScenes, MazeLeadsTheMonkThroughTheHedgesIntoTheChurch) {
    OpenGame("game_velmorin_maze");
    const std::string world = "Canvas/MainView/WorldView/World";
    auto* camera = H().Get(world).GetComponent<platform::Camera2D>();
    auto& monk = *H().Get(world + "/Monk").GetComponent<guide::GameVelmorinMazePlayerHandler>();
    device.Shot("maze_1_start");

    // The waypoints are worked out from the world that is loaded, so the test holds no maze
    // coordinates of its own.
    std::vector<platform::Vec2> way = WayThroughTheMaze(*H().Get(world).GetComponent<platform::World2D>());
    // Nine points give both halves of the walk some steps. With exactly nine, way.size() / 2 is 4,
    // so the first script covers points 1 to 3 and the second 4 to 8.
    ASSERT_GE(way.size(), 9u) << "the walls leave a way from the gate to the church";
    // The finger goes two units below where the monk is to walk.
    auto finger = [&](platform::Vec2 w) { return Point(camera->WorldToScreen(w - platform::Vec2{0, 2})); };
    // Makes one move step for each waypoint from "from" up to, but not including, "to". The comma
    // goes before each step except the first, because JSON allows none after the last: walk(1, 3)
    // gives moves to points 1 and 2 with one comma between them.
    auto walk = [&](size_t from, size_t to) {
        std::string steps = "[";
        for (size_t i = from; i < to; ++i) {
            steps += std::string(i == from ? "" : ", ") + R"({"move": [)" + finger(way[i]) + ", 0.25]}";
        }
        return steps + "]";
    };
    // The press comes after a wait that lets the game reach Playing, and no release follows it.
    // The finger is therefore still down when the next RunScript starts.
    H().RunScript(R"([{"tap": ")" + world + R"(/Start"}, {"wait": 1.5}, {"press": )" + finger(way[0]) + "}]");
    ASSERT_EQ(monk.gameState, guide::GameVelmorinMazePlayerHandler::Playing);
    H().RunScript(walk(1, way.size() / 2));
    device.Shot("maze_2_mid");
    // Begins at the index where the first half stopped short, so no waypoint is skipped or walked
    // twice.
    H().RunScript(walk(way.size() / 2, way.size()));
    // Aims one unit above the last waypoint. As the finger is placed two units below its aim, it
    // ends one unit below that waypoint, and the monk is drawn one unit past it.
    H().RunScript(R"([{"move": [)" + finger(way.back() + platform::Vec2{0, 1}) +
                  R"(, 0.4]}, {"release": true}, {"wait": 1.5}])");
    EXPECT_EQ(monk.gameState, guide::GameVelmorinMazePlayerHandler::Won);
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(H().State("Canvas/Markers/Marker" + std::to_string(k)).Colour->ToHtml(), "#c69c58ff") << k;
    }
    ExpectWon("The monk got inside the church.");
    device.Shot("maze_3_won");
    BackToGuide();
}

TEST_F(GameScenes, MazeMonkWaitsForTheStartTapAndStopsWhenTheFingerLifts) {
    OpenGame("game_velmorin_maze");
    const std::string world = "Canvas/MainView/WorldView/World";
    auto& monk = *H().Get(world + "/Monk").GetComponent<guide::GameVelmorinMazePlayerHandler>();
    auto* camera = H().Get(world).GetComponent<platform::Camera2D>();
    // Reads the element anew on each call. The result is a screen position, which is why the
    // distances further down go through ScreenToWorld before they are compared with waypoints.
    auto position = [&] { return H().Get(world + "/Monk").WorldPosition(); };
    platform::Vec2 before = position();
    H().RunScript(R"([{"drag": [[180, 300], [100, 400], 0.5]}, {"wait": 0.3}])");
    EXPECT_EQ(position(), before) << "touching the maze before the start does nothing";
    H().RunScript(R"([{"tap": ")" + world + R"(/Start"}, {"wait": 1.5}])");
    ASSERT_EQ(monk.gameState, guide::GameVelmorinMazePlayerHandler::Playing);
    // Held still two units below a point along the first corridor: the monk walks there and
    // stays; lifting the finger stops him where he is.
    std::vector<platform::Vec2> way = WayThroughTheMaze(*H().Get(world).GetComponent<platform::World2D>());
    ASSERT_GE(way.size(), 2u);
    const platform::Vec2 start = camera->ScreenToWorld(position());
    // Four fifths of the way along the first leg, short of the corner, so the monk can walk to it
    // in a straight line. For a leg from (0, 0) to (0, 5) the target is (0, 4).
    const platform::Vec2 target = way[0] + (way[1] - way[0]) * 0.8f;
    const std::string finger = Point(camera->WorldToScreen(target - platform::Vec2{0, 2}));
    auto travelled = [&] { return (camera->ScreenToWorld(position()) - start).Length(); };
    // The finger is down for only 0.05, and the 0.3 after the release would let a monk who kept
    // walking come closer to the target. The two bounds below show that he set off and that he did
    // not arrive.
    H().RunScript(R"([{"press": )" + finger + R"(}, {"wait": 0.05}, {"release": true}, {"wait": 0.3}])");
    const float lifted = travelled();
    EXPECT_GT(lifted, 0.05f);
    EXPECT_LT(lifted, (target - start).Length() - 0.2f) << "stopped at once, short of the target";
    // The same press again takes him on from where he stopped, this time held long enough to
    // arrive.
    H().RunScript(R"([{"press": )" + finger + R"(}, {"wait": 1}])");
    EXPECT_NEAR((camera->ScreenToWorld(position()) - target).Length(), 0, 0.02f) << "there, and staying";
    // Held for longer and then released: he must neither drift past the target nor jump when the
    // finger lifts.
    H().RunScript(R"([{"wait": 0.5}, {"release": true}])");
    EXPECT_NEAR((camera->ScreenToWorld(position()) - target).Length(), 0, 0.02f);
}

TEST_F(GameScenes, StonePuzzleTakesEachPieceOnItsOwnCellOnly) {
    OpenGame("game_velmorin_stone_puzzle");
    device.Shot("stone_1_start");
    const std::string board = "Canvas/MainView/BoardArea/Frame/Board";
    auto& tray = *H().Get("Canvas/MainView/Tray").GetComponent<guide::Slider2>();
    platform::Element* piece = tray.Slides().front()->Child(0);
    const int index = piece->GetComponent<guide::GameVelmorinPuzzlePiece>()->index;
    // Drags the piece from wherever its centre is now, then waits for it to travel back. Nine
    // slides and full opacity together mean that the drop was refused and the piece is whole in
    // the tray again.
    auto drag = [&](platform::Vec2 to) {
        H().RunScript(R"([{"drag": [)" + Point(piece->WorldRect().Center()) + ", " + Point(to) +
                      R"(, 0.4]}, {"wait": 0.8}])");
        EXPECT_EQ(tray.Slides().size(), 9u);
        EXPECT_EQ(platform::OpacityGroup::EffectiveAlpha(*piece), 1.f) << "back at its place in the tray";
    };
    // A wrong cell, and outside the board.
    drag(Centre(board + "/#" + std::to_string((index + 1) % 9)));
    drag({180, 600});
    // A press on the tray's free area scrolls it as usual; no piece is taken.
    platform::Rect area = tray.GetElement().WorldRect();
    // Starts just inside the corner of the tray's rectangle, at the height of its margin, and
    // stays at that height for the whole drag.
    H().RunScript(R"([{"drag": [)" + Point({area.X + 2, area.Y + 4}) + ", " +
                  Point({area.X + 200, area.Y + 4}) + R"(, 0.3]}, {"wait": 0.6}])");
    EXPECT_EQ(tray.Slides().size(), 9u);

    PlayPuzzle(9, "stone");
    ExpectWon("You arranged the floor image.");
    EXPECT_FALSE(H().State("Canvas/MainView").Interactable) << "the board no longer reacts";
    device.Shot("stone_3_won");
    BackToGuide();
}

TEST_F(GameScenes, IconPuzzleOfTwelvePortraitPiecesIsCompleted) {
    OpenGame("game_velmorin_saint_orvel");
    device.Shot("icon_1_start");
    platform::Vec2 board = H().Get("Canvas/MainView/BoardArea/Frame/Board").Size();
    // Three columns over four rows of square pieces make the board 3 / 4 as wide as it is high.
    EXPECT_NEAR(board.X / board.Y, 0.75f, 0.01f) << "3 × 4 square pieces";
    PlayPuzzle(12, "icon");
    ExpectWon("You arranged the image.");
    device.Shot("icon_3_won");
    BackToGuide();
}

TEST_F(GameScenes, SnailTallyRipplesPersistsAndStartsAgainWhenWon) {
    OpenGame("game_velmorin_snail");
    device.Wait(1);
    device.Shot("snail_1_start");
    auto box = [](int k) { return "Canvas/MainView/Boxes/Box" + std::to_string(k); };
    // Writes the six boxes as one string: 1 for fully opaque, 0 for dimmed, and ? for an alpha in
    // between, which means that a box is still fading. A comparison made too early therefore fails
    // visibly instead of passing by chance.
    auto lit = [&] {
        std::string pattern;
        for (int k = 0; k < 6; ++k) {
            pattern += H().State(box(k)).Alpha > 0.99f ? '1' : H().State(box(k)).Alpha < 0.31f ? '0' : '?';
        }
        return pattern;
    };
    EXPECT_EQ(lit(), "000000");
    // A tap on box k sets the tally to k + 1, so box 2 lights the first three.
    H().RunScript(R"([{"tap": ")" + box(2) + R"("}, {"wait": 0.6}])");
    EXPECT_EQ(lit(), "111000");
    // Two frames after the first tap the ripple is still running. Had the tap on box 5 been queued
    // instead of dropped, all six would be lit at the end.
    H().RunScript(R"([{"tap": ")" + box(0) + R"("}, {"frames": 2}, {"tap": ")" + box(5) +
                  R"("}, {"wait": 0.6}])");
    EXPECT_EQ(lit(), "100000") << "a tap during the ripple is ignored";
    H().RunScript(R"([{"tap": ")" + box(3) + R"("}, {"wait": 0.6}])");
    device.Shot("snail_2_mid");
    // The keys count from zero, so with four snails key 3 is the last one set and key 4 is still
    // 0.
    EXPECT_EQ(device.Prefs().GetInt("GameVelmorinSnail3"), 1);
    EXPECT_EQ(device.Prefs().GetInt("GameVelmorinSnail4"), 0);

    // Leaving after four and coming back shows four.
    BackToGuide();
    OpenGame("game_velmorin_snail");
    device.Wait(1.5);
    EXPECT_EQ(lit(), "111100");

    H().RunScript(R"([{"tap": ")" + box(5) + R"("}, {"wait": 0.3}])");
    EXPECT_FALSE(H().Get("Canvas/FinishedText").ActiveSelf())
        << "not before the ripple has reached the last box";
    H().RunScript(R"([{"wait": 1.2}])");
    EXPECT_EQ(lit(), "111111");
    ExpectWon("You have found all the snails!");
    EXPECT_FALSE(H().State(box(0)).Interactable) << "the boxes no longer react";
    for (int k = 0; k < 6; ++k) {
        // The default of -1 tells a stored 0 from a key that is not there.
        EXPECT_EQ(device.Prefs().GetInt("GameVelmorinSnail" + std::to_string(k), -1), 0)
            << "the tally starts again";
    }
    device.Shot("snail_3_won");
    BackToGuide();
    OpenGame("game_velmorin_snail");
    device.Wait(1.5);
    EXPECT_EQ(lit(), "000000");
}

TEST_F(GameScenes, PlantSearchKeepsTheMarksOfEachTaskUntilAllAreFound) {
    OpenGame("game_velmorin_plant_search");
    device.Wait(1);
    device.Shot("plants_1_start");
    auto box = [](int k) { return "Canvas/MainView/Boxes/Box" + std::to_string(k); };
    auto found = [&](int k) { return H().State(box(k)).Alpha > 0.99f; };
    // Turns to the next task and waits for the change to end before the boxes are read or tapped.
    auto next = [&] {
        H().RunScript(R"([{"tap": "Canvas/MainView/Categories/Arrows/Right"}, {"wait": 1}])");
    };
    H().RunScript(R"([{"tap": ")" + box(1) + R"("}, {"wait": 0.5}, {"tap": ")" + box(1) +
                  R"("}, {"wait": 0.5}])");
    EXPECT_FALSE(found(1)) << "a second tap unmarks";
    H().RunScript(R"([{"tap": ")" + box(0) + R"("}, {"wait": 0.5}])");
    EXPECT_TRUE(found(0));
    next();
    EXPECT_FALSE(found(0)) << "the first task's mark is not the second's";
    EXPECT_TRUE(H().Get("Canvas/MainView/Plants2").ActiveSelf());
    EXPECT_FALSE(H().Get("Canvas/MainView/Plants1").ActiveSelf());
    H().RunScript(R"([{"tap": "Canvas/MainView/Categories/Arrows/Left"}, {"wait": 1}])");
    EXPECT_TRUE(found(0)) << "and comes back with its task";
    EXPECT_EQ(GuideDevice::TextOf(*H().Get("Canvas/MainView/Plants1/Slides").Child(1)),
              "2. Melissa officinalis");

    // Box 0 is still marked from before, so these two taps complete the first task.
    H().RunScript(R"([{"tap": ")" + box(1) + R"("}, {"wait": 0.4}, {"tap": ")" + box(2) +
                  R"("}, {"wait": 0.4}])");
    next();
    H().RunScript(R"([{"tap": ")" + box(0) + R"("}, {"wait": 0.4}, {"tap": ")" + box(1) +
                  R"("}, {"wait": 0.4}, {"tap": ")" + box(2) + R"("}, {"wait": 0.4}])");
    device.Shot("plants_2_mid");
    next();
    // Two of the last task's three marks leave the game open; the third, below, ends it.
    H().RunScript(R"([{"tap": ")" + box(0) + R"("}, {"wait": 0.4}, {"tap": ")" + box(1) +
                  R"("}, {"wait": 0.4}])");
    EXPECT_FALSE(H().Get("Canvas/FinishedText").ActiveSelf());
    H().RunScript(R"([{"tap": ")" + box(2) + R"("}, {"wait": 1.5}])");
    ExpectWon("You've found all the herbs.");
    // Nine keys, three for each of the three tasks, are all written back to 0 by the win. A
    // missing key would read as -1.
    for (int k = 0; k < 9; ++k) {
        EXPECT_EQ(device.Prefs().GetInt("GameVelmorinPlantSearch" + std::to_string(k), -1), 0) << k;
    }
    device.Shot("plants_3_won");
    BackToGuide();
}

TEST_F(GameScenes, BookPuzzleTakesEachNameOnItsOwnSpot) {
    OpenGame("game_velmorin_book_puzzle");
    device.Wait(1);
    device.Shot("book_1_start");
    auto& game = *H().Get("Canvas").GetComponent<guide::UserActionVelmorinBookPuzzle>();
    auto spots = H().Get("Canvas/MainView/WorldView/World/Spots").Children();
    ASSERT_EQ(spots.size(), 14u);
    auto& slider = *H().Get("Canvas/MainView/Labels").GetComponent<guide::Slider2>();
    ASSERT_EQ(slider.Slides().size(), 14u);
    // Finds the first spot still free that accepts the label, or with wanted false the first one
    // that does not. Locked spots are passed over because several spots may list the same label.
    auto spotFor = [&](int label, bool wanted) -> platform::Element* {
        for (platform::Element* spot : spots) {
            auto* hotspot = spot->GetComponent<guide::GameVelmorinBookPuzzleHotspot>();
            const auto& accept = hotspot->AcceptableSliderIndexes;
            bool fits = std::find(accept.begin(), accept.end(), label) != accept.end();
            if (fits == wanted && !hotspot->locked) {
                return spot;
            }
        }
        return nullptr;
    };
    auto tap = [&](platform::Element* spot) {
        H().RunScript(R"([{"tap_at": )" + Point(spot->WorldPosition()) + R"(}, {"wait": 0.7}])");
    };
    // A wrong spot keeps the label and the question mark.
    platform::Element* wrong = spotFor(game.Current().ListIndex, false);
    tap(wrong);
    EXPECT_FALSE(wrong->GetComponent<guide::GameVelmorinBookPuzzleHotspot>()->locked);
    EXPECT_EQ(slider.Slides().size(), 14u);

    // Asks the game for its current label in each round, since placing one changes the choice.
    // Taking the first free spot works as long as it is not the only one left for a later label;
    // the check for null would show that.
    for (int placed = 0; placed < 14; ++placed) {
        guide::CurrentLabel label = game.Current();
        ASSERT_FALSE(label.Empty()) << placed;
        platform::Element* spot = spotFor(label.ListIndex, true);
        ASSERT_NE(spot, nullptr) << label.Text;
        tap(spot);
        auto* hotspot = spot->GetComponent<guide::GameVelmorinBookPuzzleHotspot>();
        EXPECT_TRUE(hotspot->locked) << label.Text;
        ASSERT_NE(hotspot->WrittenLabel(), nullptr);
        EXPECT_EQ(GuideDevice::TextOf(*hotspot->WrittenLabel()), label.Text);
        // The slider loses one label per round: 13 are left after the first and none after the
        // last.
        EXPECT_EQ(slider.Slides().size(), size_t(13 - placed));
        if (placed == 6) {
            device.Shot("book_2_mid");
        }
    }
    device.Wait(1.5);
    ExpectWon("You've pasted the book parts.");
    device.Shot("book_3_won");
    BackToGuide();
}

} // namespace game_tests
