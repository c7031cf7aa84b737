#pragma once

#include "app/games/GameController.h"

#include <string>

namespace guide {

class GameVelmorinPuzzle;
class Slider2;

// The controller of the two tile puzzle scenes ("game_velmorin_stone_puzzle",
// "game_velmorin_saint_orvel"): the page around the board and the tray, and the finish.
class UserActionVelmorinPuzzle : public GameController {
public:
    static void DeclareProperties(platform::PropertyList<UserActionVelmorinPuzzle>& list);

    platform::WeakRef<platform::Element> TargetOuterBoxOfPuzzle;
    platform::WeakRef<Slider2> Slider;
    std::string TitleTranslationVariable;
    std::string InfoTranslationVariable;
    std::string SuccessTranslationVariable;

    void SetupGameUI() override;
    void StackActionHandler() override;
    platform::Sequence PuzzleFinished();

    static constexpr const char* DialogKey = "game_velmorin_puzzle_dialog";
    static constexpr double DialogDelay = 1;

protected:
    bool WantsProjectBackground() const override { return true; }
};

} // namespace guide
