#pragma once

// A returning visitor of the first edition, who opens the games from the guide's menu, and the
// helpers the game scene tests share.

#include "app/games/GameVelmorinPuzzlePiece.h"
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
#include <map>
#include <queue>
#include <string>
#include <vector>

namespace game_tests {

using testing_support::GuideDevice;

inline std::string Point(platform::Vec2 p) {
    return "[" + std::to_string(p.X) + ", " + std::to_string(p.Y) + "]";
}

// An element of a tree dump by its path.
inline const nlohmann::json* InDump(const nlohmann::json& node, const std::string& path) {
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

inline std::string TextIn(const nlohmann::json* node) {
    return node && (*node)["text"].is_string() ? (*node)["text"].get<std::string>() : "";
}

inline float AlphaIn(const nlohmann::json* node) {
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

    // Plays a tile puzzle: every piece in sight of the tray dragged onto its own cell.
    void PlayPuzzle(size_t pieces, const std::string& shotPrefix) {
        auto& h = H();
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

    platform::Vec2 Centre(const std::string& path) { return H().Get(path).WorldRect().Center(); }

    GuideDevice device;
};

// The maze's cells (one world unit each, 9 × 9, the top-left corner at (-4.5, 4)) and the way
// through them as the walls allow it: two neighbours are joined when no wall holds the middle of
// their shared edge.
inline std::vector<platform::Vec2> WayThroughTheMaze(platform::World2D& world) {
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

} // namespace game_tests
