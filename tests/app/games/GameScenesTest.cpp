#include "app/games/FoundMarks.h"
#include "app/games/GameVelmorinBookPuzzleHotspot.h"
#include "app/games/GameVelmorinMazePlayerHandler.h"
#include "app/games/GameVelmorinPuzzlePiece.h"
#include "app/games/UserActionVelmorinBookPuzzle.h"
#include "app/project/History.h"
#include "app/widgets/Slider2.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/OpacityGroup.h"
#include "platform/world2d/Camera2D.h"
#include "platform/world2d/Shape2D.h"
#include "platform/world2d/World2D.h"
#include "tests/support/GuideDevice.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <queue>

using testing_support::GuideDevice;

namespace {

std::string Point(platform::Vec2 p) {
    return "[" + std::to_string(p.X) + ", " + std::to_string(p.Y) + "]";
}

// An element of a tree dump by its path.
const nlohmann::json* InDump(const nlohmann::json& node, const std::string& path) {
    if (node.value("path", "") == path) {
        return &node;
    }
    if (!node.contains("children")) {
        return nullptr;
    }
    for (const auto& child : node["children"]) {
        if (const nlohmann::json* found = InDump(child, path)) {
            return found;
        }
    }
    return nullptr;
}

std::string TextIn(const nlohmann::json* node) {
    return node && (*node)["text"].is_string() ? (*node)["text"].get<std::string>() : "";
}

float AlphaIn(const nlohmann::json* node) {
    return node && (*node)["alpha"].is_number() ? (*node)["alpha"].get<float>() : -1;
}

// A returning visitor of the first edition opens a game from the menu of the guide. The games
// draw their orders from GUIDE_SEED, as scripted play does.
class GameScenes : public ::testing::Test {
protected:
    GameScenes() {
        setenv("GUIDE_SEED", "7", 1);
        device.Start({.Prepare = GuideDevice::Returning});
        device.Wait(2);
    }
    ~GameScenes() override { unsetenv("GUIDE_SEED"); }

    platform::SceneHarness& H() { return device.H(); }
    guide::History& Stack() { return *guide::History::Instance(); }
    std::string ActiveScene() { return H().Scenes().ActiveScene(); }

    void OpenGame(const std::string& key) {
        H().RunScript(
            R"([{"tap": "Canvas/UIHeader/Bar/Menu"}, {"wait": 0.6}, {"tap": "Canvas/UIMenu/Panel/)" + key +
            R"("}, {"wait": 2}])");
        ASSERT_EQ(ActiveScene(), key);
        ASSERT_EQ(Stack().get(1).name, "SCENEACTION");
        EXPECT_EQ(Stack().get(1).scene, key);
    }

    // The congratulation is up, as the tree dump shows it, with the success text of the key.
    void ExpectWon(const std::string& successText) {
        nlohmann::json dump = H().Dump();
        const nlohmann::json* card = InDump(dump, "Canvas/FinishedText");
        const nlohmann::json* text = InDump(dump, "Canvas/FinishedText/Text");
        ASSERT_TRUE(card && text);
        EXPECT_TRUE((*card)["activeInHierarchy"].get<bool>());
        EXPECT_NEAR(AlphaIn(card), 1.f, 1e-3);
        EXPECT_NE(TextIn(text).find(successText), std::string::npos) << text->dump();
        EXPECT_NEAR(AlphaIn(InDump(dump, "Canvas/Heading/Title")), 0.f, 1e-3) << "the heading went";
    }

    // The game's own back button leads back to the guide, which rebuilds its view (restore mode).
    void BackToGuide() {
        H().RunScript(R"([{"tap": "Canvas/BackBtn"}])");
        ASSERT_TRUE(device.RunUntil([&] { return ActiveScene() == "02_project_home"; }, 30));
        EXPECT_TRUE(device.RunUntil([&] { return Stack().isInRestoreMode(); }, 10))
            << "coming back from a game rebuilds the view";
        EXPECT_EQ(Stack().count(), 0) << "the game's entry is gone";
        device.Wait(2);
        EXPECT_TRUE(device.Shown("Canvas/HomeView"));
        EXPECT_FALSE(Stack().isInRestoreMode());
        EXPECT_FALSE(Stack().isLocked());
    }

    platform::Vec2 Centre(const std::string& path) { return H().Get(path).WorldRect().Center(); }

    GuideDevice device;
};

