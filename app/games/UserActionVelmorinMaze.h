#pragma once

#include "app/games/GameController.h"

namespace guide {

// The controller of the maze scene ("game_velmorin_maze"): the page around the 2D world and the
// finish when the monk reaches the church.
class UserActionVelmorinMaze : public GameController {
public:
    void SetupGameUI() override;
    platform::Sequence MazeFinished();

    static constexpr const char* TitleKey = "game_velmorin_maze";
    static constexpr const char* InfoKey = "game_velmorin_maze_info";
    static constexpr const char* DialogKey = "game_velmorin_maze_dialog";
    static constexpr const char* SuccessKey = "game_velmorin_maze_success";
    static constexpr double DialogDelay = 0.8;
};

} // namespace guide
