#pragma once

#include "app/games/BookLabels.h"
#include "app/games/GameController.h"

#include <string>
#include <vector>

namespace platform {
class Camera2D;
}

namespace guide {

class Slider2;

// The book puzzle ("game_velmorin_book_puzzle"): a book in a small 2D world with a question mark
// on each part, and a slider of the parts' names in random order. The visitor slides to a name
// and taps the spot of that part; a right spot takes the name and the name leaves the slider.
// When the slider is empty the game is won.
class UserActionVelmorinBookPuzzle : public GameController {
public:
    static void DeclareProperties(platform::PropertyList<UserActionVelmorinBookPuzzle>& list);

    platform::WeakRef<Slider2> PuzzleSlider;
    std::string SliderFont = "Serif";
    platform::Camera2D* Cam = nullptr;
    platform::WeakRef<platform::Element> BookBackground;
    int sliderCurrentIndex = -1;
    int sliderItemCurrentIndex = -1;
    std::string sliderCurrentText;

    void SetupGameUI() override;
    // The label the visitor holds, or an empty one while the slider moves.
    CurrentLabel Current() const { return {sliderCurrentIndex, sliderItemCurrentIndex, sliderCurrentText}; }
    // Takes the current label out of the slider (it was placed).
    void RemoveCurrentIndex();
    platform::Sequence BookFinished();

    static constexpr const char* TitleKey = "game_velmorin_book_puzzle";
    static constexpr const char* InfoKey = "game_velmorin_book_puzzle_info";
    static constexpr const char* DialogKey = "game_velmorin_book_puzzle_dialog";
    static constexpr const char* SuccessKey = "game_velmorin_book_puzzle_success";
    static constexpr const char* LabelsKey = "game_velmorin_book_puzzle_texts";
    static constexpr float FramingMargin = 2;
    static constexpr float LabelTextSize = 9;

protected:
    void SceneStarted() override;

private:
    void SetCurrent(const CurrentLabel& label);
    void FrameBook();
};

} // namespace guide