// The maze's cells (one world unit each, 9 × 9, the top-left corner at (-4.5, 4)) and the way
// through them as the walls allow it: two neighbours are joined when no wall holds the middle of
// their shared edge.
std::vector<platform::Vec2> WayThroughTheMaze(platform::World2D& world) {
    constexpr int n = 9;
    auto centre = [](int c, int r) {
        return platform::Vec2{-4.5f + float(c) + 0.5f, 4.0f - float(r) - 0.5f};
    };
    auto open = [&](int c, int r, int c2, int r2) {
        for (platform::Shape2D* shape : world.ShapesAt((centre(c, r) + centre(c2, r2)) * 0.5f)) {
            if (!shape->Sensor()) {
                return false;
            }
        }
        return true;
    };
    using Cell = std::pair<int, int>;
    const Cell start{4, n - 1}, exit{4, 0};
    std::map<Cell, Cell> previous{{start, start}};
    std::queue<Cell> queue;
    queue.push(start);
    while (!queue.empty()) {
        auto [c, r] = queue.front();
        queue.pop();
        for (auto [dc, dr] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
            Cell next{c + dc, r + dr};
            if (next.first >= 0 && next.first < n && next.second >= 0 && next.second < n &&
                !previous.count(next) && open(c, r, next.first, next.second)) {
                previous[next] = {c, r};
                queue.push(next);
            }
        }
    }
    std::vector<platform::Vec2> way;
    for (Cell cell = exit; previous.count(exit) && cell != start; cell = previous[cell]) {
        way.insert(way.begin(), centre(cell.first, cell.second));
    }
    if (!way.empty()) {
        way.insert(way.begin(), centre(start.first, start.second));
    }
    return way;
}

} // namespace

TEST_F(GameScenes, MazeLeadsTheMonkThroughTheHedgesIntoTheChurch) {
    OpenGame("game_velmorin_maze");
    const std::string world = "Canvas/MainView/WorldView/World";
    auto* camera = H().Get(world).GetComponent<platform::Camera2D>();
    auto& monk = *H().Get(world + "/Monk").GetComponent<guide::GameVelmorinMazePlayerHandler>();
    device.Shot("maze_1_start");

    std::vector<platform::Vec2> way = WayThroughTheMaze(*H().Get(world).GetComponent<platform::World2D>());
    ASSERT_GE(way.size(), 9u) << "the walls leave a way from the gate to the church";
    // The finger goes two units below where the monk is to walk.
    auto finger = [&](platform::Vec2 w) { return Point(camera->WorldToScreen(w - platform::Vec2{0, 2})); };
    auto walk = [&](size_t from, size_t to) {
        std::string steps = "[";
        for (size_t i = from; i < to; ++i) {
            steps += std::string(i == from ? "" : ", ") + R"({"move": [)" + finger(way[i]) + ", 0.25]}";
        }
        return steps + "]";
    };
    H().RunScript(R"([{"tap": ")" + world + R"(/Start"}, {"wait": 1.5}, {"press": )" + finger(way[0]) + "}]");
    ASSERT_EQ(monk.gameState, guide::GameVelmorinMazePlayerHandler::Playing);
    H().RunScript(walk(1, way.size() / 2));
    device.Shot("maze_2_mid");
    H().RunScript(walk(way.size() / 2, way.size()));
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
    const platform::Vec2 target = way[0] + (way[1] - way[0]) * 0.8f;
    const std::string finger = Point(camera->WorldToScreen(target - platform::Vec2{0, 2}));
    auto travelled = [&] { return (camera->ScreenToWorld(position()) - start).Length(); };
    H().RunScript(R"([{"press": )" + finger + R"(}, {"wait": 0.05}, {"release": true}, {"wait": 0.3}])");
    const float lifted = travelled();
    EXPECT_GT(lifted, 0.05f);
    EXPECT_LT(lifted, (target - start).Length() - 0.2f) << "stopped at once, short of the target";
    H().RunScript(R"([{"press": )" + finger + R"(}, {"wait": 1}])");
    EXPECT_NEAR((camera->ScreenToWorld(position()) - target).Length(), 0, 0.02f) << "there, and staying";
    H().RunScript(R"([{"wait": 0.5}, {"release": true}])");
    EXPECT_NEAR((camera->ScreenToWorld(position()) - target).Length(), 0, 0.02f);
}

