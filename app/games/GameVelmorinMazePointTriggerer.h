#pragma once

#include "platform/core/CallbackList.h"
#include "platform/ui/Component.h"

namespace guide {

class GameVelmorinMazePlayerHandler;

// A checkpoint of the maze: when the monk enters it, it lights marker index and deactivates
// itself, so each checkpoint counts once.
class GameVelmorinMazePointTriggerer : public platform::Component {
public:
    static void DeclareProperties(platform::PropertyList<GameVelmorinMazePointTriggerer>& list);

    int index = 0;
    GameVelmorinMazePlayerHandler* playerHandler = nullptr;

protected:
    void Start() override;

private:
    platform::CallbackSubscription contact_;
};

// The start element of the maze: a press on it starts the game.
class GameVelmorinMazeStartHelper : public platform::Component {
public:
    static void DeclareProperties(platform::PropertyList<GameVelmorinMazeStartHelper>& list);

    GameVelmorinMazePlayerHandler* playerHandler = nullptr;

protected:
    void Start() override;

private:
    platform::CallbackSubscription press_;
};

} // namespace guide
