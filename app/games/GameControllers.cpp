/*
 * Ties the type names that scene files may use to the controller classes of the games. Each call
 * passes the component registry a C++ type, a string and the list the type belongs to. The
 * function keeps nothing itself, so its whole effect lies in the registry.
 */
#include "app/games/GameControllers.h"

#include "app/games/GameVelmorinBookPuzzleHotspot.h"
#include "app/games/GameVelmorinMazePlayerHandler.h"
#include "app/games/GameVelmorinMazePointTriggerer.h"
#include "app/games/GameVelmorinPuzzle.h"
#include "app/games/UserActionVelmorinBookPuzzle.h"
#include "app/games/UserActionVelmorinMaze.h"
#include "app/games/UserActionVelmorinPlantSearch.h"
#include "app/games/UserActionVelmorinPuzzle.h"
#include "app/games/UserActionVelmorinSnail.h"
#include "platform/scene/ComponentTypes.h"

namespace guide {

// Each string repeats its class name letter for letter but is a plain literal, so renaming a class
// leaves it as it was.
void RegisterGameControllers() {
    using platform::ComponentTypes;
    using platform::ListedIn;
    ComponentTypes::Register<UserActionVelmorinPuzzle>("UserActionVelmorinPuzzle", ListedIn::Controllers);
    ComponentTypes::Register<GameVelmorinPuzzle>("GameVelmorinPuzzle", ListedIn::Controllers);
    ComponentTypes::Register<UserActionVelmorinMaze>("UserActionVelmorinMaze", ListedIn::Controllers);
    ComponentTypes::Register<GameVelmorinMazePlayerHandler>("GameVelmorinMazePlayerHandler",
                                                            ListedIn::Controllers);
    ComponentTypes::Register<GameVelmorinMazePointTriggerer>("GameVelmorinMazePointTriggerer",
                                                             ListedIn::Controllers);
    // GameVelmorinMazeStartHelper has no header of its own; it is declared beside
    // GameVelmorinMazePointTriggerer.
    ComponentTypes::Register<GameVelmorinMazeStartHelper>("GameVelmorinMazeStartHelper",
                                                          ListedIn::Controllers);
    ComponentTypes::Register<UserActionVelmorinSnail>("UserActionVelmorinSnail", ListedIn::Controllers);
    ComponentTypes::Register<UserActionVelmorinPlantSearch>("UserActionVelmorinPlantSearch",
                                                            ListedIn::Controllers);
    ComponentTypes::Register<UserActionVelmorinBookPuzzle>("UserActionVelmorinBookPuzzle",
                                                           ListedIn::Controllers);
    // GameVelmorinPuzzlePiece is left out because GameVelmorinPuzzle adds it in code to the cells,
    // tray pictures and drag copy.
    ComponentTypes::Register<GameVelmorinBookPuzzleHotspot>("GameVelmorinBookPuzzleHotspot",
                                                            ListedIn::Controllers);
}

} // namespace guide