// Plays a tile puzzle: every piece in sight of the tray dragged onto its own cell.
void PlayPuzzle(GuideDevice& device, size_t pieces, const std::string& shotPrefix) {
    auto& h = device.H();
    const std::string board = "Canvas/MainView/BoardArea/Frame/Board";
    auto& tray = *h.Get("Canvas/MainView/Tray").GetComponent<guide::Slider2>();
    ASSERT_EQ(tray.Slides().size(), pieces);
    for (size_t placed = 0; placed < pieces; ++placed) {
        platform::Element* piece = nullptr;
        platform::Rect view = tray.GetElement().WorldRect();
        for (platform::Element* slide : tray.Slides()) {
            if (platform::Element* image = slide->Child(0);
                image && view.Contains(image->WorldRect().Center())) {
                piece = image;
                break;
            }
        }
        ASSERT_NE(piece, nullptr) << placed;
        const std::string cell =
            board + "/#" + std::to_string(piece->GetComponent<guide::GameVelmorinPuzzlePiece>()->index);
        h.RunScript(R"([{"drag": [)" + Point(piece->WorldRect().Center()) + ", " +
                    Point(h.Get(cell).WorldRect().Center()) + R"(, 0.4]}, {"wait": 0.8}])");
        ASSERT_EQ(tray.Slides().size(), pieces - placed - 1) << cell;
        EXPECT_TRUE(h.Get(cell).GetComponent<guide::GameVelmorinPuzzlePiece>()->locked);
        if (placed == pieces / 2) {
            device.Shot(shotPrefix + "_2_mid");
        }
    }
    device.Wait(1.5);
}

TEST_F(GameScenes, StonePuzzleTakesEachPieceOnItsOwnCellOnly) {
    OpenGame("game_velmorin_stone_puzzle");
    device.Shot("stone_1_start");
    const std::string board = "Canvas/MainView/BoardArea/Frame/Board";
    auto& tray = *H().Get("Canvas/MainView/Tray").GetComponent<guide::Slider2>();
    platform::Element* piece = tray.Slides().front()->Child(0);
    const int index = piece->GetComponent<guide::GameVelmorinPuzzlePiece>()->index;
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
    H().RunScript(R"([{"drag": [)" + Point({area.X + 2, area.Y + 4}) + ", " +
                  Point({area.X + 200, area.Y + 4}) + R"(, 0.3]}, {"wait": 0.6}])");
    EXPECT_EQ(tray.Slides().size(), 9u);

    PlayPuzzle(device, 9, "stone");
    ExpectWon("You arranged the floor image.");
    EXPECT_FALSE(H().State("Canvas/MainView").Interactable) << "the board no longer reacts";
    device.Shot("stone_3_won");
    BackToGuide();
}

TEST_F(GameScenes, IconPuzzleOfTwelvePortraitPiecesIsCompleted) {
    OpenGame("game_velmorin_saint_orvel");
    device.Shot("icon_1_start");
    platform::Vec2 board = H().Get("Canvas/MainView/BoardArea/Frame/Board").Size();
    EXPECT_NEAR(board.X / board.Y, 0.75f, 1e-3) << "3 × 4 square pieces";
    PlayPuzzle(device, 12, "icon");
    ExpectWon("You arranged the image.");
    device.Shot("icon_3_won");
    BackToGuide();
}

TEST_F(GameScenes, SnailTallyRipplesPersistsAndStartsAgainWhenWon) {
    OpenGame("game_velmorin_snail");
    device.Wait(1);
    device.Shot("snail_1_start");
    auto box = [](int k) { return "Canvas/MainView/Boxes/Box" + std::to_string(k); };
    auto lit = [&] {
        std::string pattern;
        for (int k = 0; k < 6; ++k) {
            pattern += H().State(box(k)).Alpha > 0.99f ? '1' : H().State(box(k)).Alpha < 0.31f ? '0' : '?';
        }
        return pattern;
    };
    EXPECT_EQ(lit(), "000000");
    H().RunScript(R"([{"tap": ")" + box(2) + R"("}, {"wait": 0.6}])");
    EXPECT_EQ(lit(), "111000");
    H().RunScript(R"([{"tap": ")" + box(0) + R"("}, {"frames": 2}, {"tap": ")" + box(5) +
                  R"("}, {"wait": 0.6}])");
    EXPECT_EQ(lit(), "100000") << "a tap during the ripple is ignored";
    H().RunScript(R"([{"tap": ")" + box(3) + R"("}, {"wait": 0.6}])");
    device.Shot("snail_2_mid");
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

    H().RunScript(R"([{"tap": ")" + box(1) + R"("}, {"wait": 0.4}, {"tap": ")" + box(2) +
                  R"("}, {"wait": 0.4}])");
    next();
    H().RunScript(R"([{"tap": ")" + box(0) + R"("}, {"wait": 0.4}, {"tap": ")" + box(1) +
                  R"("}, {"wait": 0.4}, {"tap": ")" + box(2) + R"("}, {"wait": 0.4}])");
    device.Shot("plants_2_mid");
    next();
    H().RunScript(R"([{"tap": ")" + box(0) + R"("}, {"wait": 0.4}, {"tap": ")" + box(1) +
                  R"("}, {"wait": 0.4}])");
    EXPECT_FALSE(H().Get("Canvas/FinishedText").ActiveSelf());
    H().RunScript(R"([{"tap": ")" + box(2) + R"("}, {"wait": 1.5}])");
    ExpectWon("You've found all the herbs.");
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
